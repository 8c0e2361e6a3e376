# Checks what every test program promises however it is started, by starting some as a person
# would by hand, outside CTest's environment:
# - it keeps to a home of its own: the HOME and XDG folders it is given (a person's real ones)
#   keep exactly what they held, a Trash in them included;
# - without the shared test drawings, a test that reads them fails with one message naming the
#   folder, under CI and by hand alike, instead of skipping or crashing;
# - a second reader that cannot read a file just saved fails the test that asks it, instead of
#   skipping it.
# Arguments: -DWORK=<scratch folder> -DDETAIL_LIBRARY=<KitDetailLibraryTests>
#            -DOWN_MAIN=<TestSnipMasked> -DPDF=<KitPdfTests> -DSNIP_ENGINE=<KitSnipEngineTests>
#            -DSHELL=<AppShellTests> -DPERSISTENCE=<KitPersistenceTests>

set(failures "")

macro(fail message)
  string(APPEND failures "\n${message}")
endmacro()

# --- A home that is not the program's to change -----------------------------------------------
set(home "${WORK}/self-check-home")
file(REMOVE_RECURSE "${home}")
foreach(folder home config data cache state runtime)
  file(MAKE_DIRECTORY "${home}/${folder}")
endforeach()
file(WRITE "${home}/data/Trash/files/Kept drawing.pdf" "a person's trashed file")
file(WRITE "${home}/data/Trash/info/Kept drawing.pdf.trashinfo" "[Trash Info]\n")
file(WRITE "${home}/config/Ambrelith/settings.json" "{}")
file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE "${home}" "${home}/*")

set(person_env HOME=${home}/home XDG_CONFIG_HOME=${home}/config XDG_DATA_HOME=${home}/data
               XDG_CACHE_HOME=${home}/cache XDG_STATE_HOME=${home}/state XDG_RUNTIME_DIR=${home}/runtime
               QT_QPA_PLATFORM=offscreen)
foreach(program "${DETAIL_LIBRARY};TestDetailLibraryStore" "${OWN_MAIN}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${person_env} ${program}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fail("${program} failed in a person's home (${result}):\n${output}")
  endif()
  file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE "${home}" "${home}/*")
  if(NOT "${after}" STREQUAL "${before}")
    fail("${program} changed the home it was started in:\n  before: ${before}\n  after:  ${after}")
  endif()
endforeach()

# --- No shared test drawings ------------------------------------------------------------------
set(missing "${WORK}/self-check-no-testdata")
file(REMOVE_RECURSE "${missing}")
foreach(case "${PDF};TestPdfDocument" "${SNIP_ENGINE};TestSnipEngine" "${SHELL};TestShapesOnADrawing"
             "${PERSISTENCE};TestForeignConversion;realFileWithUndo")
  foreach(ci --unset=CI CI=true)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ci} AMBRELITH_TESTDATA=${missing} QT_QPA_PLATFORM=offscreen
                            ${case}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
      fail("${case} (${ci}) passed without the shared test drawings:\n${output}")
    endif()
    string(REGEX MATCHALL "The shared test drawings are missing: [^\n]*" messages "${output}")
    list(LENGTH messages count)
    if(NOT count EQUAL 1)
      fail("${case} (${ci}) said the drawings are missing ${count} times, not once:\n${output}")
    endif()
    string(FIND "${output}" "The shared test drawings are missing: ${missing} is not a folder" named)
    if(named EQUAL -1)
      fail("${case} (${ci}) did not name the missing folder:\n${output}")
    endif()
    string(FIND "${output}" "SKIP   :" skipped)
    if(NOT skipped EQUAL -1)
      fail("${case} (${ci}) skipped:\n${output}")
    endif()
  endforeach()
endforeach()

# --- A second reader that fails ----------------------------------------------------------------
set(broken "${WORK}/self-check-broken-poppler")
file(REMOVE_RECURSE "${broken}")
file(WRITE "${broken}/pdftoppm" "#!/bin/sh\necho 'Syntax Error: cannot read this file' >&2\nexit 1\n")
file(CHMOD "${broken}/pdftoppm" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${broken}:$ENV{PATH}" QT_QPA_PLATFORM=offscreen
                        ${PERSISTENCE} TestMarkupStore appearancesFollowTheRecords
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(FIND "${output}" "poppler's pdftoppm could not read the saved file" named)
if(result EQUAL 0 OR named EQUAL -1)
  fail("TestMarkupStore did not fail when poppler could not read its saved file (${result}):\n${output}")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "Test programs keep to their own home and fail without the shared test drawings.")

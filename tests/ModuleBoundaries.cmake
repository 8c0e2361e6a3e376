# The directions of includes between modules and folders. Fails, naming each offending
# include, when
# - a kit file includes a Qt Widgets header, or any header of app/;
# - a file outside kit/Pdf includes a MuPDF header;
# - kit/TextLayout includes another kit folder (it sits below the model and the renderer);
# - kit/MarkupModel includes the renderer, the storage or the PDF layer;
# - kit/Symbols (the catalogues: symbols, sections, rebar shapes) includes another kit
#   folder: the markup model uses them, and the tool sets built from them live in
#   kit/ToolLibrary;
# - a file of app/ includes a folder of app/ that is not below its own in the layers
#   (app_layers): upwards, or across to another folder of the same layer, such as one
#   feature folder including another. The exceptions still standing are named one by one
#   (file and header) below, and docs/ARCHITECTURE.md gives the reason of each; an
#   exception whose include is gone fails too, so that the list only shrinks.
# Includes name headers by their folder ("Shell/AppDelegate.h"); a header of the same
# folder is named alone. The check reads what an include reaches, not only how it is
# written: a path through "..", angle brackets, a bare name of another folder's header and
# an include it cannot read (a macro) are caught as well.
#
# -DEXCEPTIONS=<file>><header>;… replaces the list of exceptions (the self-check's made-up
# trees); left out, the list below is the one in force.
cmake_minimum_required(VERSION 3.25)

# The layers of app/, lowest first. A file may include its own folder and the folders of
# lower layers, nothing else.
set(app_layers
    "Foundation Widgets Editing"
    "SheetView"
    "Canvas"
    "Tools"
    "Measuring Overlay Snips Library Sections Details Panels Output"
    "Properties"
    "Shell")

# allow(<file> <header>…): the file (relative to the root) may include these headers for
# now, although they lie beside or above it.
set(allowed "")
function(allow file)
  foreach(header ${ARGN})
    list(APPEND allowed "${file}>${header}")
  endforeach()
  set(allowed "${allowed}" PARENT_SCOPE)
endfunction()

if(DEFINED EXCEPTIONS)
  set(allowed "${EXCEPTIONS}")
endif()
# The real tree has no exception: what a lower folder needs from above comes through an
# interface or a hook it is given (docs/ARCHITECTURE.md).

set(widget_headers "QtWidgets|QWidget|QApplication|QMainWindow|QDialog|QMessageBox|QFileDialog|QMenu|QMenuBar|QAction|QLabel|QPushButton|QScrollArea|QAbstractScrollArea|QLineEdit|QTabWidget|QSplitter|QToolBar|QStatusBar|QGraphics[A-Za-z]*|QStyle[A-Za-z]*|QLayout|QBoxLayout|QHBoxLayout|QVBoxLayout|QGridLayout|QPrintDialog")
set(source_pattern "\\.(h|hh|hpp|hxx|inl|ipp|c|cc|cpp|cxx|mm)$")
set(failures "")

# The folders of each module.
function(folders_of module out)
  file(GLOB entries LIST_DIRECTORIES true "${ROOT}/${module}/*")
  set(result "")
  foreach(e ${entries})
    if(IS_DIRECTORY "${e}")
      get_filename_component(n "${e}" NAME)
      list(APPEND result "${n}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
folders_of(kit kit_folders)
folders_of(app app_folders)

# The sources of a tree below the root, every kind of C++ file.
function(sources_of dir out)
  file(GLOB_RECURSE all "${ROOT}/${dir}/*")
  list(FILTER all INCLUDE REGEX "${source_pattern}")
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# Every header of app/ by its name, as "<name>><folder>" entries, for bare-name includes.
sources_of(app app_sources)
set(app_header_names "")
foreach(f ${app_sources})
  if(f MATCHES "^${ROOT}/app/([^/]+)/.*\\.(h|hh|hpp|hxx)$")
    get_filename_component(n "${f}" NAME)
    list(APPEND app_header_names "${n}>${CMAKE_MATCH_1}")
  endif()
endforeach()

# The included texts of a file, as written between the quotes or angle brackets. An include
# the check cannot read (a macro) is a failure.
function(includes_of file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  set(result "")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      list(APPEND result "${CMAKE_MATCH_1}")
    else()
      string(APPEND failures "${file}: an include the check cannot read: ${line}\n")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The folder of module (kit or app) an include of file reaches, or "" when it reaches none
# (Qt, the standard library, the other module). The header is looked for beside the file
# first, then under each module's root, as the compiler does (".." followed); a header not
# found is taken to lie where its path names: beside the file for "./" and "../", else
# under the module's root.
function(reached_folder file text module out)
  get_filename_component(dir "${file}" DIRECTORY)
  set(path "")
  foreach(base "${dir}" "${ROOT}/app" "${ROOT}/kit")
    get_filename_component(candidate "${base}/${text}" ABSOLUTE)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      set(path "${candidate}")
      break()
    endif()
  endforeach()
  if(NOT path)
    if(text MATCHES "^\\.")
      get_filename_component(path "${dir}/${text}" ABSOLUTE)
    else()
      get_filename_component(path "${ROOT}/${module}/${text}" ABSOLUTE)
    endif()
  endif()
  set(result "")
  if(path MATCHES "^${ROOT}/${module}/([^/]+)/")
    if(IS_DIRECTORY "${ROOT}/${module}/${CMAKE_MATCH_1}")
      set(result "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The folder a file of module lies in.
function(own_folder file module out)
  set(result "")
  if(file MATCHES "^${ROOT}/${module}/([^/]+)/")
    set(result "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# forbid(<files> <module> <folders> <why>): none of the files may include a header of those
# folders of the module (kit or app) other than its own.
function(forbid files module folders why)
  foreach(f ${files})
    own_folder("${f}" "${module}" own)
    includes_of("${f}" texts)
    foreach(t ${texts})
      reached_folder("${f}" "${t}" "${module}" reached)
      if(reached AND NOT reached STREQUAL own AND reached IN_LIST folders)
        string(APPEND failures "${f}: includes ${t}: ${why}\n")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# --- The kit -----------------------------------------------------------------------------

sources_of(kit kit_files)
foreach(f ${kit_files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${widget_headers})[>\"/.]")
  if(lines)
    string(APPEND failures "${f}: includes a Qt Widgets header: ${lines}\n")
  endif()
endforeach()
forbid("${kit_files}" app "${app_folders}" "the kit never includes the application")

file(GLOB_RECURSE all_files "${ROOT}/kit/*.h" "${ROOT}/kit/*.cpp" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp"
                            "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/samples/*.cpp")
foreach(f ${all_files})
  if(f MATCHES "^${ROOT}/kit/Pdf/")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]mupdf/")
  if(lines)
    string(APPEND failures "${f}: includes a MuPDF header outside kit/Pdf: ${lines}\n")
  endif()
endforeach()

file(GLOB_RECURSE text_layout_files "${ROOT}/kit/TextLayout/*.h" "${ROOT}/kit/TextLayout/*.cpp")
forbid("${text_layout_files}" kit "${kit_folders}" "text layout sits below every other kit folder")
file(GLOB_RECURSE symbol_files "${ROOT}/kit/Symbols/*.h" "${ROOT}/kit/Symbols/*.cpp")
forbid("${symbol_files}" kit "${kit_folders}" "the catalogues sit below the markup model and include no other kit folder")
file(GLOB_RECURSE model_files "${ROOT}/kit/MarkupModel/*.h" "${ROOT}/kit/MarkupModel/*.cpp")
forbid("${model_files}" kit "Rendering;Persistence;Pdf" "the markup model sits below the renderer, the storage and the PDF layer")

# --- The application's layers ------------------------------------------------------------

# Each folder's layer; a folder of app/ without one fails, and so does a folder name that
# both modules use (an include of it could reach either).
set(layer 0)
set(layered "")
foreach(row ${app_layers})
  string(REPLACE " " ";" row_folders "${row}")
  foreach(folder ${row_folders})
    set(layer_of_${folder} ${layer})
    list(APPEND layered "${folder}")
  endforeach()
  math(EXPR layer "${layer} + 1")
endforeach()
foreach(folder ${app_folders})
  if(NOT folder IN_LIST layered)
    string(APPEND failures "app/${folder}: has no layer: add it to app_layers in ModuleBoundaries.cmake and to docs/ARCHITECTURE.md\n")
  endif()
  if(folder IN_LIST kit_folders)
    string(APPEND failures "app/${folder}: kit/${folder} has the same name, so an include of it could reach either\n")
  endif()
endforeach()

set(used_exceptions "")
foreach(f ${app_sources})
  own_folder("${f}" app own)
  if(NOT own OR NOT DEFINED layer_of_${own})
    continue()
  endif()
  file(RELATIVE_PATH relative "${ROOT}" "${f}")
  includes_of("${f}" texts)
  foreach(t ${texts})
    reached_folder("${f}" "${t}" app reached)
    if(NOT reached AND NOT t MATCHES "/")
      # A bare name that is not beside the file: a header of another folder named without
      # its folder would reach it through an include path.
      foreach(entry ${app_header_names})
        string(REGEX REPLACE ">.*$" "" name "${entry}")
        string(REGEX REPLACE "^.*>" "" folder "${entry}")
        if(name STREQUAL t AND NOT folder STREQUAL own)
          string(APPEND failures "${f}: includes ${t} by its bare name: a header of app/${folder} is named with its folder (${folder}/${t})\n")
        endif()
      endforeach()
      continue()
    endif()
    if(NOT reached OR reached STREQUAL own)
      continue()
    endif()
    if(NOT DEFINED layer_of_${reached})
      continue() # reported above
    endif()
    if(layer_of_${reached} LESS layer_of_${own})
      continue()
    endif()
    if("${relative}>${t}" IN_LIST allowed)
      list(APPEND used_exceptions "${relative}>${t}")
      continue()
    endif()
    if(layer_of_${reached} EQUAL layer_of_${own})
      set(why "app/${own} and app/${reached} lie side by side (layer ${layer_of_${own}}) and do not include one another")
    else()
      set(why "app/${own} (layer ${layer_of_${own}}) includes only folders below it, not app/${reached} (layer ${layer_of_${reached}})")
    endif()
    string(APPEND failures "${f}: includes ${t}: ${why}\n")
  endforeach()
endforeach()

# An exception whose include is gone is taken off the list (and out of the documentation).
foreach(entry ${allowed})
  if(NOT entry IN_LIST used_exceptions)
    string(REPLACE ">" " includes " shown "${entry}")
    string(APPEND failures "${shown}: no longer needed as an exception: remove it from ModuleBoundaries.cmake and docs/ARCHITECTURE.md\n")
  endif()
endforeach()

# The application's only include path is its root: a folder that added its own would let
# a bare name reach across.
file(GLOB_RECURSE app_lists "${ROOT}/app/*/CMakeLists.txt")
foreach(f ${app_lists})
  file(STRINGS "${f}" lines REGEX "include_directories")
  if(lines)
    string(APPEND failures "${f}: adds an include path: headers of app/ are named by their folder from app/\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "module boundaries hold")

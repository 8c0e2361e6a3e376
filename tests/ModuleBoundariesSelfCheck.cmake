# Runs the module-boundary check on small made-up trees, so that it cannot pass by accident:
# a tree that keeps every direction passes; one where the canvas includes a tool, the sheet
# view the canvas, one feature folder another, the canvas the shell and the model the
# renderer fails, naming each include, also when the include hides its folder (a path
# through "..", angle brackets, a bare name, a macro). An exception lets its one include
# through, and an exception whose include is gone fails.
cmake_minimum_required(VERSION 3.25)

function(write root path text)
  file(WRITE "${root}/${path}" "${text}")
endfunction()

function(make_tree root bad)
  file(REMOVE_RECURSE "${root}")
  # Headers that includes can reach.
  foreach(header kit/Rendering/MarkupRenderer.h kit/TextLayout/MarkupText.h kit/Persistence/UndoManager.h
                 app/Foundation/AppSettings.h app/Widgets/PullDownMenu.h app/Editing/UndoHistory.h
                 app/SheetView/DrawingView.h app/SheetView/SheetViewClient.h app/Canvas/CanvasController.h
                 app/Tools/SelectTool.h app/Tools/MoveCopyTool.h app/Snips/SnipTool.h
                 app/Overlay/OverlaySession.h app/Properties/PropertiesBar.h)
    write("${root}" "${header}" "#pragma once\n")
  endforeach()
  write("${root}" app/CMakeLists.txt "target_include_directories(ambrelithapp PUBLIC \${CMAKE_CURRENT_SOURCE_DIR})\n")

  # Every direction kept: each folder includes its own and lower layers only.
  write("${root}" app/Shell/AppDelegate.cpp
        "#include \"Canvas/CanvasController.h\"\n#include \"Overlay/OverlaySession.h\"\n#include \"Properties/PropertiesBar.h\"\n")
  write("${root}" app/Properties/PropertiesBar.cpp
        "#include \"PropertiesBar.h\"\n#include \"Overlay/OverlaySession.h\"\n#include \"Tools/SelectTool.h\"\n")
  write("${root}" app/Overlay/OverlaySession.cpp
        "#include \"OverlaySession.h\"\n#include \"Canvas/CanvasController.h\"\n#include \"Tools/SelectTool.h\"\n")
  write("${root}" app/Tools/SelectTool.cpp
        "#include \"SelectTool.h\"\n#include \"Canvas/CanvasController.h\"\n#include <QWidget>\n")
  write("${root}" app/Canvas/CanvasController.cpp
        "#include \"CanvasController.h\"\n#include \"Widgets/PullDownMenu.h\"\n#include \"Editing/UndoHistory.h\"\n#include \"SheetView/SheetViewClient.h\"\n#include \"Persistence/UndoManager.h\"\n")
  write("${root}" app/SheetView/DrawingView.cpp
        "#include \"DrawingView.h\"\n#include \"SheetViewClient.h\"\n#include \"Foundation/AppSettings.h\"\n#include <QAbstractScrollArea>\n")
  write("${root}" app/Editing/UndoHistory.cpp "#include \"UndoHistory.h\"\n#include \"Persistence/UndoManager.h\"\n")
  write("${root}" kit/Symbols/BuiltinSymbols.cpp "#include \"SymbolPath.h\"\n")
  write("${root}" kit/MarkupModel/Markup.cpp "#include \"Markup.h\"\n#include \"TextLayout/MarkupText.h\"\n")
  if(NOT bad)
    return()
  endif()

  # Upwards and across, plainly written.
  file(APPEND "${root}/app/Canvas/CanvasController.cpp" "#include \"Tools/SelectTool.h\"\n#include \"Shell/AppDelegate.h\"\n")
  file(APPEND "${root}/app/SheetView/DrawingView.cpp" "#include \"Canvas/CanvasController.h\"\n")
  file(APPEND "${root}/app/Overlay/OverlaySession.cpp" "#include \"Snips/SnipTool.h\"\n")
  file(APPEND "${root}/app/Editing/UndoHistory.cpp" "#include \"SheetView/DrawingView.h\"\n")
  file(APPEND "${root}/kit/MarkupModel/Markup.cpp" "#include \"Rendering/MarkupRenderer.h\"\n")
  file(APPEND "${root}/kit/Symbols/BuiltinSymbols.cpp" "#include \"MarkupModel/Markup.h\"\n")
  # Upwards, with the folder hidden or left out.
  write("${root}" app/Canvas/CanvasTools.cpp "#include \"../Tools/MoveCopyTool.h\"\n")
  write("${root}" app/Canvas/CanvasKeys.cpp "#include \"SelectTool.h\"\n")
  write("${root}" app/Tools/MoveCopyTool.cpp "#include <Properties/PropertiesBar.h>\n")
  write("${root}" app/SheetView/DrawingViewInput.cpp "#define CANVAS \"Canvas/CanvasController.h\"\n#include CANVAS\n")
  # A folder without a layer, and a folder that adds its own include path.
  write("${root}" app/Extras/Extra.cpp "#include \"Foundation/AppSettings.h\"\n")
  write("${root}" app/Tools/CMakeLists.txt "target_include_directories(ambrelithapp PRIVATE \${CMAKE_CURRENT_SOURCE_DIR})\n")
endfunction()

# check(<root> <exceptions> <rc> <err>): runs the check on a tree with those exceptions.
function(check root exceptions rc_out err_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} "-DEXCEPTIONS=${exceptions}" -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\n" " " flat "${out}${err}")
  string(REGEX REPLACE "[ ]+" " " flat "${flat}")
  set(${rc_out} "${rc}" PARENT_SCOPE)
  set(${err_out} "${flat}" PARENT_SCOPE)
endfunction()

function(expect_named flat what)
  foreach(expected ${ARGN})
    string(FIND "${flat}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the check does not name \"${expected}\" ${what}:\n${flat}")
    endif()
  endforeach()
endfunction()

set(clean "${WORK}/boundaries-clean")
set(bad "${WORK}/boundaries-bad")
make_tree("${clean}" FALSE)
make_tree("${bad}" TRUE)

check("${clean}" "" rc flat)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the check fails a tree that keeps the layers:\n${flat}")
endif()

check("${bad}" "" rc flat)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passes a canvas that includes a tool and a sheet view that includes the canvas")
endif()
expect_named("${flat}" "in a tree that breaks the layers"
             "app/Canvas/CanvasController.cpp: includes Tools/SelectTool.h"
             "app/Canvas/CanvasController.cpp: includes Shell/AppDelegate.h"
             "app/SheetView/DrawingView.cpp: includes Canvas/CanvasController.h"
             "app/Overlay/OverlaySession.cpp: includes Snips/SnipTool.h: app/Overlay and app/Snips lie side by side"
             "app/Editing/UndoHistory.cpp: includes SheetView/DrawingView.h"
             "app/Canvas/CanvasTools.cpp: includes ../Tools/MoveCopyTool.h"
             "app/Canvas/CanvasKeys.cpp: includes SelectTool.h by its bare name"
             "app/Tools/MoveCopyTool.cpp: includes Properties/PropertiesBar.h"
             "app/SheetView/DrawingViewInput.cpp: an include the check cannot read"
             "app/Extras: has no layer"
             "app/Tools/CMakeLists.txt: adds an include path"
             "kit/MarkupModel/Markup.cpp: includes Rendering/"
             "kit/Symbols/BuiltinSymbols.cpp: includes MarkupModel/")
foreach(kept "app/Shell/AppDelegate.cpp" "app/Properties/PropertiesBar.cpp" "app/Tools/SelectTool.cpp"
             "app/Canvas/CanvasController.cpp: includes Editing/" "app/Canvas/CanvasController.cpp: includes SheetView/"
             "app/Canvas/CanvasController.cpp: includes Persistence/")
  string(FIND "${flat}" "${kept}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check names an include that keeps the layers (${kept}):\n${flat}")
  endif()
endforeach()

# An exception lets exactly its include through; one whose include is gone fails.
check("${bad}" "app/Overlay/OverlaySession.cpp>Snips/SnipTool.h;app/Details/Gone.cpp>Snips/SnipTool.h" rc flat)
string(FIND "${flat}" "app/Overlay/OverlaySession.cpp: includes Snips/SnipTool.h" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the check names an include listed as an exception:\n${flat}")
endif()
expect_named("${flat}" "beside an exception"
             "app/SheetView/DrawingView.cpp: includes Canvas/CanvasController.h"
             "app/Details/Gone.cpp includes Snips/SnipTool.h: no longer needed as an exception")
check("${clean}" "app/Canvas/CanvasController.cpp>Tools/SelectTool.h" rc flat)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passes an exception whose include is gone")
endif()
message(STATUS "the boundary check catches upward and sideways includes")

# The directions of includes between modules and folders. Fails, naming each offending
# include, when
# - a kit file includes a Qt Widgets header, or any header of app/;
# - a file outside kit/Pdf includes a MuPDF header;
# - kit/TextLayout includes another kit folder (it sits below the model and the renderer);
# - kit/MarkupModel includes the renderer, the storage or the PDF layer;
# - kit/Symbols (the catalogues: symbols, sections, rebar shapes) includes another kit
#   folder: the markup model uses them, and the tool sets built from them live in
#   kit/ToolLibrary;
# - app/Foundation or app/Widgets includes another folder of app/;
# - a folder of app/ other than app/Shell includes app/Shell (lower folders reach the shell
#   through signals, hooks set by the shell, or interfaces of their own).
# Includes name headers by their folder ("Shell/AppDelegate.h"); a header of the same
# folder is named alone.
cmake_minimum_required(VERSION 3.25)

set(widget_headers "QtWidgets|QWidget|QApplication|QMainWindow|QDialog|QMessageBox|QFileDialog|QMenu|QMenuBar|QAction|QLabel|QPushButton|QScrollArea|QAbstractScrollArea|QLineEdit|QTabWidget|QSplitter|QToolBar|QStatusBar|QGraphics[A-Za-z]*|QStyle[A-Za-z]*|QLayout|QBoxLayout|QHBoxLayout|QVBoxLayout|QGridLayout|QPrintDialog")
set(failures "")

# The folders of each module.
file(GLOB kit_entries LIST_DIRECTORIES true "${ROOT}/kit/*")
file(GLOB app_entries LIST_DIRECTORIES true "${ROOT}/app/*")
set(kit_folders "")
set(app_folders "")
foreach(e ${kit_entries})
  if(IS_DIRECTORY "${e}")
    get_filename_component(n "${e}" NAME)
    list(APPEND kit_folders "${n}")
  endif()
endforeach()
foreach(e ${app_entries})
  if(IS_DIRECTORY "${e}")
    get_filename_component(n "${e}" NAME)
    list(APPEND app_folders "${n}")
  endif()
endforeach()

# The folders a file's includes name, as "Folder" entries (own-folder includes excluded).
function(included_folders file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
  set(result "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*$" "\\1" folder "${line}")
    list(APPEND result "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# forbid(<files> <folders> <why>): none of the files may include a header of those folders.
function(forbid files folders why)
  foreach(f ${files})
    get_filename_component(dir "${f}" DIRECTORY)
    get_filename_component(own "${dir}" NAME)
    included_folders("${f}" used)
    foreach(u ${used})
      if(NOT u STREQUAL own AND u IN_LIST folders)
        string(APPEND failures "${f}: includes ${u}/: ${why}\n")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE kit_files "${ROOT}/kit/*.h" "${ROOT}/kit/*.cpp")
foreach(f ${kit_files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${widget_headers})[>\"/.]")
  if(lines)
    string(APPEND failures "${f}: includes a Qt Widgets header: ${lines}\n")
  endif()
endforeach()
forbid("${kit_files}" "${app_folders}" "the kit never includes the application")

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
forbid("${text_layout_files}" "${kit_folders}" "text layout sits below every other kit folder")
file(GLOB_RECURSE symbol_files "${ROOT}/kit/Symbols/*.h" "${ROOT}/kit/Symbols/*.cpp")
forbid("${symbol_files}" "${kit_folders}" "the catalogues sit below the markup model and include no other kit folder")
file(GLOB_RECURSE model_files "${ROOT}/kit/MarkupModel/*.h" "${ROOT}/kit/MarkupModel/*.cpp")
forbid("${model_files}" "Rendering;Persistence;Pdf" "the markup model sits below the renderer, the storage and the PDF layer")

foreach(base Foundation Widgets)
  file(GLOB_RECURSE base_files "${ROOT}/app/${base}/*.h" "${ROOT}/app/${base}/*.cpp")
  forbid("${base_files}" "${app_folders}" "app/${base} uses no other folder of the application")
endforeach()
foreach(folder ${app_folders})
  if(NOT folder STREQUAL "Shell")
    file(GLOB_RECURSE folder_files "${ROOT}/app/${folder}/*.h" "${ROOT}/app/${folder}/*.cpp")
    forbid("${folder_files}" "Shell" "only the shell includes the shell")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "module boundaries hold")

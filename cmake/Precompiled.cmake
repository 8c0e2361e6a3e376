# Precompiled headers: Qt and the standard library are parsed once per kind of target instead
# of once per source file. Only outside headers go in, never the project's own, so a source
# that forgets an include of ours still fails to compile.
#
# Two header sets: the kit's (Qt Core and Gui) and the app's (plus Widgets). The test programs
# (plus Qt Test) and the benchmarks (plus Google Benchmark) reuse the header of a small object
# library built with the same libraries, so that all programs of a kind share one
# precompiled header.

set(AMBRELITH_PCH_STD
  <algorithm> <array> <cmath> <cstddef> <functional> <limits> <map> <memory> <numbers>
  <optional> <utility> <variant> <vector>)
set(AMBRELITH_PCH_KIT ${AMBRELITH_PCH_STD}
  <QByteArray> <QColor> <QDir> <QFile> <QFileInfo> <QFont> <QHash> <QImage> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QJsonValue> <QList> <QMap> <QObject> <QPainter>
  <QPainterPath> <QPen> <QPointF> <QPolygonF> <QRectF> <QSet> <QSizeF> <QString>
  <QStringList> <QTransform> <QUuid>)
set(AMBRELITH_PCH_APP ${AMBRELITH_PCH_KIT}
  <QAction> <QApplication> <QEvent> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QMenu>
  <QMouseEvent> <QPointer> <QPushButton> <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)

option(AMBRELITH_PCH "Precompile the Qt and standard headers" ON)

# ambrelith_precompile(target KIT|APP): the target precompiles its own set.
function(ambrelith_precompile target set)
  if(AMBRELITH_PCH)
    target_precompile_headers(${target} PRIVATE ${AMBRELITH_PCH_${set}})
  endif()
endfunction()

# ambrelith_pch_host(name KIT|APP HEADERS extra… LIBS libs…): an object library that only
# precompiles the set and the extra headers, linked as the programs that reuse it are.
function(ambrelith_pch_host name set)
  cmake_parse_arguments(H "" "" "HEADERS;LIBS" ${ARGN})
  if(AMBRELITH_PCH)
    set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    if(NOT EXISTS ${anchor})
      file(WRITE ${anchor} "// The precompiled header's own translation unit.\n")
    endif()
    add_library(${name} OBJECT ${anchor})
    target_link_libraries(${name} PRIVATE ${H_LIBS})
    target_precompile_headers(${name} PRIVATE ${AMBRELITH_PCH_${set}} ${H_HEADERS})
  endif()
endfunction()

# ambrelith_reuse_precompiled(target host): the target takes the host's precompiled header.
# A program whose sources include their own moc output gets an empty moc compilation unit,
# which is left to compile bare: loading the header would be all its work.
function(ambrelith_reuse_precompiled target host)
  if(AMBRELITH_PCH)
    target_precompile_headers(${target} REUSE_FROM ${host})
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Unity builds: the libraries compile their sources in batches, each batch one translation
# unit, so the headers they share are read once per batch. File-local names stay unique
# across a folder for that.
option(AMBRELITH_UNITY "Compile the kit and the app in batches of sources" ON)
function(ambrelith_unity target)
  if(AMBRELITH_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

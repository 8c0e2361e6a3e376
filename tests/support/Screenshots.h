#pragma once

// Test helper: pictures of windows to look at. With AMBRELITH_SCREENSHOT_DIR set (under a
// real X server such as Xvfb) a test saves what it shows, and the drawings it wrote, there;
// without it nothing is saved.

#include "SheetView/DrawingView.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace Screenshots {

inline QString folder()
{
    return qEnvironmentVariable("AMBRELITH_SCREENSHOT_DIR");
}

// Every sheet shown in window is painted, its tiles in.
inline void waitForSheets(QWidget* window)
{
    window->grab();
    for (const DrawingView* view : window->findChildren<DrawingView*>())
        QTRY_COMPARE(view->pendingTileCount(), 0);
}

inline void save(QWidget* widget, const QString& name)
{
    if (folder().isEmpty())
        return;
    QDir().mkpath(folder());
    waitForSheets(widget->window());
    QVERIFY(widget->grab().save(QDir(folder()).filePath(name)));
}

// A copy of a written file beside the pictures.
inline void keep(const QString& path, const QString& name)
{
    if (folder().isEmpty())
        return;
    QDir().mkpath(folder());
    QFile::remove(QDir(folder()).filePath(name));
    QVERIFY(QFile::copy(path, QDir(folder()).filePath(name)));
}

} // namespace Screenshots

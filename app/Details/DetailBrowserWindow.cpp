#include "DetailBrowserWindow.h"

DetailBrowserWindow& DetailBrowserWindow::shared()
{
    static DetailBrowserWindow window;
    return window;
}

void DetailBrowserWindow::show() {}

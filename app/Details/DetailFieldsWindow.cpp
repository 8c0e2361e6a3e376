#include "DetailFieldsWindow.h"

DetailFieldsWindow& DetailFieldsWindow::shared()
{
    static DetailFieldsWindow window;
    return window;
}

void DetailFieldsWindow::show() {}

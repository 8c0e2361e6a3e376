#pragma once

// Placeholder while the window is being built on its own branch: the one window, shown by
// show(). Replaced whole by the window's own header.
class DetailFieldsWindow
{
public:
    static DetailFieldsWindow& shared();
    void show();
};

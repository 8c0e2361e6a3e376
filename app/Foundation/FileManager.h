#pragma once

#include <QString>

// The desktop's file manager.
class FileManager
{
public:
    FileManager() = delete;

    // Shows the file selected in the desktop's file manager, or opens its folder when no
    // file manager answers.
    static void reveal(const QString& path);
};

#pragma once

#include <QString>
#include <QStringList>

// The desktop's file manager.
class FileManager
{
public:
    FileManager() = delete;

    // Shows the file selected in the desktop's file manager, or opens its folder when no
    // file manager answers.
    static void reveal(const QString& path);
    // Shows the files selected together, in one window where the file manager can; without
    // one, the folder of the first opens. Nothing happens for an empty list.
    static void reveal(const QStringList& paths);
};

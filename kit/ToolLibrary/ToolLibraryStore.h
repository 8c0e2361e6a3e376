#pragma once

#include <QString>

// The tool library's file store. For now it gives the program's data folder, which the
// recent-drawings file and the detail library share with the tool library.
class ToolLibraryStore
{
public:
    // The user's data location followed by "Ambrelith" (the home folder when the system
    // gives no data location). The folder is not created here.
    static QString defaultDirectory();
};

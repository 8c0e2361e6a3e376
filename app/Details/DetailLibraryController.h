#pragma once

#include "Snips/SnipClipboard.h"

#include <QObject>

// The application-wide detail library. So far only the entry point for filing a capture;
// the library's folders, records and windows grow here with the detail library itself.
class DetailLibraryController : public QObject
{
    Q_OBJECT

public:
    static DetailLibraryController& shared();

    // Whether a capture can be filed now: false until the library can write details, so
    // that "File as detail" shows disabled rather than doing nothing.
    bool canFile() const { return false; }
    // Files a capture as a new detail in the library's Inbox. Until the library can write
    // details this does nothing.
    void file(const SnipClipboard::Entry& entry);

private:
    DetailLibraryController() = default;
};

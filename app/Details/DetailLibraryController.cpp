/*
 * Provides the single application-wide controller, made on first use and kept for the run, and a
 * file() that accepts a capture entry and takes no action on it.
 */
#include "DetailLibraryController.h"

DetailLibraryController& DetailLibraryController::shared()
{
    static DetailLibraryController* controller = new DetailLibraryController;
    return *controller;
}

void DetailLibraryController::file(const SnipClipboard::Entry& entry)
{
    Q_UNUSED(entry);
}

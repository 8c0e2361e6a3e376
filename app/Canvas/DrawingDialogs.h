#pragma once

class MarkupCollection;
class QDialog;

// The dialogs, panels and alerts opened for one drawing go with it. A dialog is parented to
// the drawing window, which holds the other tabs too: a drawing that closes while its
// dialog is up would leave the dialog over another tab, working on a printer, a file or
// sheets that are gone. Closing the drawing withdraws each dialog tied to it: one still up
// is rejected, as Cancel would, and says nothing more (an accept() that follows reaches no
// one); every one is deleted. Main thread only.
class DrawingDialogs
{
public:
    DrawingDialogs() = delete;

    // Ties dialog to drawing, until the dialog is deleted or the drawing closes.
    static void tie(QDialog* dialog, const MarkupCollection& drawing);
    // Withdraws every dialog tied to drawing. Called by the drawing as it closes.
    static void closeAll(const MarkupCollection& drawing);
};

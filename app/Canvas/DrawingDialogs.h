#pragma once

class MarkupCollection;
class QDialog;
class QWidget;

// The dialogs, panels and alerts opened for one drawing go with it. A dialog is parented to
// the drawing window, which holds the other tabs too: a drawing that closes while its
// dialog is up would leave the dialog over another tab, working on a printer, a file or
// sheets that are gone. Closing the drawing withdraws each dialog tied to it: one still up
// is rejected, as Cancel would, and says nothing more (an accept() that follows reaches no
// one); every one is deleted. A dialog that is not up has given its answer already, unless
// it was tied as one that waits before it shows (Shown::later): that one is rejected too.
// Main thread only.
class DrawingDialogs
{
public:
    DrawingDialogs() = delete;

    // When the dialog's question starts: as it shows, or before, while it is not up yet (a
    // wait that says so only once it lasts).
    enum class Shown { now, later };

    // Ties dialog to drawing, until the dialog is deleted or the drawing closes.
    static void tie(QDialog* dialog, const MarkupCollection& drawing, Shown shown = Shown::now);
    // Whether window is a dialog tied to drawing.
    static bool isTied(const QWidget* window, const MarkupCollection& drawing);
    // Withdraws every dialog tied to drawing. Called by the drawing as it closes.
    static void closeAll(const MarkupCollection& drawing);
};

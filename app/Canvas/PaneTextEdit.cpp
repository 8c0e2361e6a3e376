/*
 * Holds the one shared set of makers through which a pane opens an edit on a stored markup.
 */
#include "PaneTextEdit.h"

PaneTextEdit::Makers& PaneTextEdit::makers()
{
    // A function-local static is built on first use, so it exists before any caller fills it in.
    static Makers theMakers;
    return theMakers;
}

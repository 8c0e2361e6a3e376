/*
 * The default Escape of a session: it asks its canvas to end it and reports the key as taken.
 */
#include "PaneSession.h"

#include "CanvasController.h"

bool PaneSession::escape()
{
    // The session passes itself so the canvas can find and end this one among those it runs.
    canvas().endSession(this);
    return true;
}

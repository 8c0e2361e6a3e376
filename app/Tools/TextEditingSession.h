#pragma once

#include "MarkupModel/Markup.h"

#include <QObject>

class CanvasController;

// The in-place text edit of one markup. So far it keeps the draft and commits it as an
// undoable change; the editor widget comes with the text tools.
class TextEditingSession : public QObject
{
    Q_OBJECT

public:
    // A session that edits the stored markup `editing` through the prepared draft.
    TextEditingSession(CanvasController* canvas, const Markup& editing, const Markup& draft);

    const Markup& draft() const { return m_draft; }
    void setDraft(const Markup& draft) { m_draft = draft; }
    bool isCommitted() const { return m_committed; }

    // Ends the edit once: the draft's text becomes an undoable change ("Edit text") when it
    // differs, and the canvas's text session ends. A second call does nothing.
    void commit();
    // Positions the editor over its text box.
    void layout() {}

private:
    CanvasController* m_canvas;
    Markup m_editing;
    Markup m_draft;
    bool m_committed = false;
};

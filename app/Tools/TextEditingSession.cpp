#include "TextEditingSession.h"

#include "Canvas/CanvasController.h"

TextEditingSession::TextEditingSession(CanvasController* canvas, const Markup& editing, const Markup& draft)
    : m_canvas(canvas), m_editing(editing), m_draft(draft)
{
}

void TextEditingSession::commit()
{
    if (m_committed)
        return;
    m_committed = true;
    if (m_canvas) {
        const std::optional<Markup> stored = m_canvas->collection().markup(m_editing.id);
        if (stored && *stored != m_draft)
            m_canvas->collection().update(m_draft, *stored, QStringLiteral("Edit text"));
        // Last: this may release the session.
        m_canvas->endTextSession();
    }
}

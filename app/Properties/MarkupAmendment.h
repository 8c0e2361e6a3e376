#pragma once

#include <QString>
#include <QUuid>

#include <functional>

class CanvasController;
struct Markup;

// The write of a bar field. A field remembers the markup it was built for and writes to
// that markup only: a commit that comes after the selection moved on (the focus left the
// field because another markup was clicked) must not land on the newly selected one.
class MarkupAmendment
{
public:
    // When the markup is the single selection, amendSelection does the work (refits
    // included). Otherwise the markup, when it still exists and is not pinned, is written
    // directly as one step under actionName; nothing when the edit changes nothing.
    static void amend(CanvasController& canvas, const QUuid& markupID, const QString& actionName,
                      const std::function<void(Markup&)>& edit);
};

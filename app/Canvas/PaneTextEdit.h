#pragma once

#include "MarkupModel/Markup.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class CanvasController;
class QPlainTextEdit;

// An in-place text edit open on a pane: the user types into a stored markup (a text box, a
// callout or cloud note, a table cell) or a new one, on the drawing. A pane holds at most one;
// while it is open the keys go to its editor and a press on the sheet commits it first. The
// pane knows an edit only through this interface: the text tools make the edits, and they
// also supply the makers through which the pane opens one on a stored markup (a double click,
// a stamp's prompt, a table cell), so the pane never names their class.
class PaneTextEdit : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PaneTextEdit() override = default;

    // The stored markup under edit; none for a new markup.
    virtual const std::optional<Markup>& existing() const = 0;
    // The cell typed into, for an edit of a table cell.
    virtual const std::optional<TableCellRef>& editedCell() const = 0;
    // The markup as the typing has it now: the pane draws it in place of the stored one.
    virtual const Markup& draft() const = 0;
    virtual QPlainTextEdit* editor() const = 0;

    // Shows the editor over the pane and takes the keyboard.
    virtual void begin() = 0;
    // Writes the result once (one named step, or nothing when nothing changed) and ends.
    virtual void commit() = 0;
    // Ends once without writing what was typed since the text was last stored.
    virtual void cancel() = 0;
    // Puts what is typed so far in the drawing, as commit() would, and stays open with the
    // editor's caret and selection as they were: a save, a print or an export holds what the
    // pane shows while the user types on. The edit still comes to one step: when it ends, the
    // stored step, if nothing was done after it, is taken back and the whole edit written.
    virtual void store() = 0;
    // True while the editor holds text the drawing does not (typed since the edit opened or
    // its text was last stored): an unsaved change.
    virtual bool hasUnstoredText() const = 0;
    // Places the editor again at the pane's current scroll and zoom.
    virtual void layout() = 0;

    // Return commits instead of starting a new line (a stamp's prompt).
    bool commitsOnReturn = false;

    using Edit = std::unique_ptr<PaneTextEdit>;
    struct Makers
    {
        // Edits the stored markup's text.
        std::function<Edit(CanvasController*, const Markup& editing)> text;
        // Edits the stored markup through a prepared variant of it (a cloud with a new note box).
        std::function<Edit(CanvasController*, const Markup& editing, const Markup& draft)> variant;
        // Types into one cell of a stored table.
        std::function<Edit(CanvasController*, const Markup& table, const TableCellRef& cell)> cell;
    };
    // The makers the text tools put in place as the library loads (empty until then).
    static Makers& makers();

signals:
    // The typed text changed, or was stored: hasUnstoredText() may answer otherwise.
    void typingChanged();
};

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
    // Ends once without writing.
    virtual void cancel() = 0;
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
};

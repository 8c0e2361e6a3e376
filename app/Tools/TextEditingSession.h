#pragma once

#include "Canvas/PaneTextEdit.h"
#include "MarkupModel/Markup.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class CanvasController;
class QGraphicsProxyWidget;
class QGraphicsView;
#include <QPlainTextEdit>

// The in-place text editor of a pane: a plain-text editor laid over the sheet where the
// edited text lies, at the sheet's zoom and in the text's typeface, so the user types on
// the drawing. It edits an existing text box, callout or cloud note, a note being added to
// a cloud, a new text box or a new callout. While it is open the edited markup is hidden
// (the editor shows its live text) and keys typed in it never reach the drawing. It ends
// once: commit() writes the result as one named step (or nothing when nothing changed),
// cancel() throws the typing away. Escape commits text typed where nothing was stored (a new
// box, callout or note, an empty cell) and cancels the retyping of stored text. The editor
// of a turned markup turns with it: it is held in a small graphics view of its own, turned
// by the markup's angle on the screen. Meanwhile store() may put the typing in the drawing
// (for a save) while the editor stays open; the step it makes is taken back when the edit
// ends, while it is the last step done, so that the whole edit stays one step.
class TextEditingSession : public PaneTextEdit
{
    Q_OBJECT

public:
    // Edits the stored markup's text.
    TextEditingSession(CanvasController* canvas, const Markup& editing);
    // Edits the stored markup through a prepared variant of it (a cloud with a new note box).
    TextEditingSession(CanvasController* canvas, const Markup& editing, const Markup& draft);
    // Types into one cell of a stored table.
    TextEditingSession(CanvasController* canvas, const Markup& table, const TableCellRef& cell);
    // A new text box whose corner is the clicked point, in the text tool's look.
    TextEditingSession(CanvasController* canvas, const PagePoint& newAt, int pageIndex);
    // A new markup drafted elsewhere (a callout), added when its text is committed.
    static std::unique_ptr<TextEditingSession> creating(CanvasController* canvas, const Markup& draft);
    ~TextEditingSession() override;

    const std::optional<Markup>& existing() const override { return m_existing; }
    const Markup& draft() const override { return m_draft; }
    void setDraft(const Markup& draft) { m_draft = draft; }
    bool hasEnded() const { return m_hasEnded; }
    const std::optional<TableCellRef>& editedCell() const override { return m_editedCell; }
    bool isCommitted() const { return m_hasEnded; }
    QPlainTextEdit* editor() const override { return m_editor; }
    // The editor's frame as if unturned, on the overlay at the place of the markup's own
    // (unturned) box; a turned editor shows it turned about its centre.
    QRect editorFrame() const { return m_editorFrame; }
    // The angle the editor shows at, degrees on the screen (clockwise as the screen's y runs
    // down): the direction of the markup's own x axis; 0 for a markup that is not turned.
    double editorRotationDegrees() const;
    // The widget that carries a turned editor on the overlay; null for an unturned one.
    QWidget* editorHost() const;

    // Shows the editor over the overlay, hides the edited markup and takes the keyboard.
    void begin() override;
    // Writes the result once and ends the session.
    void commit() override;
    // Ends the session once without writing; what store() put in stays.
    void cancel() override;
    void store() override;
    bool hasUnstoredText() const override;
    // Places and sizes the editor at the canvas's current scroll and zoom.
    void layout() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextEditingSession(CanvasController* canvas);
    double scale() const;
    double fontSize() const { return m_draft.fontSize.value_or(12); }
    double textHeight(double wrapWidth) const;
    // The edited cell's look, or the draft's.
    MarkupStyle textStyle() const;
    // The edited cell (its merged area) on the overlay; none outside a cell session.
    std::optional<QRectF> cellRect() const;
    int pageRotation() const;
    // The height the editor's own text layout needs, frame included (view points).
    int editorContentHeight() const;
    void configureEditor();
    void applyTypography();
    void textChanged();
    // Return on a list line starts the next item; false when the line is not one.
    bool continueList();
    // The editor frame in the page space of the draft's sheet.
    std::optional<PageRect> pageRectForCurrentFrame() const;
    // True when the frame read back differs from the stored box by less than a view point
    // at its left, top and right edges (the editor rounds to whole view points).
    bool frameMatchesStoredBox() const;
    void removeEditor();
    void focusLeft();
    // Ends the session on Escape: commits new text, cancels retyped text.
    void escape();
    // The editor's text as it is stored: trimmed.
    QString typedText() const;
    // The text the drawing holds for this edit: what store() put in, or the stored markup's.
    QString storedText() const;
    // Writes text as the edit's result, against m_existing; newMarkupSelected: a new markup
    // becomes the selection and the pane returns to Select, as once the edit is over.
    void write(const QString& text, const std::optional<PageRect>& rect, bool newMarkupSelected);
    // Before the edit is written again: takes back the step store() made while it is the last
    // one done, or else takes what store() put in as the markup the edit changes.
    void takeBackStored();
    // Puts the editor at its frame: itself on the overlay, or turned inside its host.
    void placeEditor();

    CanvasController* m_canvas;
    std::optional<Markup> m_existing;
    std::optional<TableCellRef> m_editedCell;
    Markup m_draft;
    // The text the editor opened with: the stored text, or none.
    QString m_openedWith;
    QPointer<QPlainTextEdit> m_editor;
    QPointer<QGraphicsView> m_host;
    QGraphicsProxyWidget* m_proxy = nullptr;
    bool m_hasEnded = false;
    bool m_shown = false;
    QRect m_editorFrame;
    // What store() last put in the drawing: the text, and the step that did it (0 when it
    // made none).
    struct Stored
    {
        QString text;
        quint64 step = 0;
    };
    std::optional<Stored> m_stored;
};

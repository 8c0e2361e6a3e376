/*
 * Runs the in-place text editor of a pane, which edits a stored markup, one cell of a stored
 * table, or a new text box or callout. The constructors fill m_existing, m_draft and m_editedCell.
 * begin() sets up a parentless editor, moves it onto the overlay (or into a turned graphics view
 * of its own) and hides the edited markup. layout(), textChanged() and placeEditor() keep
 * m_editorFrame sized to the text and placed on the sheet. eventFilter() keeps keys in the editor
 * and routes Return, Tab and Escape. store() may write the typing early, and commit() or cancel()
 * ends the session once, with endTextSession() as the last call of either.
 */
#include "TextEditingSession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "Canvas/ToolDefaults.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"
#include "Rendering/MarkupRenderer.h"
#include "TextLayout/TextList.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The smallest rectangle of whole view points holding r.
QRect integral(const QRectF& r)
{
    // The 1e-9 slack stops floating error from widening the box by a whole point: a right edge of
    // 30.0000000001 still gives 30. QRect's corner-point constructor is inclusive, hence the -1.
    // Example: left 10.2 and right 30.0 give 10 and 30, so the QRect spans 10 to 29 and is 20
    // wide.
    const int left = int(std::floor(r.left() + 1e-9)), top = int(std::floor(r.top() + 1e-9));
    const int right = int(std::ceil(r.right() - 1e-9)), bottom = int(std::ceil(r.bottom() - 1e-9));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QColor qColor(const MarkupColor& c)
{
    // The markup's channels are taken as fractions, and the text colour is always opaque.
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), 1);
}

// Keys that edit text: they stay in the editor even where the program binds them.
bool editsText(const QKeyEvent* key)
{
    // Shift and the keypad flag are dropped, so Shift+A or a keypad digit counts as unmodified and
    // stays with the editor. Any key held with Ctrl, Alt or Meta stays only if it is a standard
    // edit sequence or one of the listed editing and navigation keys, such as Ctrl+Left.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers == Qt::NoModifier)
        return true;
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::Cut) ||
           key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
           key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Delete) ||
           key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Backspace ||
           key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
           key->key() == Qt::Key_Down || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
}

// The pane opens edits of stored markups through these.
[[maybe_unused]] const bool textEditMakersRegistered = [] {
    // Runs once, during this file's static initialisation. The bool exists only to make that
    // happen. Each maker builds a session through one of the public constructors.
    PaneTextEdit::Makers& makers = PaneTextEdit::makers();
    makers.text = [](CanvasController* canvas, const Markup& editing) -> PaneTextEdit::Edit {
        return std::make_unique<TextEditingSession>(canvas, editing);
    };
    makers.variant = [](CanvasController* canvas, const Markup& editing, const Markup& draft) -> PaneTextEdit::Edit {
        return std::make_unique<TextEditingSession>(canvas, editing, draft);
    };
    makers.cell = [](CanvasController* canvas, const Markup& table, const TableCellRef& cell) -> PaneTextEdit::Edit {
        return std::make_unique<TextEditingSession>(canvas, table, cell);
    };
    return true;
}();

} // namespace

// Each constructor ends up here. The editor is created without a parent and hidden, so the session
// owns it until begin() reparents it, and the destructor or removeEditor() disposes of it.
TextEditingSession::TextEditingSession(CanvasController* canvas) : m_canvas(canvas)
{
    m_editor = new QPlainTextEdit;
    m_editor->hide();
}

// Plain editing: the draft starts as an exact copy of the stored markup.
TextEditingSession::TextEditingSession(CanvasController* canvas, const Markup& editing)
    : TextEditingSession(canvas, editing, editing)
{
}

// A set m_existing marks an edit of a stored markup, and write() updates it instead of adding one.
// The draft is what gets written.
TextEditingSession::TextEditingSession(CanvasController* canvas, const Markup& editing, const Markup& draft)
    : TextEditingSession(canvas)
{
    m_existing = editing;
    m_draft = draft;
}

// The table is both the existing markup and the draft. m_editedCell switches layout, style, text
// and key handling to cell mode.
TextEditingSession::TextEditingSession(CanvasController* canvas, const Markup& table, const TableCellRef& cell)
    : TextEditingSession(canvas, table, table)
{
    m_editedCell = cell;
}

// m_existing stays empty, so write() adds a new markup. Both points are the click, and style and
// font size come from the text tool's transient style only when that style is armed for the text
// tool. A missing transient font size falls back to the tool default.
TextEditingSession::TextEditingSession(CanvasController* canvas, const PagePoint& newAt, int pageIndex)
    : TextEditingSession(canvas)
{
    m_draft.pageIndex = pageIndex;
    m_draft.kind = MarkupKind::text;
    m_draft.points = {newAt, newAt};
    m_draft.text = QString();
    const auto& transient = canvas ? canvas->transientStyle() : std::nullopt;
    const bool armed = transient && transient->tool == ToolKind::text;
    m_draft.style = armed ? transient->style : ToolDefaults::style(ToolKind::text);
    m_draft.fontSize = armed && transient->fontSize ? *transient->fontSize : ToolDefaults::fontSize(ToolKind::text);
}

// The constructor is private, which rules out make_unique here. The draft is taken as given, and
// with no m_existing the result is added on commit.
std::unique_ptr<TextEditingSession> TextEditingSession::creating(CanvasController* canvas, const Markup& draft)
{
    std::unique_ptr<TextEditingSession> session(new TextEditingSession(canvas));
    session->m_draft = draft;
    return session;
}

// The filter and connections are removed before deletion, so the FocusOut and Hide events sent
// while the editor dies do not reach this session. A null host pointer is deleted harmlessly.
TextEditingSession::~TextEditingSession()
{
    if (m_editor) {
        m_editor->removeEventFilter(this);
        m_editor->disconnect(this);
        delete m_editor;
    }
    delete m_host.data();
}

// The scale is clamped to at least 0.0001 because layout divides by it. Without a view it is 1.
double TextEditingSession::scale() const
{
    const DrawingView* view = m_canvas ? m_canvas->pdfView() : nullptr;
    return view ? std::max(view->scaleFactor(), 0.0001) : 1;
}

// The page rotation is 0 when there is no view or document, when the index is out of range, or
// when reading the page throws PdfError.
int TextEditingSession::pageRotation() const
{
    const DrawingView* view = m_canvas ? m_canvas->pdfView() : nullptr;
    const int index = int(m_draft.pageIndex);
    if (!view || view->document().isNull() || index < 0 || index >= view->pageCount())
        return 0;
    try {
        return view->document().page(index).rotation();
    } catch (const PdfError&) {
        return 0;
    }
}

// Gives the height in page points of the editor's live text, wrapped at wrapWidth page points.
// Callers multiply it by scale() to get view points.
double TextEditingSession::textHeight(double wrapWidth) const
{
    return MarkupRenderer::textHeight(m_editor ? m_editor->toPlainText() : QString(), fontSize(), wrapWidth,
                                      textStyle());
}

MarkupStyle TextEditingSession::textStyle() const
{
    return m_editedCell ? m_draft.tableCellStyle(m_editedCell->row, m_editedCell->column) : m_draft.style;
}

// A merged cell is resolved to its anchor and spans, and a cell with no anchor counts as one slot
// (1×1). The rect follows the table's layout for the page's rotation.
std::optional<QRectF> TextEditingSession::cellRect() const
{
    if (!m_editedCell || !m_canvas)
        return std::nullopt;
    const TableGrid grid = m_draft.tableGrid();
    const std::optional<TableCoverage::Anchor> anchor = grid.coverage().anchor(m_editedCell->row, m_editedCell->column);
    const TableCoverage::Anchor cell =
        anchor ? *anchor : TableCoverage::Anchor{m_editedCell->row, m_editedCell->column, 1, 1, 0};
    const PageRect rect =
        m_draft.tableLayout(pageRotation()).pageRect(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    return m_canvas->overlayRect(rect, int(m_draft.pageIndex));
}

// Adds the block heights, the margin top and bottom, and the frame on both sides, then rounds up.
// Example: a margin of 3, two 15-point blocks and no frame give 36. Layout uses this as a floor,
// so the editor never has to scroll.
int TextEditingSession::editorContentHeight() const
{
    if (!m_editor)
        return 0;
    // The editor's own line spacing may exceed the drawing's a little: it never scrolls.
    QTextDocument* document = m_editor->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    double height = 2 * document->documentMargin();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        height += layout->blockBoundingRect(block).height();
    const int border = m_editor->frameWidth();
    return int(std::ceil(height)) + 2 * border;
}

// The text is set before textChanged is connected, so loading the opening text does not trigger a
// resize or a typingChanged signal. The caret starts at the end.
void TextEditingSession::configureEditor()
{
    QPlainTextEdit* editor = m_editor;
    editor->setUndoRedoEnabled(false);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setAutoFillBackground(true);
    // A cell's editor is opaque: the cell's stored text lies right under it.
    editor->setStyleSheet(m_editedCell ? QStringLiteral("QPlainTextEdit { background: white; border: 1px solid "
                                                        "rgba(77, 77, 77, 204); }")
                                       : QStringLiteral("QPlainTextEdit { background: rgba(255, 255, 255, 230); "
                                                        "border: 1px solid rgba(77, 77, 77, 204); }"));
    // A cell shows its own text (a merged cell's is stored at its top-left slot).
    const std::optional<QString> text =
        m_editedCell
            ? m_draft.tableCellText(m_draft.tableGrid().coverage().anchorRef(m_editedCell->row, m_editedCell->column))
            : m_draft.text;
    // This keeps the untrimmed opening text. escape() trims it to decide between commit and
    // cancel.
    m_openedWith = text.value_or(QString());
    editor->setPlainText(m_openedWith);
    editor->moveCursor(QTextCursor::End);
    editor->installEventFilter(this);
    connect(editor, &QPlainTextEdit::textChanged, this, &TextEditingSession::textChanged);
    applyTypography();
}

// Each setting is written only when it differs, so a layout() that changes nothing leaves the
// editor alone.
void TextEditingSession::applyTypography()
{
    if (!m_editor)
        return;
    // Page points times s give view points, which are logical pixels, and Qt's point size is
    // pixels × 72 / dpi. Example: 12 pt at s = 1.5 on a 96 dpi screen gives 18 × 72 / 96 = 13.5
    // pt. The 3·s margin below matches the 6 that layout subtracts for wrapping and adds for
    // height.
    const double s = scale();
    const MarkupStyle style = textStyle();
    QFont font(style.fontName.value_or(QStringLiteral("Helvetica")));
    font.setBold(style.textBold.value_or(false));
    font.setItalic(style.textItalic.value_or(false));
    // View points are logical pixels.
    font.setPointSizeF(std::max(1.0, s * fontSize() * 72.0 / std::max(1, m_editor->logicalDpiY())));
    if (m_editor->font() != font)
        m_editor->setFont(font);
    // The inset: 3 page points at the view's scale on every side.
    if (m_editor->document()->documentMargin() != 3 * s)
        m_editor->document()->setDocumentMargin(3 * s);
    // The text colour falls back to the markup's main colour.
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Text, qColor(style.textColor.value_or(style.color)));
    m_editor->setPalette(palette);
    // Only centre and right are mapped, and every other alignment shows left-aligned.
    Qt::Alignment alignment = Qt::AlignLeft;
    if (style.textAlignment == MarkupTextAlignment::center)
        alignment = Qt::AlignHCenter;
    else if (style.textAlignment == MarkupTextAlignment::right)
        alignment = Qt::AlignRight;
    QTextOption option = m_editor->document()->defaultTextOption();
    if (option.alignment() != alignment) {
        option.setAlignment(alignment);
        m_editor->document()->setDefaultTextOption(option);
    }
}

// begin() does nothing without an overlay or editor, or after the session has ended.
void TextEditingSession::begin()
{
    MarkupOverlayView* overlay = m_canvas ? m_canvas->overlay() : nullptr;
    if (!overlay || !m_editor || m_hasEnded)
        return;
    configureEditor();
    // Cells never turn, so a cell's editor always sits directly on the overlay.
    if (m_draft.isRotated() && !m_editedCell) {
        // Widgets do not turn on their own: the editor turns inside a view of its own, clear
        // but for the editor, which takes clicks only where the editor shows.
        m_host = new QGraphicsView(overlay);
        m_host->setFrameShape(QFrame::NoFrame);
        m_host->setStyleSheet(QStringLiteral("background: transparent"));
        m_host->viewport()->setAutoFillBackground(false);
        m_host->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_host->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_host->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        auto* scene = new QGraphicsScene(m_host);
        m_host->setScene(scene);
        m_proxy = scene->addWidget(m_editor);
        m_host->show();
    } else {
        m_editor->setParent(overlay);
    }
    // Laying out before show() makes the editor appear at its place, not at the widget's default
    // geometry.
    layout();
    m_editor->show();
    m_shown = true;
    // A cell stays visible, and its opaque editor covers it instead.
    if (m_existing && !m_editedCell)
        m_canvas->suppressMarkups({m_existing->id});
    // The host view and the scene's focus item must hold focus too, or keys would not reach the
    // editor inside the proxy.
    if (m_host) {
        m_host->setFocus(Qt::OtherFocusReason);
        m_host->scene()->setFocusItem(m_proxy, Qt::OtherFocusReason);
    }
    m_editor->setFocus(Qt::OtherFocusReason);
}

// There are three cases: a table cell, a box with some size, or a bare anchor point. In each, the
// wrap width is the frame width in page points less 6 points of inset, and the height is the text
// height plus 6, scaled. Example: a 206-point-wide box at s = 1 wraps at 200; text 30 high gives a
// 36-point frame.
void TextEditingSession::layout()
{
    if (!m_canvas || !m_editor || !m_canvas->overlay() || !m_canvas->pdfView())
        return;
    applyTypography();
    const double s = scale();
    const int page = int(m_draft.pageIndex);
    QRect frame;
    const PageRect box = m_draft.textBox();
    if (m_editedCell) {
        const std::optional<QRectF> r = cellRect();
        if (!r)
            return;
        // A cell's frame is at least as tall as the cell itself.
        const double wrap = std::max(r->width() / s - 6, 12.0);
        frame = integral(QRectF(r->left(), r->top(), r->width(), std::max(r->height(), s * (textHeight(wrap) + 6))));
        frame.setHeight(std::max(frame.height(), editorContentHeight()));
    } else if (box.width > 0 || box.height > 0) {
        const std::optional<QRectF> r = m_canvas->overlayRect(box, page);
        if (!r)
            return;
        const double wrap = std::max(r->width() / s - 6, 20.0);
        frame = integral(QRectF(r->left(), r->top(), r->width(), s * (textHeight(wrap) + 6)));
        frame.setHeight(std::max(frame.height(), editorContentHeight()));
    } else {
        // An anchor index outside the points leaves the previous frame in place.
        const qsizetype index = m_draft.textBoxIndex();
        if (index < 0 || index >= m_draft.points.size())
            return;
        const std::optional<QPointF> p = m_canvas->overlayPoint(m_draft.points[index], page);
        if (!p)
            return;
        // A box with no size opens 200 page points wide, so it wraps at 194 (200 − 6).
        frame = integral(QRectF(p->x(), p->y(), s * 200, s * (textHeight(194) + 6)));
        frame.setHeight(std::max(frame.height(), editorContentHeight()));
    }
    m_editorFrame = frame;
    placeEditor();
}

QWidget* TextEditingSession::editorHost() const
{
    return m_host.data();
}

// Maps the markup's centre and a point 100 units along its own x axis onto the overlay, then takes
// the screen angle between them. Example: if the second point lands straight below the centre,
// atan2(100, 0) gives 90°.
double TextEditingSession::editorRotationDegrees() const
{
    if (!m_canvas || !m_draft.isRotated() || m_editedCell)
        return 0;
    const PageRect bounds = m_draft.geometryBounds();
    const PagePoint centre{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    const int page = int(m_draft.pageIndex);
    // pagePoint() turns the markup's own coordinates into page coordinates before the overlay
    // mapping.
    const std::optional<QPointF> c = m_canvas->overlayPoint(m_draft.pagePoint(centre), page);
    const std::optional<QPointF> q = m_canvas->overlayPoint(m_draft.pagePoint({centre.x + 100, centre.y}), page);
    if (!c || !q)
        return 0;
    return std::atan2(q->y() - c->y(), q->x() - c->x()) * 180 / std::numbers::pi;
}

// An unturned editor just takes the frame. A turned one is drawn in its host at the spot where the
// turned markup shows its box.
void TextEditingSession::placeEditor()
{
    if (!m_editor)
        return;
    if (!m_host || !m_proxy) {
        m_editor->setGeometry(m_editorFrame);
        return;
    }
    // The frame stands where the markup's own box would stand unturned; the editor shows it
    // where the turned markup draws its box, turned by the same angle.
    const QRectF frame(m_editorFrame);
    // The frame's centre goes back to page space, through the markup's turn, and out to the
    // overlay. When the transform can't be inverted, the unturned centre is kept.
    QPointF shownCentre = frame.center();
    const int page = int(m_draft.pageIndex);
    bool invertible = false;
    const QTransform toPage = m_canvas->pageToOverlayTransform(page).inverted(&invertible);
    if (invertible) {
        const QPointF model = toPage.map(frame.center());
        if (const std::optional<QPointF> shown =
                m_canvas->overlayPoint(m_draft.pagePoint(PagePoint{model.x(), model.y()}), page))
            shownCentre = *shown;
    }
    // The proxy turns about its own centre at the scene origin. Its scene bounding rect then gives
    // the turned size: a 200×40 frame turned 90° takes 40×200.
    m_proxy->resize(frame.size());
    m_proxy->setTransformOriginPoint(frame.width() / 2, frame.height() / 2);
    m_proxy->setRotation(editorRotationDegrees());
    m_proxy->setPos(0, 0);
    // The host is sized to the turned bounds and centred on the shown centre. The scene rect has
    // the host's size about the turned centre, so centerOn() puts the editor in the middle.
    const QRectF turned = m_proxy->mapRectToScene(QRectF(QPointF(0, 0), frame.size()));
    const QRect hostRect =
        integral(QRectF(shownCentre - QPointF(turned.width() / 2, turned.height() / 2), turned.size()));
    m_host->scene()->setSceneRect(
        QRectF(turned.center() - QPointF(hostRect.width() / 2.0, hostRect.height() / 2.0), QSizeF(hostRect.size())));
    m_host->setGeometry(hostRect);
    m_host->centerOn(turned.center());
    // Clicks beside the turned editor reach the sheet.
    const QPolygon outline = m_host->mapFromScene(m_proxy->mapToScene(QRectF(QPointF(0, 0), frame.size())));
    // The mask is the turned outline, so clicks beside the editor pass through to the sheet.
    m_host->setMask(QRegion(outline));
}

// typingChanged is emitted on every change, even before the editor is laid out.
void TextEditingSession::textChanged()
{
    emit typingChanged();
    if (!m_editor || m_editorFrame.isNull())
        return;
    const double s = scale();
    // The left, top and width stay the same. The height follows the text both ways, but never
    // drops below the cell's height or the editor's own content height.
    const double wrap = std::max(m_editorFrame.width() / s - 6, 20.0);
    double height = s * (textHeight(wrap) + 6);
    if (const std::optional<QRectF> cell = cellRect())
        height = std::max(height, cell->height());
    const QRectF grown(m_editorFrame.left(), m_editorFrame.top(), m_editorFrame.width(), height);
    m_editorFrame = integral(grown);
    m_editorFrame.setHeight(std::max(m_editorFrame.height(), editorContentHeight()));
    placeEditor();
    // Keep the first line in place while the frame catches up with the text.
    m_editor->verticalScrollBar()->setValue(0);
}

// Only the line holding the selection start is read.
bool TextEditingSession::continueList()
{
    QTextCursor cursor = m_editor->textCursor();
    const QTextBlock block = m_editor->document()->findBlock(cursor.selectionStart());
    QString line = block.text();
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    const std::optional<QString> prefix = TextList::continuationPrefix(line);
    if (!prefix)
        return false;
    // insertText replaces any selection. The newline and the next item's prefix go in as one
    // insertion.
    cursor.insertText(QStringLiteral("\n") + *prefix);
    m_editor->setTextCursor(cursor);
    return true;
}

// The filter only handles the live editor of an open session. Anything else goes to the base
// filter.
bool TextEditingSession::eventFilter(QObject* watched, QEvent* event)
{
    // An editor being destroyed still gets events (FocusOut, Hide) but is no text edit any more:
    // the checked cast passes it over instead of reading the guarded pointer as one.
    auto* editor = qobject_cast<QPlainTextEdit*>(watched);
    if (!editor || editor != m_editor || m_hasEnded)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    // Accepting the override makes Qt deliver the key to the editor as a KeyPress instead of
    // firing a program shortcut. Returning false lets the event go on.
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (editsText(key))
            event->accept();
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Escape) {
            escape();
            return true;
        }
        // Tab, Backtab and plain Return move the cell edit: Return goes one row down, and Tab or
        // Backtab one column right or left.
        if (m_editedCell &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || (isReturn && modifiers == Qt::NoModifier))) {
            CanvasController* canvas = m_canvas;
            if (isReturn)
                canvas->moveCellEdit(1, 0);
            else
                canvas->moveCellEdit(0, key->key() == Qt::Key_Backtab ? -1 : 1);
            return true;
        }
        if (isReturn && modifiers == Qt::NoModifier) {
            // commitsOnReturn comes from PaneTextEdit. When it is unset, plain Return first tries
            // to continue a list.
            if (commitsOnReturn) {
                commit();
                return true;
            }
            if (continueList())
                return true;
            m_editor->textCursor().insertText(QStringLiteral("\n"));
            return true;
        }
        if (isReturn) {
            // A plain line feed: the editor's own Shift-Return would store a line separator.
            m_editor->textCursor().insertText(QStringLiteral("\n"));
            return true;
        }
        // Whatever the editor does not take stays here: no key reaches the drawing.
        static_cast<QObject*>(m_editor.data())->event(event);
        // The filter calls the editor's event() itself and returns true, so the key is handled
        // exactly once and propagates no further.
        return true;
    }
    // Key releases take the same path, so none of them reach the drawing either.
    case QEvent::KeyRelease:
        static_cast<QObject*>(m_editor.data())->event(event);
        return true;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A window switch or an opened menu leaves the session open.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
            return false;
        // Deferring to the next event-loop turn lets focusLeft() see the widget that actually took
        // focus. Returning false lets the editor handle its own focus loss.
        QTimer::singleShot(0, this, &TextEditingSession::focusLeft);
        return false;
    }
    default:
        return false;
    }
}

void TextEditingSession::focusLeft()
{
    if (m_hasEnded || !m_editor || !m_canvas)
        return;
    QWidget* focus = QApplication::focusWidget();
    // Focus that is still in the editor or its host, or held by no widget, keeps the session open.
    if (!focus || focus == m_editor || m_editor->isAncestorOf(focus) || (m_host && focus == m_host))
        return;
    // A click on this pane's sheet gives the sheet the keyboard first; the click then
    // commits the session itself.
    if (focus == m_canvas->pdfView() || focus == m_canvas->overlay())
        return;
    commit();
}

std::optional<PageRect> TextEditingSession::pageRectForCurrentFrame() const
{
    if (!m_canvas || !m_canvas->pdfView() || !m_canvas->overlay())
        return std::nullopt;
    const int page = int(m_draft.pageIndex);
    if (page < 0 || page >= m_canvas->pdfView()->pageCount())
        return std::nullopt;
    bool invertible = false;
    const QTransform toPage = m_canvas->pageToOverlayTransform(page).inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    // The unturned frame is mapped back to page space. For a turned markup, this is the box in the
    // markup's own unturned placement.
    return PageRect::fromQRectF(toPage.mapRect(QRectF(m_editorFrame)));
}

bool TextEditingSession::frameMatchesStoredBox() const
{
    if (!m_canvas)
        return false;
    const std::optional<QRectF> stored = m_canvas->overlayRect(m_draft.textBox(), int(m_draft.pageIndex));
    if (!stored)
        return false;
    const QRectF frame(m_editorFrame);
    // The bottom edge is not compared, because the height follows the text.
    return std::abs(frame.left() - stored->left()) < 1 && std::abs(frame.top() - stored->top()) < 1 &&
           std::abs(frame.right() - stored->right()) < 1;
}

void TextEditingSession::removeEditor()
{
    if (!m_editor)
        return;
    m_editor->removeEventFilter(this);
    m_editor->disconnect(this);
    m_editor->hide();
    // deleteLater is used because this can run inside the editor's own key event (Escape leads
    // here through commit or cancel). m_editor is cleared first, so nothing uses the dying widget.
    m_editor->deleteLater();
    m_editor = nullptr;
    // A turned editor's host goes with it (and takes the editor along).
    if (m_host) {
        m_host->hide();
        m_host->deleteLater();
        m_host = nullptr;
        m_proxy = nullptr;
    }
}

QString TextEditingSession::typedText() const
{
    return m_editor ? m_editor->toPlainText().trimmed() : QString();
}

// The text store() wrote comes first, then the stored markup's trimmed text (for a cell, its
// merged anchor's text). A new markup with nothing stored yields an empty string.
QString TextEditingSession::storedText() const
{
    if (m_stored)
        return m_stored->text;
    if (!m_existing)
        return {};
    if (m_editedCell) {
        const TableCellRef anchor =
            m_existing->tableGrid().coverage().anchorRef(m_editedCell->row, m_editedCell->column);
        return m_existing->tableCellText(anchor).value_or(QString()).trimmed();
    }
    return m_existing->text.value_or(QString()).trimmed();
}

bool TextEditingSession::hasUnstoredText() const
{
    return !m_hasEnded && m_shown && m_editor && typedText() != storedText();
}

// Writing happens in one of three ways. A cell's text is set, with empty text clearing it. A
// stored markup is updated, or removed when emptied. A new markup is added, only if it has text
// and a rect.
void TextEditingSession::write(const QString& text, const std::optional<PageRect>& rect, bool newMarkupSelected)
{
    CanvasController* canvas = m_canvas;
    MarkupCollection& collection = canvas->collection();
    const int rotation = pageRotation();
    // The typed text is trimmed while the stored text is not. So the box is kept only when the
    // text matches exactly and the frame rounds back to the stored box.
    const bool keepsBox = m_existing && text == m_existing->text.value_or(QString()) && frameMatchesStoredBox();
    if (m_editedCell) {
        // A table gone meanwhile takes no text.
        if (m_existing)
            canvas->setTableCellText(text.isEmpty() ? std::nullopt : std::optional<QString>(text), *m_editedCell,
                                     *m_existing);
    } else if (m_existing) {
        // Emptying a cloud removes only its note, and a pinned note is left alone. Emptying any
        // other markup deletes it.
        if (text.isEmpty()) {
            if (m_existing->kind == MarkupKind::cloud) {
                if (m_existing->cloudHasNote() && !m_existing->isPinned()) {
                    collection.update(m_existing->removingCloudNote(), *m_existing, QStringLiteral("Remove note"));
                    canvas->refreshChrome();
                }
            } else {
                canvas->select({});
                collection.remove(m_existing->id, QStringLiteral("Delete text"));
            }
        } else {
            Markup result = m_draft;
            result.text = text;
            // A changed box is set from the frame and its height fitted to the text. Callouts and
            // clouds with a note then re-route their elbows against the draft.
            if (rect && !keepsBox) {
                result = result.settingBox(*rect).fittingBoxHeightToText(rotation);
                if (result.kind == MarkupKind::callout || (result.kind == MarkupKind::cloud && result.cloudHasNote()))
                    result = result.autoAdjustingElbows(m_draft);
            }
            if (result != *m_existing) {
                // The step is named "Add note" when the edit changes whether the cloud has a note,
                // and "Edit text" otherwise. A result equal to the stored markup writes no step.
                const bool addsNote = result.cloudHasNote() != m_existing->cloudHasNote();
                collection.update(result, *m_existing,
                                  addsNote ? QStringLiteral("Add note") : QStringLiteral("Edit text"));
                canvas->refreshChrome();
            }
        }
    } else if (!text.isEmpty() && rect) {
        Markup result = m_draft;
        result.text = text;
        result = result.settingBox(*rect).fittingBoxHeightToText(rotation);
        // A new callout or noted cloud shrinks to its natural text box when that box is no wider
        // than the frame. On a sheet turned 90° or 270°, widths are read as heights.
        if (result.kind == MarkupKind::callout || (result.kind == MarkupKind::cloud && result.cloudHasNote())) {
            const Markup natural = result.fittingBoxToText(rotation);
            const bool sideways = rotation % 180 != 0;
            const PageRect naturalBox = natural.textBox(), box = result.textBox();
            if ((sideways ? naturalBox.height : naturalBox.width) <= (sideways ? box.height : box.width))
                result = natural;
        }
        // An odd count of at least 3 points gets one more elbow, built from the last point as the
        // head: 3 points become 4.
        if (result.kind == MarkupKind::callout && result.points.size() >= 3 && result.points.size() % 2 == 1) {
            const PagePoint head = result.points.last();
            result.points.append(Markup::defaultCalloutElbow(result.textBox(), head, fontSize()));
        }
        const QString name =
            result.kind == MarkupKind::callout ? QStringLiteral("Add callout") : QStringLiteral("Add text");
        // A selected new markup goes in through the canvas. Otherwise it is joined to the group
        // being edited and added straight to the collection.
        if (newMarkupSelected)
            canvas->addMarkup(result, name);
        else
            collection.add(canvas->joinedToEditedGroup(result), name);
    }
}

void TextEditingSession::takeBackStored()
{
    if (!m_stored)
        return;
    // m_stored is cleared whatever happens next, so a stored step is taken back at most once.
    const quint64 step = std::exchange(m_stored, std::nullopt)->step;
    MarkupCollection& collection = m_canvas->collection();
    // If the undo succeeds, m_existing is still the markup from before store(), so the next
    // write() is one step against that markup. Otherwise m_existing is re-read, and it is empty
    // when that markup is gone.
    UndoManager* undo = collection.undoManager();
    // Nothing was done since: the drawing goes back to where the edit began, and the edit is
    // written whole, as one step.
    if (step != 0 && undo && undo->lastStep() == step && undo->undo())
        return;
    // Something was done since (in another pane, perhaps on the stored text itself): what was
    // stored stays, and the edit changes the markup as the drawing now has it.
    m_existing = collection.markup(m_draft.id);
}

void TextEditingSession::store()
{
    if (m_hasEnded || !m_shown || !m_editor || !m_canvas)
        return;
    const QString text = typedText();
    // Text that already matches what the drawing holds writes nothing.
    if (text == storedText())
        return;
    const std::optional<PageRect> rect = pageRectForCurrentFrame();
    UndoManager* undo = m_canvas->collection().undoManager();
    // What was collected before this is a step of its own, never taken back with the typing.
    if (undo)
        undo->closeGroup();
    // Any earlier store step that is still the last one is undone first, so repeated saves leave
    // only one.
    takeBackStored();
    // A step number above `before` after writing marks a step this write made. The step stays 0
    // when write() made none.
    const quint64 before = undo ? undo->lastStep() : 0;
    write(text, rect, false);
    Stored stored{text, 0};
    if (undo) {
        // Closing the group here keeps later actions from merging into the stored step.
        undo->closeGroup();
        // Steps are numbered upwards: a higher number is the step just written.
        if (const quint64 after = undo->lastStep(); after > before)
            stored.step = after;
    }
    // The suppression covers the draft's id, so a newly added markup stays hidden as well.
    m_stored = stored;
    // The stored markup, a new one too, stays hidden behind the editor.
    if (!m_editedCell)
        m_canvas->suppressMarkups({m_draft.id});
    emit typingChanged();
}

// commit() runs at most once. If the editor never showed, it cancels instead.
void TextEditingSession::commit()
{
    if (m_hasEnded)
        return;
    // An editor that never showed holds no text of the markup's: nothing to commit.
    if (!m_shown) {
        cancel();
        return;
    }
    // The session is marked ended before the editor goes, so any call made during teardown returns
    // at once.
    m_hasEnded = true;
    const QString text = typedText();
    // The text and the frame are both read before removeEditor(), which discards the editor they
    // come from.
    const std::optional<PageRect> rect = pageRectForCurrentFrame();
    removeEditor();
    CanvasController* canvas = m_canvas;
    // Suppression ends only where begin() or store() set it.
    if (!m_editedCell && (m_existing || m_stored))
        canvas->suppressMarkups({});
    // Text that differs from what store() wrote first undoes that step, then writes the whole
    // edit.
    if (!m_stored || text != m_stored->text) {
        takeBackStored();
        write(text, rect, true);
    } else if (!m_existing && !m_editedCell && canvas->collection().markup(m_draft.id)) {
        // Stored as it stands: the new markup is the selection, as once it is added.
        canvas->select({m_draft.id});
    }
    // Last: this may release the session.
    canvas->endTextSession();
}

void TextEditingSession::escape()
{
    // Text typed where nothing was stored (a new box, callout or note, an empty cell) would
    // be lost for good: Escape keeps it, as a click elsewhere does. Retyping stored text is
    // thrown away, and the stored text stands.
    const QString typed = m_editor ? m_editor->toPlainText().trimmed() : QString();
    // Example: a new box with "Hi" typed commits. A box that opened with "Hi" and now reads
    // "Hello" cancels, and "Hi" stands.
    if (!typed.isEmpty() && m_openedWith.trimmed().isEmpty())
        commit();
    else
        cancel();
}

// m_stored is not taken back here, so what store() wrote stays in the drawing.
void TextEditingSession::cancel()
{
    if (m_hasEnded)
        return;
    m_hasEnded = true;
    removeEditor();
    if (!m_canvas)
        return;
    // The markup is unhidden only if begin() or store() hid it.
    if ((m_existing || m_stored) && m_shown && !m_editedCell)
        m_canvas->suppressMarkups({});
    m_canvas->endTextSession();
}

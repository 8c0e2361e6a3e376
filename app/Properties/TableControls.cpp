/*
 * Builds the properties bar's table controls and keeps them in step with the canvas. The
 * constructor stacks the grid row, the cell row or both, depending on the part, then listens to
 * the canvas's willChange signal. Each button and menu entry forwards to one CanvasController
 * table command, and nothing here edits markup directly. refresh() reads the selected table and
 * the picked range from the canvas every time, so the widgets keep no copy of the table.
 * scheduleRefresh folds a burst of change announcements into one deferred read.
 */
#include "TableControls.h"

#include "BarParts.h"
#include "TextControls.h"

#include "Canvas/CanvasController.h"
#include "Editing/TableEditing.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A text button that reads dimmed while disabled (its colour is set by a style sheet).
void dimWhenDisabled(QToolButton* button)
{
    // Appends to the existing style sheet rather than replacing it, so the look BarParts gave the
    // button is kept and only the disabled text colour is added.
    button->setStyleSheet(
        button->styleSheet() +
        QStringLiteral(" QToolButton:disabled { color: %1; }").arg(UtilityWindowStyle::grey(0.45).name()));
}

// Zero margins let nested rows line up with the bar's edges; spacing is the gap between
// neighbouring widgets.
QHBoxLayout* rowLayout(QWidget* row, int spacing)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

TableControls::TableControls(CanvasController& canvas, const Markup& table, QWidget* parent)
    : TableControls(canvas, table, Part::both, parent)
{
}

TableControls::TableControls(CanvasController& canvas, const Markup& table, Part part, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_tableID(table.id), m_part(part)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Part::grid builds only the grid row, Part::cells only the cell row, and both builds the two.
    // The widgets of a part left out stay null, which is why refresh checks m_part before touching
    // them.
    if (part != Part::cells)
        layout->addWidget(buildGridRow());
    if (part != Part::grid)
        layout->addWidget(buildCellRow());
    // The canvas announces a change before it lands: read it once it has.
    connect(&canvas, &CanvasController::willChange, this, &TableControls::scheduleRefresh);
    // Fills counts, highlights and enabled states right away instead of waiting for the first
    // canvas change.
    refresh();
}

QString TableControls::cellRangeName(const TableCellRange& range)
{
    // The naming lives in TableEditing, so the bar shows the same text as any other caller of
    // rangeName.
    return TableEditing::rangeName(range);
}

QToolButton* TableControls::counterButton(const QString& symbol, const QString& fallback, const QString& help,
                                          void (CanvasController::*command)(), QWidget* parent)
{
    // The command is a pointer to a parameterless CanvasController member. The button calls it on
    // the canvas when clicked.
    QToolButton* button = BarParts::symbolButton(symbol, fallback, help, parent);
    button->setFont(UtilityWindowStyle::font(11, QFont::Medium));
    // A fixed size keeps the minus and plus buttons identical whatever glyph or fallback text they
    // show.
    button->setFixedSize(24, 20);
    // The command may rebuild the bar and with it these controls: the lambda holds the canvas,
    // not the controls.
    connect(button, &QToolButton::clicked, this, [canvas = QPointer<CanvasController>(&m_canvas), command] {
        if (canvas)
            (canvas.data()->*command)();
    });
    return button;
}

QWidget* TableControls::buildGridRow()
{
    auto* grid = new QWidget(this);
    QHBoxLayout* row = rowLayout(grid, 10);
    // Builds one counter: a caption, then minus, count and plus packed 1 pixel apart. The count
    // label uses a monospace font with a 16-pixel minimum width and is centred, so counts of the
    // same digit length take the same width.
    const auto counter = [&](const QString& caption, QToolButton*& minus, QLabel*& count, QToolButton*& plus,
                             const QString& minusHelp, const QString& plusHelp, void (CanvasController::*remove)(),
                             void (CanvasController::*add)()) {
        auto* box = new QHBoxLayout;
        box->setSpacing(1);
        minus = counterButton(QStringLiteral("minus"), QStringLiteral("\u2212"), minusHelp, remove, grid);
        count = BarParts::caption(QString(), grid);
        QFont digits = count->font();
        digits.setFamily(QStringLiteral("monospace"));
        digits.setStyleHint(QFont::Monospace);
        count->setFont(digits);
        count->setMinimumWidth(16);
        count->setAlignment(Qt::AlignCenter);
        plus = counterButton(QStringLiteral("plus"), QStringLiteral("+"), plusHelp, add, grid);
        box->addWidget(BarParts::caption(caption, grid));
        box->addWidget(minus);
        box->addWidget(count);
        box->addWidget(plus);
        row->addLayout(box);
    };
    // Minus removes the picked rows and plus appends at the bottom. Whether minus is enabled is
    // decided in refresh by canRemoveTableRow, not here.
    counter(tr("Rows"), m_rowsMinus, m_rowCount, m_rowsPlus, tr("Delete the picked row"), tr("Add a row at the bottom"),
            &CanvasController::removeTableRows, &CanvasController::appendTableRow);
    counter(tr("Columns"), m_columnsMinus, m_columnCount, m_columnsPlus, tr("Delete the picked column"),
            tr("Add a column on the right"), &CanvasController::removeTableColumns,
            &CanvasController::appendTableColumn);
    row->addWidget(BarParts::divider(grid));
    // With no symbol name, the button shows its fallback text "Header". Clicks go through
    // toggleHeader, which reads the current state from the canvas.
    m_header =
        BarParts::symbolButton(QString(), tr("Header"), tr("First row bold, with a tinted band behind it"), grid);
    m_header->setFont(UtilityWindowStyle::font(10));
    connect(m_header, &QToolButton::clicked, this, &TableControls::toggleHeader);
    row->addWidget(m_header);
    m_sizing = new BarPopUp(tr("Size the rows and columns to their words, or share the space evenly"), grid);
    m_sizing->setLabel(tr("Table sizing"));
    // The sizing entries capture the canvas pointer, not this. Every entry is listed as unselected
    // because these are one-off commands, not states.
    CanvasController* canvas = &m_canvas;
    m_sizing->setItems({
        BarPopUp::Item::choice(tr("Fit rows to text"), false, [canvas] { canvas->fitTableRowsToText(); }),
        BarPopUp::Item::choice(tr("Fit table to text"), false, [canvas] { canvas->fitTableToText(); }),
        BarPopUp::Item::separator(),
        BarPopUp::Item::choice(tr("Even rows"), false, [canvas] { canvas->distributeTableRows(); }),
        BarPopUp::Item::choice(tr("Even columns"), false, [canvas] { canvas->distributeTableColumns(); }),
    });
    // A fixed size policy keeps the pop-up at its natural width; the stretch after it pushes the
    // whole row to the left.
    m_sizing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_sizing);
    row->addStretch(1);
    return grid;
}

QWidget* TableControls::buildCellRow()
{
    auto* cells = new QWidget(this);
    QHBoxLayout* row = rowLayout(cells, 10);
    // Shown only while no cells are picked. refresh swaps it with m_cellControls.
    m_hint = BarParts::caption(hint(), cells);
    row->addWidget(m_hint);

    // Holding every cell widget in one container lets a single setVisible call show or hide them
    // all together.
    m_cellControls = new QWidget(cells);
    QHBoxLayout* controls = rowLayout(m_cellControls, 10);
    m_rangeName = BarParts::caption(QString(), m_cellControls);
    controls->addWidget(m_rangeName);
    // The alignment buttons of the text row, here for the picked cells.
    m_alignment = TextControls::makeAlignmentButtons(
        tr("cell"), [this](MarkupTextAlignment alignment) { m_canvas.setTableCellAlignment(alignment); },
        m_cellControls);
    for (QToolButton* button : std::as_const(m_alignment))
        controls->addWidget(button);
    m_bold = BarParts::symbolButton(QStringLiteral("bold"), QStringLiteral("B"), tr("Bold, for these cells alone"),
                                    m_cellControls);
    // Reads the picked cells' bold state at click time and asks for the opposite. A button
    // highlight left over from before a change is therefore never trusted.
    connect(m_bold, &QToolButton::clicked, this,
            [this] { m_canvas.setTableCellBold(!m_canvas.selectedTableCellIsBold()); });
    controls->addWidget(m_bold);
    controls->addWidget(BarParts::divider(m_cellControls));
    m_merge = BarParts::symbolButton(
        QString(), tr("Merge"), tr("Join the picked cells into one \u2014 shift-click a second cell to pick a block"),
        m_cellControls);
    m_merge->setFont(UtilityWindowStyle::font(10));
    // Merge and split are enabled in refresh only when the canvas says the action is possible.
    // Here they are merely made to look dimmed while disabled.
    dimWhenDisabled(m_merge);
    connect(m_merge, &QToolButton::clicked, this, [this] { m_canvas.mergeTableCells(); });
    controls->addWidget(m_merge);
    m_split = BarParts::symbolButton(QString(), tr("Split"), tr("Break this merged cell back into its parts"),
                                     m_cellControls);
    m_split->setFont(UtilityWindowStyle::font(10));
    dimWhenDisabled(m_split);
    connect(m_split, &QToolButton::clicked, this, [this] { m_canvas.splitTableCell(); });
    controls->addWidget(m_split);
    row->addWidget(m_cellControls);
    row->addStretch(1);
    return cells;
}

QToolButton* TableControls::alignmentButton(MarkupTextAlignment alignment) const
{
    // Matches on the int "alignment" property that makeAlignmentButtons stores. This returns null
    // when the cell part was not built, because the list is then empty.
    for (QToolButton* button : m_alignment) {
        if (button->property("alignment").toInt() == int(alignment))
            return button;
    }
    return nullptr;
}

void TableControls::toggleHeader()
{
    // Read the table afresh: the click asks for the opposite of what it has now.
    const std::optional<Markup> table = m_canvas.selectedTable();
    // With no selected table, this asks for a header. A table with 1 or more resolved header rows
    // gets false, so the header is removed; a table with 0 gets true.
    m_canvas.setTableHeaderRow(!table || table->tableGrid().resolvedHeaderRows() < 1);
}

void TableControls::scheduleRefresh()
{
    // Several willChange signals in one pass of the event loop share a single refresh. The first
    // signal sets the flag and queues a zero-delay timer, and later ones return here. The timer
    // runs after the change has landed, and it is tied to this, so it does not fire once the
    // controls are destroyed.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        refresh();
    });
}

void TableControls::refresh(const Markup&)
{
    // Everything shown is read from the canvas: the picked block lives there.
    refresh();
}

void TableControls::refresh()
{
    const std::optional<Markup> table = m_canvas.selectedTable();
    if (m_part != Part::cells) {
        // With no selected table, the counts come from TableGrid::uniform(3, 3, 1). Both minus
        // buttons are disabled and the header is not highlighted, since each of those also needs a
        // table.
        const TableGrid grid = table ? table->tableGrid() : TableGrid::uniform(3, 3, 1);
        m_rowCount->setText(QString::number(grid.rowCount()));
        m_columnCount->setText(QString::number(grid.columnCount()));
        m_rowsMinus->setEnabled(table && table->canRemoveTableRow());
        m_columnsMinus->setEnabled(table && table->canRemoveTableColumn());
        BarParts::setHighlighted(m_header, table && grid.resolvedHeaderRows() >= 1);
    }
    // The grid-only part has no cell widgets, so it stops here.
    if (m_part == Part::grid)
        return;
    const std::optional<TableCellRange> range = m_canvas.selectedTableRange();
    m_hint->setVisible(!range);
    m_cellControls->setVisible(range.has_value());
    if (!range)
        return;
    m_rangeName->setText(cellRangeName(*range));
    // When the canvas reports no alignment for the picked cells, left is highlighted.
    TextControls::showAlignment(m_alignment, m_canvas.selectedTableCellAlignment().value_or(MarkupTextAlignment::left));
    BarParts::setHighlighted(m_bold, m_canvas.selectedTableCellIsBold());
    m_merge->setEnabled(m_canvas.canMergeTableCells());
    m_split->setEnabled(m_canvas.canSplitTableCell());
}

#include "TableControls.h"

#include "Canvas/CanvasController.h"
#include "Editing/TableEditing.h"
#include "Widgets/BarPopUp.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont captionFont()
{
    QFont font;
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

QColor secondary(const QWidget* widget)
{
    QColor colour = widget->palette().color(QPalette::WindowText);
    colour.setAlphaF(0.55f);
    return colour;
}

QString colourRule(const QColor& colour)
{
    return QStringLiteral("color: rgba(%1, %2, %3, %4);")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// The alignment pictures: four lines set to one side or centred.
QIcon alignmentIcon(MarkupTextAlignment alignment, const QColor& ink)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
    const double widths[] = {22, 14, 22, 16};
    for (int i = 0; i < 4; ++i) {
        const double w = widths[i], y = 7 + i * 6;
        double left = 5;
        if (alignment == MarkupTextAlignment::center)
            left = 16 - w / 2;
        else if (alignment == MarkupTextAlignment::right)
            left = 27 - w;
        painter.drawLine(QPointF(left, y), QPointF(left + w, y));
    }
    return QIcon(pixmap);
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(16);
    return line;
}

QString alignmentName(MarkupTextAlignment alignment)
{
    switch (alignment) {
    case MarkupTextAlignment::left:
        return QStringLiteral("Left");
    case MarkupTextAlignment::center:
        return QStringLiteral("Centre");
    case MarkupTextAlignment::right:
        return QStringLiteral("Right");
    }
    return QString();
}

} // namespace

TableControls::TableControls(CanvasController& canvas, const QUuid& tableID, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_tableID(tableID)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    buildGridRow();
    buildCellRow();
    layout->addWidget(m_gridRow);
    layout->addWidget(m_cellRow);
    // The canvas announces a change before it lands: read it once it has.
    connect(&canvas, &CanvasController::willChange, this, &TableControls::scheduleRefresh);
    refresh();
}

QString TableControls::cellRangeName(const TableCellRange& range)
{
    return TableEditing::rangeName(range);
}

QToolButton* TableControls::textButton(const QString& title, const QString& help)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setText(title);
    button->setFont(captionFont());
    button->setToolTip(help);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* TableControls::counterButton(const QString& symbol, const QString& help,
                                          void (CanvasController::*command)())
{
    QToolButton* button = textButton(symbol, help);
    QFont font = button->font();
    font.setWeight(QFont::Medium);
    font.setPointSizeF(11);
    button->setFont(font);
    button->setFixedSize(24, 20);
    connect(button, &QToolButton::clicked, this, [this, command] { (m_canvas.*command)(); });
    return button;
}

void TableControls::buildGridRow()
{
    m_gridRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_gridRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const auto counter = [&](const QString& caption, QToolButton*& minus, QLabel*& count, QToolButton*& plus,
                             const QString& minusHelp, const QString& plusHelp, void (CanvasController::*remove)(),
                             void (CanvasController::*add)()) {
        auto* box = new QHBoxLayout;
        box->setSpacing(1);
        auto* label = new QLabel(caption);
        label->setObjectName(QStringLiteral("caption"));
        label->setFont(captionFont());
        minus = counterButton(QStringLiteral("\u2212"), minusHelp, remove);
        count = new QLabel;
        QFont digits = captionFont();
        digits.setStyleHint(QFont::Monospace);
        digits.setFamily(QStringLiteral("monospace"));
        count->setFont(digits);
        count->setMinimumWidth(16);
        count->setAlignment(Qt::AlignCenter);
        plus = counterButton(QStringLiteral("+"), plusHelp, add);
        box->addWidget(label);
        box->addWidget(minus);
        box->addWidget(count);
        box->addWidget(plus);
        row->addLayout(box);
    };
    counter(QStringLiteral("Rows"), m_rowsMinus, m_rowCount, m_rowsPlus, QStringLiteral("Delete the picked row"),
            QStringLiteral("Add a row at the bottom"), &CanvasController::removeTableRows,
            &CanvasController::appendTableRow);
    counter(QStringLiteral("Columns"), m_columnsMinus, m_columnCount, m_columnsPlus,
            QStringLiteral("Delete the picked column"), QStringLiteral("Add a column on the right"),
            &CanvasController::removeTableColumns, &CanvasController::appendTableColumn);
    row->addWidget(divider());
    m_header = textButton(QStringLiteral("Header"), QStringLiteral("First row bold, with a tinted band behind it"));
    connect(m_header, &QToolButton::clicked, this, &TableControls::toggleHeader);
    row->addWidget(m_header);
    m_sizing = new BarPopUp(QStringLiteral("Size the rows and columns to their words, or share the space evenly"));
    m_sizing->setLabel(QStringLiteral("Table sizing"));
    CanvasController* canvas = &m_canvas;
    m_sizing->setItems({
        BarPopUp::Item::choice(QStringLiteral("Fit rows to text"), false, [canvas] { canvas->fitTableRowsToText(); }),
        BarPopUp::Item::choice(QStringLiteral("Fit table to text"), false, [canvas] { canvas->fitTableToText(); }),
        BarPopUp::Item::separator(),
        BarPopUp::Item::choice(QStringLiteral("Even rows"), false, [canvas] { canvas->distributeTableRows(); }),
        BarPopUp::Item::choice(QStringLiteral("Even columns"), false, [canvas] { canvas->distributeTableColumns(); }),
    });
    m_sizing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_sizing);
    row->addStretch(1);
}

void TableControls::buildCellRow()
{
    m_cellRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_cellRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_hint = new QLabel(hint());
    m_hint->setFont(captionFont());
    row->addWidget(m_hint);

    m_cellControls = new QWidget;
    auto* controls = new QHBoxLayout(m_cellControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    m_rangeName = new QLabel;
    m_rangeName->setFont(captionFont());
    controls->addWidget(m_rangeName);
    // The alignment buttons of the typography row, here for the picked cells.
    auto* alignments = new QHBoxLayout;
    alignments->setSpacing(2);
    for (const MarkupTextAlignment alignment :
         {MarkupTextAlignment::left, MarkupTextAlignment::center, MarkupTextAlignment::right}) {
        QToolButton* button = textButton(QString(), alignmentName(alignment) + QStringLiteral(" \u2014 this cell"));
        button->setIconSize(QSize(16, 16));
        connect(button, &QToolButton::clicked, this, [this, alignment] { m_canvas.setTableCellAlignment(alignment); });
        (alignment == MarkupTextAlignment::left     ? m_alignLeft
         : alignment == MarkupTextAlignment::center ? m_alignCenter
                                                    : m_alignRight) = button;
        alignments->addWidget(button);
    }
    controls->addLayout(alignments);
    m_bold = textButton(QStringLiteral("B"), QStringLiteral("Bold, for these cells alone"));
    QFont bold = m_bold->font();
    bold.setBold(true);
    m_bold->setFont(bold);
    connect(m_bold, &QToolButton::clicked, this,
            [this] { m_canvas.setTableCellBold(!m_canvas.selectedTableCellIsBold()); });
    controls->addWidget(m_bold);
    controls->addWidget(divider());
    m_merge =
        textButton(QStringLiteral("Merge"),
                   QStringLiteral("Join the picked cells into one \u2014 shift-click a second cell to pick a block"));
    connect(m_merge, &QToolButton::clicked, this, [this] { m_canvas.mergeTableCells(); });
    controls->addWidget(m_merge);
    m_split = textButton(QStringLiteral("Split"), QStringLiteral("Break this merged cell back into its parts"));
    connect(m_split, &QToolButton::clicked, this, [this] { m_canvas.splitTableCell(); });
    controls->addWidget(m_split);
    row->addWidget(m_cellControls);
    row->addStretch(1);
}

QToolButton* TableControls::alignmentButton(MarkupTextAlignment alignment) const
{
    switch (alignment) {
    case MarkupTextAlignment::left:
        return m_alignLeft;
    case MarkupTextAlignment::center:
        return m_alignCenter;
    case MarkupTextAlignment::right:
        return m_alignRight;
    }
    return nullptr;
}

void TableControls::toggleHeader()
{
    // Read the table afresh: the click asks for the opposite of what it has now.
    const std::optional<Markup> table = m_canvas.selectedTable();
    m_canvas.setTableHeaderRow(!table || table->tableGrid().resolvedHeaderRows() < 1);
}

void TableControls::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        refresh();
    });
}

void TableControls::refresh()
{
    // Colours follow the palette of whatever row hosts the controls now.
    const QColor primary = palette().color(QPalette::WindowText);
    for (QLabel* caption : m_gridRow->findChildren<QLabel*>(QStringLiteral("caption")))
        caption->setStyleSheet(colourRule(secondary(caption)));
    m_hint->setStyleSheet(colourRule(secondary(m_hint)));
    m_rangeName->setStyleSheet(colourRule(secondary(m_rangeName)));
    const std::optional<Markup> table = m_canvas.selectedTable();
    const TableGrid grid = table ? table->tableGrid() : TableGrid::uniform(3, 3, 1);
    m_rowCount->setText(QString::number(grid.rowCount()));
    m_columnCount->setText(QString::number(grid.columnCount()));
    m_rowsMinus->setEnabled(table && table->canRemoveTableRow());
    m_columnsMinus->setEnabled(table && table->canRemoveTableColumn());
    const bool hasHeader = table && grid.resolvedHeaderRows() >= 1;
    m_header->setStyleSheet(colourRule(hasHeader ? accent() : primary));

    const std::optional<TableCellRange> range = m_canvas.selectedTableRange();
    m_hint->setVisible(!range);
    m_cellControls->setVisible(range.has_value());
    if (!range)
        return;
    m_rangeName->setText(cellRangeName(*range));
    const MarkupTextAlignment current = m_canvas.selectedTableCellAlignment().value_or(MarkupTextAlignment::left);
    for (const MarkupTextAlignment alignment :
         {MarkupTextAlignment::left, MarkupTextAlignment::center, MarkupTextAlignment::right}) {
        QToolButton* button = alignmentButton(alignment);
        const bool chosen = alignment == current;
        button->setIcon(alignmentIcon(alignment, chosen ? accent() : primary));
        button->setProperty("highlighted", chosen);
    }
    const bool bold = m_canvas.selectedTableCellIsBold();
    m_bold->setStyleSheet(colourRule(bold ? accent() : primary));
    m_bold->setProperty("highlighted", bold);
    m_merge->setEnabled(m_canvas.canMergeTableCells());
    m_split->setEnabled(m_canvas.canSplitTableCell());
}

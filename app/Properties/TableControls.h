#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupTextAlignment.h"
#include "MarkupModel/TableCellRange.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class BarPopUp;
class CanvasController;
class QLabel;
class QToolButton;

// The properties bar's controls of a selected table. The grid part changes the table as a
// whole: the rows and columns counters, the header switch and the sizing pop-up; the bar's
// detail row holds it. The cell part acts on the cells picked on the canvas: the name of
// the picked block, the three alignment buttons, bold, merge and split, or a hint when
// nothing is picked; it has a row of its own. Neither edits the markup itself: every
// control calls one table command of the canvas, which records its own undo step. The
// controls keep no state; refresh() shows the canvas as it is now, and they refresh
// themselves after every change the canvas publishes.
class TableControls : public QWidget
{
    Q_OBJECT

public:
    enum class Part { grid, cells, both };

    // Both parts, one above the other.
    TableControls(CanvasController& canvas, const Markup& table, QWidget* parent = nullptr);
    TableControls(CanvasController& canvas, const Markup& table, Part part, QWidget* parent = nullptr);

    static bool appliesTo(const Markup& markup) { return markup.kind == MarkupKind::table; }
    void refresh(const Markup& table);
    void refresh();

    Part part() const { return m_part; }
    // The table the controls were made for.
    const QUuid& tableID() const { return m_tableID; }

    // "Cell B2" for one cell, "Cells A2:C4" for a block, top-left first.
    static QString cellRangeName(const TableCellRange& range);
    static QString hint() { return QStringLiteral("Click a cell to pick it \u2014 double-click to type"); }

    // The controls, for the bar and for tests; null when the part was not built.
    QToolButton* rowsMinus() const { return m_rowsMinus; }
    QToolButton* rowsPlus() const { return m_rowsPlus; }
    QToolButton* columnsMinus() const { return m_columnsMinus; }
    QToolButton* columnsPlus() const { return m_columnsPlus; }
    QLabel* rowCount() const { return m_rowCount; }
    QLabel* columnCount() const { return m_columnCount; }
    QToolButton* headerButton() const { return m_header; }
    BarPopUp* sizingPopUp() const { return m_sizing; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* rangeLabel() const { return m_rangeName; }
    QToolButton* alignmentButton(MarkupTextAlignment alignment) const;
    QToolButton* boldButton() const { return m_bold; }
    QToolButton* mergeButton() const { return m_merge; }
    QToolButton* splitButton() const { return m_split; }

private:
    QWidget* buildGridRow();
    QWidget* buildCellRow();
    QToolButton* counterButton(const QString& symbol, const QString& fallback, const QString& help,
                               void (CanvasController::*command)(), QWidget* parent);
    void toggleHeader();
    void scheduleRefresh();

    CanvasController& m_canvas;
    QUuid m_tableID;
    Part m_part;
    bool m_refreshScheduled = false;
    QToolButton* m_rowsMinus = nullptr;
    QToolButton* m_rowsPlus = nullptr;
    QToolButton* m_columnsMinus = nullptr;
    QToolButton* m_columnsPlus = nullptr;
    QLabel* m_rowCount = nullptr;
    QLabel* m_columnCount = nullptr;
    QToolButton* m_header = nullptr;
    BarPopUp* m_sizing = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_cellControls = nullptr;
    QLabel* m_rangeName = nullptr;
    QList<QToolButton*> m_alignment;
    QToolButton* m_bold = nullptr;
    QToolButton* m_merge = nullptr;
    QToolButton* m_split = nullptr;
};

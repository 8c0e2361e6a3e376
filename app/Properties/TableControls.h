#pragma once

#include "MarkupModel/MarkupTextAlignment.h"
#include "MarkupModel/TableCellRange.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class BarPopUp;
class CanvasController;
class QLabel;
class QToolButton;

// The properties bar's controls of a selected table, in two rows the bar places apart.
// The grid row changes the table as a whole: the rows and columns counters, the header
// switch and the sizing pop-up. The cell row acts on the cells picked on the canvas: the
// name of the picked block, the three alignment buttons, bold, merge and split, or a hint
// when nothing is picked. Neither row edits the markup itself: every control calls one
// table command of the canvas, which records its own undo step. The controls keep no
// state; refresh() brings them in line with the canvas, and they refresh themselves after
// every change the canvas publishes.
class TableControls : public QWidget
{
    Q_OBJECT

public:
    TableControls(CanvasController& canvas, const QUuid& tableID, QWidget* parent = nullptr);

    // The rows, laid out in this widget one above the other until a bar takes them.
    QWidget* gridRow() const { return m_gridRow; }
    QWidget* cellRow() const { return m_cellRow; }
    // The table the controls were made for.
    const QUuid& tableID() const { return m_tableID; }

    void refresh();

    // "Cell B2" for one cell, "Cells A2:C4" for a block, top-left first.
    static QString cellRangeName(const TableCellRange& range);
    static QString hint() { return QStringLiteral("Click a cell to pick it \u2014 double-click to type"); }
    static QColor accent() { return QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1); }

    // The controls, for the bar and for tests.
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
    // Left, centre, right.
    QToolButton* alignmentButton(MarkupTextAlignment alignment) const;
    QToolButton* boldButton() const { return m_bold; }
    QToolButton* mergeButton() const { return m_merge; }
    QToolButton* splitButton() const { return m_split; }

private:
    void buildGridRow();
    void buildCellRow();
    QToolButton* counterButton(const QString& symbol, const QString& help, void (CanvasController::*command)());
    QToolButton* textButton(const QString& title, const QString& help);
    void toggleHeader();
    void scheduleRefresh();

    CanvasController& m_canvas;
    QUuid m_tableID;
    bool m_refreshScheduled = false;
    QWidget* m_gridRow = nullptr;
    QWidget* m_cellRow = nullptr;
    QWidget* m_cellControls = nullptr;
    QToolButton* m_rowsMinus = nullptr;
    QToolButton* m_rowsPlus = nullptr;
    QToolButton* m_columnsMinus = nullptr;
    QToolButton* m_columnsPlus = nullptr;
    QLabel* m_rowCount = nullptr;
    QLabel* m_columnCount = nullptr;
    QToolButton* m_header = nullptr;
    BarPopUp* m_sizing = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_rangeName = nullptr;
    QToolButton* m_alignLeft = nullptr;
    QToolButton* m_alignCenter = nullptr;
    QToolButton* m_alignRight = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_merge = nullptr;
    QToolButton* m_split = nullptr;
};

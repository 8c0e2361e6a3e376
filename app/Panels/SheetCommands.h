#pragma once

#include "Widgets/PullDownMenu.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class CanvasController;
struct SheetSize;

// The sheet commands of a pane's drawing as the sheet sidebar offers them: the sheet menu of
// one sheet, the add-sheets menu of a position, the action bar's texts and enabling, and
// the commands of their own (rotating, adding a blank sheet). Targets are ascending page
// indices. Every change of the drawing is one named undo step after the pane has put away
// what holds a page index. Main thread only.
class SheetCommands
{
public:
    explicit SheetCommands(CanvasController* canvas) : m_canvas(canvas) {}

    // Begins renaming a sheet in the sidebar (set by the sidebar).
    std::function<void(int pageIndex)> beginRename;

    // Opens the watermark bar: with the range text for those sheets, or for the sheet on
    // screen when the text is empty. Set by the application.
    static std::function<void(CanvasController& canvas, const QString& rangeText)>& beginWatermark();
    // Whether printing can be asked for yet.
    static bool printIsAvailable();

    // "sheet" below 2, else "3 sheets".
    static QString targetWord(qsizetype count);

    // The sheet menu of page index i acting on targets.
    QList<PullDownMenu::Item> menuItems(int pageIndex, const QList<int>& targets) const;
    // What adds sheets at destination (0 to the sheet count).
    QList<PullDownMenu::Item> addSubmenu(int destination) const;

    // One control of the action bar as it stands.
    struct BarCommand
    {
        QString symbolName;
        QString help;
        bool enabled = false;
        std::function<void()> action;
    };
    enum class Bar { extract, rotateClockwise, rotateAnticlockwise, add, watermark, print, rename, remove };
    // With nothing selected the targets are the sheet on screen ("the sheet on screen").
    BarCommand barCommand(Bar which, const QList<int>& targets, bool fromSelection) const;

    void rotate(const QList<int>& targets, int quarterTurnsClockwise) const;
    void addBlank(const SheetSize& size, int destination) const;
    void watermark(const QList<int>& targets, bool explicitRange) const;
    void print(const QList<int>& targets) const;

private:
    int sheetCount() const;

    QPointer<CanvasController> m_canvas;
};

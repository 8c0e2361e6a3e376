/*
 * Builds the sheet commands the sidebar offers, namely the per-sheet pull-down menu, its add
 * submenu and the bar's buttons, each as a title or help text, symbol, enabled state and action
 * closure, and carries out rotation, blank insertion, watermarking and printing. Closures capture
 * a QPointer to the canvas or a copy of this object rather than this, and the canvas-capturing
 * ones check the pointer before acting. Watermarking and printing go through hooks held outside
 * this object, the static in beginWatermark and CanvasController::printEntry, and their entries
 * are disabled while the hooks are empty. Changes to the pages are preceded by
 * prepareForPageChanges on the canvas.
 */
#include "SheetCommands.h"

#include "SheetOperations.h"

#include "Canvas/CanvasController.h"
#include "Editing/SheetClipboard.h"
#include "Export/PageRangeParser.h"
#include "Measurement/SheetSize.h"
#include "Persistence/MarkupCollection.h"
#include "SheetView/DrawingView.h"

#include <QObject>

#include <cmath>

std::function<void(CanvasController&, const QString&)>& SheetCommands::beginWatermark()
{
    // A function-local static: one hook shared by every SheetCommands, empty until something
    // assigns it through the returned reference.
    static std::function<void(CanvasController&, const QString&)> hook;
    return hook;
}

bool SheetCommands::printIsAvailable()
{
    // Printing reaches the drawing through the hook the application sets; without it (a pane
    // outside the application) its entries show, disabled.
    return bool(CanvasController::printEntry);
}

QString SheetCommands::targetWord(qsizetype count)
{
    // Counts of 0 or 1 read "sheet"; 2 or more read, for example, "3 sheets".
    return count < 2 ? QObject::tr("sheet") : QObject::tr("%1 sheets").arg(count);
}

int SheetCommands::sheetCount() const
{
    // Zero without a canvas, which makes the remove checks (targets.size() < sheetCount()) fail,
    // so removal is not offered.
    return m_canvas ? m_canvas->collection().document().pageCount() : 0;
}

QList<PullDownMenu::Item> SheetCommands::menuItems(int pageIndex, const QList<int>& targets) const
{
    using Item = PullDownMenu::Item;
    // pageIndex is the sheet the menu belongs to and anchors add, paste and rename; targets are
    // the sheets the other commands act on.
    const QString word = targetWord(targets.size());
    const auto item = [](const QString& title, const QString& symbol, std::function<void()> action) {
        Item entry;
        entry.title = title;
        entry.symbolName = symbol;
        entry.action = std::move(action);
        return entry;
    };
    const QPointer<CanvasController> canvas = m_canvas;
    // Closures capture this copy and the QPointer, not this, so they do not depend on this object
    // outliving the menu.
    const SheetCommands self = *this;
    QList<Item> items;
    items.append(item(QObject::tr("Extract %1…").arg(word), QStringLiteral("rectangle.portrait.and.arrow.right"),
                      [canvas, targets] {
                          if (canvas)
                              SheetOperations::beginExtract(*canvas, targets);
                      }));
    items.append(item(QObject::tr("Rotate %1 90° clockwise").arg(word), QStringLiteral("rotate.right"),
                      [self, targets] { self.rotate(targets, +1); }));
    items.append(item(QObject::tr("Rotate %1 90° anticlockwise").arg(word), QStringLiteral("rotate.left"),
                      [self, targets] { self.rotate(targets, -1); }));
    Item watermarkItem = item(QObject::tr("Watermark %1…").arg(word), QStringLiteral("seal"),
                              [self, targets] { self.watermark(targets, true); });
    watermarkItem.enabled = bool(beginWatermark());
    items.append(watermarkItem);
    Item printItem =
        item(QObject::tr("Print %1…").arg(word), QStringLiteral("printer"), [self, targets] { self.print(targets); });
    printItem.enabled = printIsAvailable();
    items.append(printItem);
    items.append(Item::separator());
    // The add entries have no action, only a submenu. For sheet index 2, "before" inserts at 2 and
    // "after" at 3.
    Item before = item(QObject::tr("Add sheets before"), QStringLiteral("plus.rectangle.on.rectangle"), {});
    before.submenu = addSubmenu(pageIndex);
    items.append(before);
    Item after = item(QObject::tr("Add sheets after"), QStringLiteral("plus.rectangle.on.rectangle"), {});
    after.submenu = addSubmenu(pageIndex + 1);
    items.append(after);
    items.append(Item::separator());
    items.append(item(QObject::tr("Copy %1").arg(word), QStringLiteral("doc.on.doc"), [canvas, targets] {
        if (canvas)
            SheetOperations::copy(*canvas, targets);
    }));
    const SheetClipboard& clipboard = SheetClipboard::shared();
    // Paste appears only when the shared clipboard has content, and its wording counts the
    // clipboard's sheets, not the targets.
    if (clipboard.hasContent()) {
        const QString copied = targetWord(clipboard.count());
        for (const int destination : {pageIndex, pageIndex + 1}) {
            const QString title = destination == pageIndex ? QObject::tr("Paste %1 before").arg(copied)
                                                           : QObject::tr("Paste %1 after").arg(copied);
            items.append(item(title, QStringLiteral("doc.on.clipboard"), [canvas, destination] {
                if (canvas)
                    SheetOperations::paste(*canvas, destination);
            }));
        }
    }
    items.append(Item::separator());
    // Rename is offered for a single target (or none) and renames pageIndex through the
    // beginRename hook, if set.
    if (targets.size() < 2) {
        items.append(item(QObject::tr("Rename sheet"), QStringLiteral("pencil"), [self, pageIndex] {
            if (self.beginRename)
                self.beginRename(pageIndex);
        }));
    }
    // Remove is offered only while at least one sheet would remain: with 4 sheets and 4 targets it
    // is left out.
    if (targets.size() < sheetCount()) {
        items.append(item(QObject::tr("Remove %1…").arg(word), QStringLiteral("trash"), [canvas, targets] {
            if (canvas)
                SheetOperations::confirmRemove(*canvas, targets);
        }));
    }
    return items;
}

QList<PullDownMenu::Item> SheetCommands::addSubmenu(int destination) const
{
    using Item = PullDownMenu::Item;
    // The order is: the file entry, one entry per open source (listed only with a canvas), a
    // separator, then the blank templates.
    QList<Item> items;
    const QPointer<CanvasController> canvas = m_canvas;
    Item file;
    file.title = QObject::tr("Sheets from PDF file…");
    file.action = [canvas, destination] {
        if (canvas)
            SheetOperations::beginAddFromFile(*canvas, destination);
    };
    items.append(file);
    if (canvas) {
        for (const SheetOperations::Source& source : SheetOperations::openSources(*canvas)) {
            Item open;
            open.title = QObject::tr("Sheets from %1…").arg(source.name);
            open.action = [canvas, source, destination] {
                if (canvas)
                    SheetOperations::beginAddFromOpen(*canvas, source, destination);
            };
            items.append(open);
        }
    }
    items.append(Item::separator());
    const SheetCommands self = *this;
    for (const SheetSize& size : SheetSize::blankTemplates()) {
        Item blank;
        // Edges rounded to whole millimetres, long edge first.
        blank.title = QObject::tr("Blank %1 — %2 × %3")
                          .arg(size.name)
                          .arg(qRound64(size.longEdgeMM))
                          .arg(qRound64(size.shortEdgeMM));
        blank.action = [self, size, destination] { self.addBlank(size, destination); };
        items.append(blank);
    }
    return items;
}

SheetCommands::BarCommand SheetCommands::barCommand(Bar which, const QList<int>& targets, bool fromSelection) const
{
    // fromSelection only changes the wording here; otherwise targets stand for the sheet on
    // screen.
    const QString word = fromSelection ? targetWord(targets.size()) : QObject::tr("the sheet on screen");
    const bool any = !targets.isEmpty();
    const SheetCommands self = *this;
    const QPointer<CanvasController> canvas = m_canvas;
    BarCommand command;
    // The baseline needs at least one target; watermark and print also need their hooks, rename
    // needs exactly one target, and remove must leave a sheet.
    command.enabled = any;
    switch (which) {
    case Bar::extract:
        command.symbolName = QStringLiteral("rectangle.portrait.and.arrow.right");
        command.help = QObject::tr("Extract %1 to a new file…").arg(word);
        command.action = [canvas, targets] {
            if (canvas)
                SheetOperations::beginExtract(*canvas, targets);
        };
        break;
    case Bar::rotateClockwise:
        command.symbolName = QStringLiteral("rotate.right");
        command.help = QObject::tr("Rotate %1 90° clockwise").arg(word);
        command.action = [self, targets] { self.rotate(targets, +1); };
        break;
    case Bar::rotateAnticlockwise:
        command.symbolName = QStringLiteral("rotate.left");
        command.help = QObject::tr("Rotate %1 90° anticlockwise").arg(word);
        command.action = [self, targets] { self.rotate(targets, -1); };
        break;
    case Bar::add:
        command.symbolName = QStringLiteral("plus.rectangle.on.rectangle");
        // Add gets only a symbol and help text, no action.
        command.help = QObject::tr("Add sheets after %1 — from a PDF, or a blank template").arg(word);
        break;
    case Bar::watermark:
        command.symbolName = QStringLiteral("seal");
        command.help = QObject::tr("Watermark %1…").arg(word);
        command.enabled = any && bool(beginWatermark());
        // fromSelection becomes explicitRange, so the on-screen case sends an empty range string.
        command.action = [self, targets, fromSelection] { self.watermark(targets, fromSelection); };
        break;
    case Bar::print:
        command.symbolName = QStringLiteral("printer");
        command.help = QObject::tr("Print %1…").arg(word);
        command.enabled = any && printIsAvailable();
        command.action = [self, targets] { self.print(targets); };
        break;
    case Bar::rename:
        command.symbolName = QStringLiteral("pencil");
        command.help = QObject::tr("Rename %1 — or double-click its name").arg(word);
        command.enabled = targets.size() == 1;
        command.action = [self, targets] {
            if (self.beginRename && targets.size() == 1)
                self.beginRename(targets.first());
        };
        break;
    case Bar::remove:
        command.symbolName = QStringLiteral("trash");
        command.help = QObject::tr("Remove %1 from the set").arg(word);
        command.enabled = any && targets.size() < sheetCount();
        command.action = [canvas, targets] {
            if (canvas)
                SheetOperations::confirmRemove(*canvas, targets);
        };
        break;
    }
    return command;
}

void SheetCommands::rotate(const QList<int>& targets, int quarterTurnsClockwise) const
{
    if (!m_canvas || targets.isEmpty())
        return;
    // Runs before the collection changes; the last argument names the change, singular for one
    // sheet.
    m_canvas->prepareForPageChanges();
    m_canvas->collection().rotatePages(targets, quarterTurnsClockwise,
                                       targets.size() < 2 ? QObject::tr("Rotate sheet") : QObject::tr("Rotate sheets"));
}

void SheetCommands::addBlank(const SheetSize& size, int destination) const
{
    if (!m_canvas)
        return;
    // Landscape: the long edge across. std::round takes halves away from zero.
    const QSizeF points(std::round(size.longEdgeMM * 72 / 25.4), std::round(size.shortEdgeMM * 72 / 25.4));
    m_canvas->prepareForPageChanges();
    const int before = sheetCount();
    m_canvas->collection().insertBlankPage(points, destination, QObject::tr("Add blank sheet"));
    // If the insert added no sheet, the view is left where it is.
    if (sheetCount() == before)
        return;
    if (DrawingView* view = m_canvas->pdfView())
        view->goToSheet(destination);
}

void SheetCommands::watermark(const QList<int>& targets, bool explicitRange) const
{
    // Nothing happens without a canvas, targets or hook.
    if (!m_canvas || targets.isEmpty() || !beginWatermark())
        return;
    // With explicitRange the hook gets a range string built from targets; otherwise it gets an
    // empty string.
    beginWatermark()(*m_canvas, explicitRange ? PageRangeParser::rangeString(targets) : QString());
}

void SheetCommands::print(const QList<int>& targets) const
{
    // Needs a canvas, at least one target and the print hook; the target list is handed to
    // beginPrint as is.
    if (m_canvas && !targets.isEmpty() && printIsAvailable())
        m_canvas->beginPrint(targets);
}

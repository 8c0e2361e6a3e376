/*
 * Serves as the canvas's side of the sheet view. It forwards painting, keys, focus, pan cursors
 * and change notices to the CanvasController, and gathers sheet highlights from the running
 * sessions. It also decides which menu commands are enabled and runs them. A command is looked up
 * first in the static feature table, then by its fixed name, with the four stacking names mapped
 * through a private table. validateCommand serves both the menu's enabled state and, for most
 * commands, a second check inside performCommand; while a text session is open most drawing
 * commands are off.
 */
#include "CanvasSheetClient.h"

#include "CanvasController.h"
#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Persistence/UndoManager.h"

#include <QAction>
#include <QHash>

namespace {

// Maps the four stacking command names to collection changes. Any other name gives nothing, so
// callers also use this as a test.
std::optional<MarkupCollection::StackingChange> stackingChange(const QByteArray& command)
{
    using Change = MarkupCollection::StackingChange;
    static const QHash<QByteArray, Change> changes = {
        {"bringMarkupsToFront", Change::toFront},
        {"bringMarkupsForward", Change::forward},
        {"sendMarkupsBackward", Change::backward},
        {"sendMarkupsToBack", Change::toBack},
    };
    const auto found = changes.constFind(command);
    if (found == changes.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

CanvasSheetClient::CanvasSheetClient(CanvasController* canvas) : SheetViewClient(canvas), m_canvas(canvas)
{
}

CanvasSheetClient* CanvasSheetClient::of(CanvasController* canvas)
{
    // Looks only among the controller's direct children, so repeated calls for the same controller
    // return the client made on the first call.
    if (auto* client = canvas->findChild<CanvasSheetClient*>(QString(), Qt::FindDirectChildrenOnly))
        return client;
    return new CanvasSheetClient(canvas);
}

// --- Painting and input ----------------------------------------------------------------------

void CanvasSheetClient::startMarkupTiles()
{
    m_canvas->startMarkupTiles();
}

bool CanvasSheetClient::finishMarkupTiles(const QRegion& region)
{
    return m_canvas->finishMarkupTiles(region);
}

void CanvasSheetClient::drawSheetAnnotations(int pageIndex, QPainter& painter, const QRectF& viewRect)
{
    m_canvas->drawSheetAnnotations(pageIndex, painter, viewRect);
}

QList<SheetHighlight> CanvasSheetClient::sheetHighlights(int pageIndex) const
{
    QList<SheetHighlight> highlights;
    for (const PaneSession* session : m_canvas->sessions())
        highlights.append(session->sheetHighlights(pageIndex));
    return highlights;
}

bool CanvasSheetClient::handleKey(const QKeyEvent* event)
{
    return m_canvas->handleKey(event);
}

void CanvasSheetClient::claimFocus()
{
    if (m_canvas->onFocusClaim)
        m_canvas->onFocusClaim();
}

void CanvasSheetClient::showPanCursor(Qt::CursorShape shape)
{
    // The overlay covers the sheet view, so its cursor is the one seen.
    if (MarkupOverlayView* overlay = m_canvas->overlay()) {
        // An arrow cursor hands control back to the overlay's own cursor logic instead of setting
        // an arrow outright.
        if (shape == Qt::ArrowCursor)
            overlay->refreshCursor();
        else
            overlay->setCursor(shape);
    }
}

void CanvasSheetClient::viewWillChange()
{
    m_canvas->notifyWillChange();
}

// --- Menu commands -------------------------------------------------------------------------------

QHash<QByteArray, CanvasSheetClient::FeatureCommand>& CanvasSheetClient::featureCommands()
{
    // A function-local static, created on first call, so every client shares one table.
    static QHash<QByteArray, FeatureCommand> commands;
    return commands;
}

bool CanvasSheetClient::validateCommand(const QByteArray& command, QAction* item) const
{
    const CanvasController* canvas = m_canvas;
    const bool noTextSession = !canvas->textSession();
    // Commands the DrawingView does not build are disabled before any other rule is checked.
    if (!DrawingView::isBuilt(command))
        return false;
    if (const auto feature = featureCommands().constFind(command); feature != featureCommands().constEnd())
        return feature->validate && feature->validate(*m_canvas, item);
    if (command == "selectAll")
        return noTextSession;
    if (command == "createSimilarMarkup")
        return noTextSession && canvas->canCreateSimilarToSelection();
    if (command == "groupMarkups")
        return noTextSession && canvas->canGroupSelection();
    if (command == "ungroupMarkups")
        return noTextSession && canvas->canUngroupSelection();
    if (command == "copyMarkupsAsInstance")
        return noTextSession && CanvasController::instrumentEntry().canBegin &&
               CanvasController::instrumentEntry().canBegin(*canvas, CanvasController::MoveCopyMode::copyInstance);
    if (const std::optional<MarkupCollection::StackingChange> change = stackingChange(command))
        return noTextSession && canvas->canRestackSelection(*change);
    // The text editor keeps its own undo while it is open.
    if (command == "undo" || command == "redo") {
        const bool isUndo = command == "undo";
        // The drawing the pane shows, also when a second pane shows another open drawing.
        UndoManager* undo = canvas->collection().undoManager();
        // A missing undo manager disables both undo and redo.
        const bool can = noTextSession && undo && (isUndo ? undo->canUndo() : undo->canRedo());
        // The menu names the step it would take back or do again.
        if (item) {
            const QString verb = isUndo ? DrawingView::tr("Undo") : DrawingView::tr("Redo");
            const QString name = can ? (isUndo ? undo->undoActionName() : undo->redoActionName()) : QString();
            // For example, "Undo" with the step "Rotate markup" reads "Undo Rotate markup". When
            // nothing can be undone the item shows just "Undo".
            item->setText(name.isEmpty() ? verb : verb + QLatin1Char(' ') + name);
        }
        return can;
    }
    // Commands not listed here, such as cut, copy, paste and print, stay enabled. performCommand
    // checks the text session for these itself.
    return true;
}

void CanvasSheetClient::performCommand(const QByteArray& command)
{
    CanvasController* canvas = m_canvas;
    // Cut, copy, paste, select all and duplicate belong to the text editor while it is open.
    const bool noTextSession = !canvas->textSession();
    // A feature command runs only when it has a perform function and its validation passes.
    if (const auto feature = featureCommands().constFind(command); feature != featureCommands().constEnd()) {
        if (feature->perform && validateCommand(command, nullptr))
            feature->perform(*canvas);
    } else if (command == "cut") {
        if (noTextSession)
            canvas->cutSelection();
    } else if (command == "copy") {
        if (noTextSession)
            canvas->copySelection();
    } else if (command == "paste") {
        if (noTextSession)
            canvas->pasteFromClipboards();
    } else if (command == "selectAll") {
        if (noTextSession)
            canvas->selectAllOnCurrentSheet();
    } else if (command == "duplicateMarkups") {
        if (noTextSession)
            canvas->duplicateSelection();
    } else if (command == "printDocument") {
        // Printing runs without any check, even while a text session is open.
        canvas->beginPrint({});
    } else if (!validateCommand(command, nullptr)) {
        // The rest are checked again: a key may send a command whose item is disabled.
        return;
    } else if (command == "groupMarkups") {
        canvas->groupSelectedMarkups();
    } else if (command == "ungroupMarkups") {
        canvas->ungroupSelectedMarkups();
    } else if (command == "createSimilarMarkup") {
        canvas->createSimilarToSelection();
    } else if (command == "copyMarkupsAsInstance") {
        if (CanvasController::instrumentEntry().begin)
            CanvasController::instrumentEntry().begin(*canvas, CanvasController::MoveCopyMode::copyInstance);
    } else if (const std::optional<MarkupCollection::StackingChange> change = stackingChange(command)) {
        canvas->restackSelection(*change);
    } else if (command == "undo") {
        // Reached only after validateCommand has returned true, which needs an undo manager that
        // can undo; redo below is guarded the same way.
        canvas->collection().undoManager()->undo();
    } else if (command == "redo") {
        canvas->collection().undoManager()->redo();
    }
}

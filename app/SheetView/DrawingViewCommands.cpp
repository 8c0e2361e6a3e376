// The drawing view's menu commands: each goes to the pane's canvas (or is carried out
// here), and each is enabled by the rules below, checked when a menu opens and again when
// the command is performed.
#include "DrawingView.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"
#include "Output/WatermarkSession.h"
#include "Overlay/OverlaySession.h"
#include "Panels/SearchSession.h"

#include "Persistence/UndoManager.h"

#include <QAction>
#include <QSet>

namespace {

// Whether the drawing has anything that gives a spreadsheet row: a measurement other than
// a legend, a callout or a cloud with a note.
bool hasCSVRows(const QList<Markup>& markups)
{
    for (const Markup& markup : markups) {
        if (markup.measurement && markup.measurement->type != MeasurementType::legend)
            return true;
        if (markup.kind == MarkupKind::callout || (markup.kind == MarkupKind::cloud && markup.cloudHasNote()))
            return true;
    }
    return false;
}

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

bool DrawingView::isBuilt(const QByteArray& command)
{
    // Flattened export, the spreadsheet export and printing are not built yet: their items
    // show disabled rather than doing nothing.
    static const QSet<QByteArray> notBuiltYet = {"exportPDF", "exportCSV", "printDocument"};
    return !notBuiltYet.contains(command);
}

bool DrawingView::validateCommand(const QByteArray& command, QAction* item) const
{
    const CanvasController* canvas = m_canvas;
    const bool noTextSession = canvas && !canvas->textSession();
    if (!isBuilt(command))
        return false;
    if (command == "selectAll")
        return noTextSession;
    if (command == "exportOverlayPDF")
        return canvas && canvas->session<OverlaySession>() && !canvas->session<OverlaySession>()->layers.isEmpty();
    if (command == "exportCSV")
        return canvas && hasCSVRows(canvas->collection().all());
    if (command == "toggleOverlay") {
        if (item) {
            item->setCheckable(true);
            item->setChecked(canvas && canvas->session<OverlaySession>());
        }
        return true;
    }
    if (command == "createSimilarMarkup")
        return noTextSession && canvas->canCreateSimilarToSelection();
    if (command == "previousView")
        return !m_backHistory.isEmpty();
    if (command == "nextView")
        return !m_forwardHistory.isEmpty();
    if (command == "groupMarkups")
        return noTextSession && canvas->canGroupSelection();
    if (command == "ungroupMarkups")
        return noTextSession && canvas->canUngroupSelection();
    if (command == "copyMarkupsAsInstance")
        return noTextSession && canvas->canBeginMoveCopy(CanvasController::MoveCopyMode::copyInstance);
    if (const std::optional<MarkupCollection::StackingChange> change = stackingChange(command))
        return noTextSession && canvas->canRestackSelection(*change);
    // The text editor keeps its own undo while it is open.
    if (command == "undo" || command == "redo") {
        const bool isUndo = command == "undo";
        UndoManager* undo = undoManager();
        const bool can = noTextSession && undo && (isUndo ? undo->canUndo() : undo->canRedo());
        // The menu names the step it would take back or do again.
        if (item) {
            const QString verb = isUndo ? tr("Undo") : tr("Redo");
            const QString name = can ? (isUndo ? undo->undoActionName() : undo->redoActionName()) : QString();
            item->setText(name.isEmpty() ? verb : verb + QLatin1Char(' ') + name);
        }
        return can;
    }
    return true;
}

bool DrawingView::validateUserInterfaceItem(QAction* item) const
{
    if (!item)
        return false;
    return validateCommand(item->property(commandProperty).toByteArray(), item);
}

UndoManager* DrawingView::undoManager() const
{
    // The drawing the pane shows, also when a second pane shows another open drawing.
    return m_canvas ? m_canvas->collection().undoManager() : nullptr;
}

// --- Commands ----------------------------------------------------------------------------

void DrawingView::cut()
{
    if (m_canvas && !m_canvas->textSession())
        m_canvas->cutSelection();
}

void DrawingView::copy()
{
    if (m_canvas && !m_canvas->textSession())
        m_canvas->copySelection();
}

void DrawingView::paste()
{
    if (m_canvas && !m_canvas->textSession())
        m_canvas->pasteFromClipboards();
}

void DrawingView::selectAll()
{
    if (m_canvas && !m_canvas->textSession())
        m_canvas->selectAllOnCurrentSheet();
}

void DrawingView::duplicateMarkups()
{
    if (m_canvas && !m_canvas->textSession())
        m_canvas->duplicateSelection();
}

void DrawingView::groupMarkups()
{
    if (validateCommand("groupMarkups"))
        m_canvas->groupSelectedMarkups();
}

void DrawingView::ungroupMarkups()
{
    if (validateCommand("ungroupMarkups"))
        m_canvas->ungroupSelectedMarkups();
}

void DrawingView::createSimilarMarkup()
{
    if (validateCommand("createSimilarMarkup"))
        m_canvas->createSimilarToSelection();
}

void DrawingView::copyMarkupsAsInstance()
{
    if (validateCommand("copyMarkupsAsInstance"))
        m_canvas->beginMoveCopy(CanvasController::MoveCopyMode::copyInstance);
}

void DrawingView::bringMarkupsToFront()
{
    if (validateCommand("bringMarkupsToFront"))
        m_canvas->restackSelection(MarkupCollection::StackingChange::toFront);
}

void DrawingView::bringMarkupsForward()
{
    if (validateCommand("bringMarkupsForward"))
        m_canvas->restackSelection(MarkupCollection::StackingChange::forward);
}

void DrawingView::sendMarkupsBackward()
{
    if (validateCommand("sendMarkupsBackward"))
        m_canvas->restackSelection(MarkupCollection::StackingChange::backward);
}

void DrawingView::sendMarkupsToBack()
{
    if (validateCommand("sendMarkupsToBack"))
        m_canvas->restackSelection(MarkupCollection::StackingChange::toBack);
}

void DrawingView::toggleOverlay()
{
    if (!m_canvas)
        return;
    OverlaySession::toggle(*m_canvas);
}

void DrawingView::beginTextSearch()
{
    if (m_canvas)
        SearchSession::begin(*m_canvas);
}

void DrawingView::exportOverlayPDF()
{
    if (validateCommand("exportOverlayPDF"))
        m_canvas->exportOverlayPDF();
}

void DrawingView::exportPDF()
{
    if (m_canvas)
        m_canvas->beginExport();
}

void DrawingView::exportCSV()
{
    if (validateCommand("exportCSV"))
        m_canvas->beginCSVExport();
}

void DrawingView::watermarkSheets()
{
    if (!m_canvas)
        return;
    WatermarkSession::toggle(*m_canvas);
}

void DrawingView::printDocument()
{
    if (m_canvas)
        m_canvas->beginPrint({});
}

void DrawingView::showMarkupsList()
{
    // The document windows follow these keys and show the markups list.
    AppSettings::instance().setValue(QStringLiteral("rightPanelTab"), QStringLiteral("markups"));
    AppSettings::instance().setValue(QStringLiteral("showLibraryPanel"), true);
}

void DrawingView::undo()
{
    if (validateCommand("undo"))
        undoManager()->undo();
}

void DrawingView::redo()
{
    if (validateCommand("redo"))
        undoManager()->redo();
}

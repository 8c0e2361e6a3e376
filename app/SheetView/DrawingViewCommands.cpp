// The drawing view's menu commands: the view's own (fitting, zoom, the history of views,
// the markups list) are carried out here; the others go to the view's client, which says
// when each is enabled. Each is checked when a menu opens and again when it is performed.
#include "DrawingView.h"

#include "Foundation/AppSettings.h"
#include "SheetViewClient.h"

#include <QAction>
#include <QSet>

namespace {

// The commands the view carries out itself; the others are its client's.
bool isViewCommand(const QByteArray& command)
{
    static const QSet<QByteArray> own = {"fitPage", "fitWidth", "previousView",   "nextView",
                                         "zoomIn",  "zoomOut",  "showMarkupsList"};
    return own.contains(command);
}

// The client's commands whose rule reads the pane's markups, selection or undo history:
// without a client they are disabled. The client's others stay enabled and do nothing.
bool needsMarkups(const QByteArray& command)
{
    static const QSet<QByteArray> ruled = {"selectAll",
                                           "exportOverlayPDF",
                                           "exportCSV",
                                           "createSimilarMarkup",
                                           "groupMarkups",
                                           "ungroupMarkups",
                                           "copyMarkupsAsInstance",
                                           "bringMarkupsToFront",
                                           "bringMarkupsForward",
                                           "sendMarkupsBackward",
                                           "sendMarkupsToBack",
                                           "undo",
                                           "redo"};
    return ruled.contains(command);
}

} // namespace

bool DrawingView::isBuilt(const QByteArray& command)
{
    // Every command the view sends is built; the rule stays for one that is not yet.
    static const QSet<QByteArray> notBuiltYet;
    return !notBuiltYet.contains(command);
}

bool DrawingView::validateCommand(const QByteArray& command, QAction* item) const
{
    if (!isBuilt(command))
        return false;
    if (command == "previousView")
        return !m_backHistory.isEmpty();
    if (command == "nextView")
        return !m_forwardHistory.isEmpty();
    if (isViewCommand(command))
        return true;
    if (m_client)
        return m_client->validateCommand(command, item);
    if (item && item->isCheckable())
        item->setChecked(false);
    return !needsMarkups(command);
}

bool DrawingView::validateUserInterfaceItem(QAction* item) const
{
    if (!item)
        return false;
    return validateCommand(item->property(commandProperty).toByteArray(), item);
}

void DrawingView::performClientCommand(const QByteArray& command)
{
    if (m_client)
        m_client->performCommand(command);
}

// --- Commands ----------------------------------------------------------------------------

void DrawingView::cut()
{
    performClientCommand("cut");
}

void DrawingView::copy()
{
    performClientCommand("copy");
}

void DrawingView::paste()
{
    performClientCommand("paste");
}

void DrawingView::selectAll()
{
    performClientCommand("selectAll");
}

void DrawingView::duplicateMarkups()
{
    performClientCommand("duplicateMarkups");
}

void DrawingView::groupMarkups()
{
    performClientCommand("groupMarkups");
}

void DrawingView::ungroupMarkups()
{
    performClientCommand("ungroupMarkups");
}

void DrawingView::createSimilarMarkup()
{
    performClientCommand("createSimilarMarkup");
}

void DrawingView::copyMarkupsAsInstance()
{
    performClientCommand("copyMarkupsAsInstance");
}

void DrawingView::bringMarkupsToFront()
{
    performClientCommand("bringMarkupsToFront");
}

void DrawingView::bringMarkupsForward()
{
    performClientCommand("bringMarkupsForward");
}

void DrawingView::sendMarkupsBackward()
{
    performClientCommand("sendMarkupsBackward");
}

void DrawingView::sendMarkupsToBack()
{
    performClientCommand("sendMarkupsToBack");
}

void DrawingView::toggleOverlay()
{
    performClientCommand("toggleOverlay");
}

void DrawingView::beginTextSearch()
{
    performClientCommand("beginTextSearch");
}

void DrawingView::exportOverlayPDF()
{
    performClientCommand("exportOverlayPDF");
}

void DrawingView::exportPDF()
{
    performClientCommand("exportPDF");
}

void DrawingView::exportCSV()
{
    performClientCommand("exportCSV");
}

void DrawingView::watermarkSheets()
{
    performClientCommand("watermarkSheets");
}

void DrawingView::printDocument()
{
    performClientCommand("printDocument");
}

void DrawingView::showMarkupsList()
{
    // The document windows follow these keys and show the markups list.
    AppSettings::instance().setValue(QStringLiteral("rightPanelTab"), QStringLiteral("markups"));
    AppSettings::instance().setValue(QStringLiteral("showLibraryPanel"), true);
}

void DrawingView::undo()
{
    performClientCommand("undo");
}

void DrawingView::redo()
{
    performClientCommand("redo");
}

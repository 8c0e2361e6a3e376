/*
 * Builds the widgets of a drawing's tab and keeps the sidebar, tool bar and right-hand panel
 * attached to whichever canvas pane the split controller has focused. Changes from the split
 * controller go through a DeferredCall to refresh. refresh compares the saved page generations,
 * secondary canvas pointer and foreign-source id with the controller's current values, and
 * rebuilds or refreshes the sheet lists only when one of them differs. Changes to the two
 * visibility settings show or hide the sidebar and the panel. The constructor saves these values
 * before its own first refresh, so that call only wires up the focused pane.
 */
#include "DocumentWindowView.h"

#include "Foundation/DeferredCall.h"

#include "Canvas/CanvasController.h"
#include "Details/AppDetailLibrary.h"
#include "Details/DetailLibraryPanel.h"
#include "Foundation/AppSettings.h"
#include "Library/LibraryController.h"
#include "Library/LibraryPanel.h"
#include "Panels/RightPanel.h"
#include "Panels/SheetSidebar.h"
#include "Panels/SheetSidebarModel.h"
#include "SheetView/DrawingView.h"
#include "SheetView/ViewerStatus.h"
#include "SplitCanvasView.h"
#include "SplitController.h"
#include "StatusBarView.h"
#include "ToolbarView.h"
#include "Widgets/FilterField.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

DocumentWindowView::DocumentWindowView(const PdfDocument& pdfDocument, SplitController* split, QWidget* parent)
    : QWidget(parent), m_pdfDocument(pdfDocument), m_split(split)
{
    // Split-controller changes go through this deferred call rather than calling refresh directly.
    m_refresh = new DeferredCall([this] { refresh(); }, this);
    m_primaryStatus = new ViewerStatus(this);
    m_secondaryStatus = new ViewerStatus(this);
    // The window's own sheet list. A second list, for another drawing, is built in refresh only
    // when the second pane shows one.
    m_sidebar = new SheetSidebarModel(pdfDocument, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new ToolbarView(this);
    layout->addWidget(m_toolbar);

    auto* middle = new QHBoxLayout();
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    m_sheetSidebar = new SheetSidebar(this);
    m_splitCanvas = new SplitCanvasView(pdfDocument, split, m_primaryStatus, m_secondaryStatus, this);
    m_splitCanvas->setMinimumSize(kMinimumCanvasWidth, kMinimumCanvasHeight);
    m_rightPanel = new RightPanel(this);
    auto* library = new LibraryPanel(LibraryController::shared());
    // Each panel gets two callbacks: one hands it the focused canvas, the other clears its search
    // text.
    m_rightPanel->setLibraryPanel(
        library, [library](CanvasController* canvas) { library->setCanvas(canvas); },
        [library] { library->filter()->setText(QString()); });
    auto* details = new DetailLibraryPanel(AppDetailLibrary::shared().controller());
    m_rightPanel->setDetailsPanel(
        details, [details](CanvasController* canvas) { details->setCanvas(canvas); },
        [details] { details->searchField()->setText(QString()); });
    middle->addWidget(m_sheetSidebar);
    middle->addWidget(m_splitCanvas, 1);
    middle->addWidget(m_rightPanel);
    layout->addLayout(middle, 1);
    m_statusBar = new StatusBarView(this);
    layout->addWidget(m_statusBar);

    // The jump holds a QPointer, so once the split controller is gone a sidebar click does
    // nothing. Otherwise it goes to the sheet in the focused pane's view, if that pane has one.
    QPointer<SplitController> weakSplit(split);
    m_sheetSidebar->setJump([weakSplit](int pageIndex) {
        if (!weakSplit)
            return;
        if (DrawingView* view = weakSplit->focused()->pdfView())
            view->goToSheet(pageIndex);
    });

    // Saving the current values here means the refresh at the end of the constructor finds no
    // change and leaves the sheet lists alone.
    m_primaryPagesGeneration = split->primary()->pagesGeneration();
    m_secondaryCanvas = split->secondary();
    m_secondaryPagesGeneration = split->secondary() ? split->secondary()->pagesGeneration() : 0;
    m_foreignID = split->foreignSource() ? split->foreignSource()->id : nullptr;

    connect(split, &SplitController::changed, this, &DocumentWindowView::scheduleRefresh);
    // Only the two visibility keys trigger a change; other settings are ignored here.
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == showSheetSidebarKey || key == showLibraryPanelKey)
            applySettings();
    });
    applySettings();
    refresh();
}

DocumentWindowView::~DocumentWindowView() = default;

SheetSidebarModel* DocumentWindowView::activeSidebar() const
{
    // The other drawing's list is used only when all three hold: the second pane is focused, it
    // shows a foreign source, and that list has been built. Otherwise the window's own list is
    // used.
    if (m_split && m_split->focusedPane() == SplitPane::secondary && m_split->foreignSource() && m_foreignSidebar)
        return m_foreignSidebar;
    return m_sidebar;
}

void DocumentWindowView::setDocumentEdited(bool edited)
{
    m_toolbar->setDocumentEdited(edited);
}

void DocumentWindowView::announceClose()
{
    // Later calls do nothing, so windowWillClose is sent at most once even if closing is reported
    // twice.
    if (m_closeAnnounced)
        return;
    m_closeAnnounced = true;
    emit windowWillClose();
}

void DocumentWindowView::scheduleRefresh()
{
    m_refresh->schedule();
}

void DocumentWindowView::applySettings()
{
    AppSettings& settings = AppSettings::instance();
    // Absent keys mean on.
    auto isOn = [&settings](const QString& key) { return !settings.contains(key) || settings.boolReading(key); };
    m_sheetSidebar->setVisible(isOn(showSheetSidebarKey));
    m_rightPanel->setVisible(isOn(showLibraryPanelKey));
}

void DocumentWindowView::refresh()
{
    // m_split is a QPointer: after the split controller is deleted, refresh does nothing.
    if (!m_split)
        return;

    // The change reactions.
    if (const int generation = m_split->primary()->pagesGeneration(); generation != m_primaryPagesGeneration) {
        m_primaryPagesGeneration = generation;
        m_sidebar->refresh();
    }
    // A different foreign source, or none, discards the old foreign list. A new list is built only
    // when the second pane's PDF is not null.
    const QObject* foreignID = m_split->foreignSource() ? m_split->foreignSource()->id : nullptr;
    if (foreignID != m_foreignID) {
        m_foreignID = foreignID;
        delete m_foreignSidebar;
        m_foreignSidebar = nullptr;
        const PdfDocument other = m_split->secondaryPDFDocument();
        if (!other.isNull())
            m_foreignSidebar = new SheetSidebarModel(other, this);
    }
    CanvasController* secondary = m_split->secondary();
    const int secondaryGeneration = secondary ? secondary->pagesGeneration() : 0;
    // Either a different secondary canvas or a new page generation updates the saved values. The
    // foreign list is refreshed only while a foreign source exists.
    if (secondary != m_secondaryCanvas || secondaryGeneration != m_secondaryPagesGeneration) {
        m_secondaryCanvas = secondary;
        m_secondaryPagesGeneration = secondaryGeneration;
        if (m_split->foreignSource() && m_foreignSidebar)
            m_foreignSidebar->refresh();
    }

    // After the change checks, the tool bar, panel and sidebar are pointed at the focused pane.
    // The sidebar also gets that pane's status object.
    CanvasController* focused = m_split->focused();
    m_toolbar->setCanvas(focused);
    m_rightPanel->setCanvas(focused);
    m_sheetSidebar->setModel(activeSidebar());
    m_sheetSidebar->setCanvas(focused);
    m_sheetSidebar->setStatus(m_split->focusedPane() == SplitPane::secondary ? m_secondaryStatus : m_primaryStatus);
}

#pragma once

#include "Pdf/PdfDocument.h"

#include <QPointer>
#include <QWidget>

class DeferredCall;
class RightPanel;
class SheetSidebar;
class SheetSidebarModel;
class SplitCanvasView;
class SplitController;
class StatusBarView;
class ToolbarView;
class ViewerStatus;

// The content of a drawing's tab: the tool bar across the top and the status bar across the
// bottom; between them the sheet sidebar (while "showSheetSidebar" is on), the canvas panes
// (at least 700 × 500) and the right-hand panel (while "showLibraryPanel" is on), side by
// side. The sidebar, the panel
// and the tool bar follow the focused pane. The view lives as long as the drawing's tab.
class DocumentWindowView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString showSheetSidebarKey = QStringLiteral("showSheetSidebar");
    static inline const QString showLibraryPanelKey = QStringLiteral("showLibraryPanel");
    static constexpr int kMinimumCanvasWidth = 700;
    static constexpr int kMinimumCanvasHeight = 500;

    DocumentWindowView(const PdfDocument& pdfDocument, SplitController* split, QWidget* parent = nullptr);
    ~DocumentWindowView() override;

    PdfDocument pdfDocument() const { return m_pdfDocument; }
    SplitController* split() const { return m_split; }
    ViewerStatus* primaryStatus() const { return m_primaryStatus; }
    ViewerStatus* secondaryStatus() const { return m_secondaryStatus; }
    SheetSidebarModel* sidebarModel() const { return m_sidebar; }
    SheetSidebarModel* foreignSidebarModel() const { return m_foreignSidebar; }
    // The sheet list the sidebar shows: the other drawing's while the focused second pane
    // shows another drawing, otherwise the window's own.
    SheetSidebarModel* activeSidebar() const;

    ToolbarView* toolbar() const { return m_toolbar; }
    SheetSidebar* sheetSidebar() const { return m_sheetSidebar; }
    SplitCanvasView* splitCanvas() const { return m_splitCanvas; }
    RightPanel* rightPanel() const { return m_rightPanel; }
    StatusBarView* statusBar() const { return m_statusBar; }

    void setDocumentEdited(bool edited);
    // Brings the insets in line with the split controller and the settings now.
    void refresh();

    // Sent once when the drawing's tab is about to close.
    void announceClose();

signals:
    void windowWillClose();

private:
    void scheduleRefresh();
    void applySettings();

    PdfDocument m_pdfDocument;
    QPointer<SplitController> m_split;
    ViewerStatus* m_primaryStatus;
    ViewerStatus* m_secondaryStatus;
    SheetSidebarModel* m_sidebar;
    SheetSidebarModel* m_foreignSidebar = nullptr;
    ToolbarView* m_toolbar;
    SheetSidebar* m_sheetSidebar;
    SplitCanvasView* m_splitCanvas;
    RightPanel* m_rightPanel;
    StatusBarView* m_statusBar;
    DeferredCall* m_refresh;
    bool m_closeAnnounced = false;
    // What the change reactions compare against.
    int m_primaryPagesGeneration = 0;
    int m_secondaryPagesGeneration = 0;
    const void* m_secondaryCanvas = nullptr;
    const QObject* m_foreignID = nullptr;
};

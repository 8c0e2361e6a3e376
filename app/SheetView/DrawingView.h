#pragma once

#include "Pdf/PdfDocument.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QTransform>

#include <optional>

class QAction;
class SheetViewClient;
class TileRenderer;
class QMouseEvent;
class QWheelEvent;

// The sheet view of one canvas pane: shows the pages of a drawing (their content only,
// rendered in tiles by MuPDF) and owns everything about where the user is looking: the
// display mode, the zoom limits, fitting a sheet, going to a sheet, following a link, the
// back and forward history of views, wheel zoom, panning and the page keys.
//
// Coordinates: page space is the page's PDF user space (points, y up); view coordinates
// are those of the viewport widget (y down). pageToView() is the one transform between
// them, used for the tiles, the overlay and hit tests alike. The rendered pages lie in a
// document laid out at scale 1 in points: one page at a time, or in continuous display all
// pages stacked with a gap; the view shows that document times the scale factor, scrolled.
class DrawingView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class DisplayMode { singlePage, singlePageContinuous };

    // One view: page, scale and the page point under the middle of the view.
    struct ViewSnapshot
    {
        int pageIndex = 0;
        double scale = 1;
        QPointF anchor;

        bool operator==(const ViewSnapshot&) const = default;
        // The same page, scales less than 0.0001 apart, anchors less than 1 point apart.
        bool isSameView(const ViewSnapshot& other) const;
    };

    static constexpr int maxHistory = 60;
    // Gap between pages in continuous display, in page points.
    static constexpr double pageGap = 8;

    explicit DrawingView(QWidget* parent = nullptr);
    ~DrawingView() override;

    // What the view hands up to its pane (the canvas's paint, keys, focus and the menu
    // commands on markups), held non-owning; absent until the canvas attaches to the view.
    SheetViewClient* client() const;
    void setClient(SheetViewClient* client);

    bool userOwnsView() const { return m_userOwnsView; }
    // The user moved the sheet: the view no longer fits it by itself.
    void takeViewFromFitting() { m_userOwnsView = true; }
    bool isPanning() const { return m_isPanning; }
    bool spaceIsDown() const { return m_spaceIsDown; }
    bool hasWheelMonitor() const { return m_wheelMonitor; }
    const QList<ViewSnapshot>& backHistory() const { return m_backHistory; }
    const QList<ViewSnapshot>& forwardHistory() const { return m_forwardHistory; }

    // --- Display ---------------------------------------------------------------------

    // Shows a document and fits its first sheet at the next layout.
    void configure(const PdfDocument& document);
    // Reads the pages of the shown document again after pages were inserted, removed,
    // moved or turned, keeping the scale; the current page index is kept when it still
    // exists (it is -1 otherwise, for the caller to choose another).
    void reloadPages();
    PdfDocument document() const { return m_document; }
    int pageCount() const { return int(m_pages.size()); }

    DisplayMode displayMode() const { return m_displayMode; }
    bool displaysPageBreaks() const { return m_pageBreaks; }
    // Applies the page display setting; with preservingView the same page, scale and
    // middle point stay in view.
    void applyPageDisplay(bool preservingView);

    // The current page: page by page the one shown; in continuous display the one under
    // the middle of the view after the user moved, or the one last gone to. -1 without one.
    int currentPageIndex() const { return m_currentPage; }
    // Shows a page at the current scale, its top at the top of the view (or the whole page
    // in the middle when it is shorter than the view). Records no history.
    void goToPage(int pageIndex);

    double scaleFactor() const { return m_scale; }
    // Sets the scale, clamped to the limits, keeping the point in the middle of the view.
    void setScaleFactor(double scale);
    double minScaleFactor() const { return 0.05; }
    double maxScaleFactor() const { return 32; }

    // --- The one transform source ------------------------------------------------------

    // Page space of a page to view coordinates (rotation, crop, scale and scroll).
    QTransform pageToView(int pageIndex) const;
    QPointF convertToView(const QPointF& pagePoint, int pageIndex) const;
    QPointF convertToPage(const QPointF& viewPoint, int pageIndex) const;
    // The rotated crop box of a page in view coordinates.
    QRectF pageRectInView(int pageIndex) const;
    // The page under a view point; with nearest, the nearest shown page when none is.
    int pageAt(const QPointF& viewPoint, bool nearest) const;
    // The pages that intersect the view.
    QList<int> visiblePages() const;
    // The page size at scale 1, rotation applied.
    QSizeF pageSize(int pageIndex) const;

    // --- Navigation --------------------------------------------------------------------

    void goToSheet(int pageIndex);
    // Shows a rectangle of a page (page space) at the present scale: goes to its sheet when
    // another one is current and centres it there, unless it is in view whole already.
    // Records no history.
    void showPageRect(int pageIndex, const QRectF& pageRect);
    void followLink(int pageIndex, std::optional<QPointF> destination);
    void recordViewForHistory();
    std::optional<ViewSnapshot> currentViewSnapshot() const;
    // Moves the visible part by a delta in view coordinates: the document point shown at
    // view position p afterwards shows at p - delta. The only way the view scrolls.
    void scrollContent(const QPointF& viewDelta);

    // --- Wheel, zoom, pan ----------------------------------------------------------------

    void installWheelMonitorIfNeeded();
    void removeWheelMonitor();
    // Zooms by one wheel event about the point under the pointer.
    void scrollWheel(QWheelEvent* event);
    // Scales by factor about a point in view coordinates, which stays where it is.
    void zoom(double factor, const QPointF& anchor);
    // Starts a hand pan; the overlay calls it for a left press with Space held.
    void beginPan(const QMouseEvent* event);

    // Tiles requested and not yet delivered (for tests and benchmarks).
    int pendingTileCount() const;

    // --- Menu commands ------------------------------------------------------------------
    // The menus send their drawing commands to the focused pane's drawing view by slot
    // name (cut, copy, groupMarkups, …). The view carries out its own (fitting, zoom, the
    // history of views, the markups list) and hands the rest to its client. A command is
    // checked when its menu opens and again when it is performed, so a key press does
    // nothing where the item would be disabled.

    // The QAction property that holds the command an item sends (the main menu sets it).
    static constexpr const char* commandProperty = "ambrelithCommand";
    // Whether the command is enabled now; sets the check mark of toggleOverlay's item.
    bool validateCommand(const QByteArray& command, QAction* item = nullptr) const;
    // False for a command whose work is not built yet: it is never enabled.
    static bool isBuilt(const QByteArray& command);
    // The same for the command of the item.
    Q_INVOKABLE bool validateUserInterfaceItem(QAction* item) const;

public slots:
    void cut();
    void copy();
    void paste();
    void selectAll();
    void duplicateMarkups();
    void groupMarkups();
    void ungroupMarkups();
    void createSimilarMarkup();
    void copyMarkupsAsInstance();
    void bringMarkupsToFront();
    void bringMarkupsForward();
    void sendMarkupsBackward();
    void sendMarkupsToBack();
    void toggleOverlay();
    void beginTextSearch();
    void exportOverlayPDF();
    void exportPDF();
    void exportCSV();
    void watermarkSheets();
    void printDocument();
    void showMarkupsList();
    void undo();
    void redo();

    void fitPage();
    void fitWidth();
    void previousView();
    void nextView();
    void zoomIn();
    void zoomOut();

signals:
    void currentPageChanged(int pageIndex);
    // The document's pages were read again (sheets came, went, moved or turned).
    void pagesReloaded();
    void scaleChanged(double scale);
    // The visible part changed: scrolled, zoomed, resized, another page or display mode.
    void viewChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct PageGeometry
    {
        QSizeF size;              // rotated crop box at scale 1
        QTransform userToDisplay; // page space to that box (y down, origin top left)
        QRectF documentRect;      // where the page lies in the document at scale 1
    };

    // How a scroll treats the current page in continuous display.
    enum class PageTracking { keep, followMiddle };

    void readPages();
    void layoutView();
    void layoutDocument();
    QSizeF contentSize() const;
    QPointF constrained(const QPointF& scroll) const;
    void setScroll(const QPointF& scroll, PageTracking tracking);
    void scrollBy(const QPointF& viewDelta, PageTracking tracking);
    void syncScrollBars();
    void afterViewChange(PageTracking tracking);
    void setCurrentPage(int pageIndex);
    int pageUnderMiddle() const;
    QPointF viewMiddle() const;
    QPointF pageOrigin(int pageIndex) const;
    bool shows(int pageIndex) const;

    void setDisplayMode(DisplayMode mode);
    void centre(int pageIndex, const QPointF& pagePoint);
    void centreNowAndLater(int pageIndex, const QPointF& pagePoint);
    // The client's highlights of a page, within viewRect.
    void paintHighlights(QPainter& painter, int pageIndex, const QRectF& viewRect);
    void applySnapshot(const ViewSnapshot& snapshot);
    void announceHistoryChange();
    void setCursorShape(Qt::CursorShape shape);
    void endPan();
    void panStep(const QMouseEvent* event);
    void performClientCommand(const QByteArray& command);

    QPointer<SheetViewClient> m_client;
    bool m_userOwnsView = false;
    bool m_wheelMonitor = false;
    bool m_isPanning = false;
    bool m_spaceIsDown = false;
    QPointF m_lastDragLocation;
    QList<ViewSnapshot> m_backHistory;
    QList<ViewSnapshot> m_forwardHistory;

    PdfDocument m_document;
    QList<PageGeometry> m_pages;
    QSizeF m_documentSize;
    DisplayMode m_displayMode = DisplayMode::singlePage;
    bool m_pageBreaks = false;
    int m_currentPage = -1;
    double m_scale = 1;
    // Top-left of the viewport in the scaled document, in view points. Negative while the
    // document is smaller than the viewport (it is then centred).
    QPointF m_scroll;
    bool m_syncingScrollBars = false;
    QPointer<QWidget> m_focusedInWindow;

    TileRenderer* m_tiles = nullptr;
};

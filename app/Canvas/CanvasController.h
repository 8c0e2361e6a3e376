#pragma once

#include "PaneCoordinates.h"
#include "PaneSelection.h"
#include "PaneSession.h"
#include "PointerEvent.h"
#include "ToolController.h"
#include "ToolKind.h"

#include "DetailLibrary/DetailRecord.h"
#include "Editing/TableEditing.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"
#include "Measurement/PageCalibration.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Symbols/SteelProfiles.h"
#include "Editing/SnipClipboard.h"
#include "ToolLibrary/SavedTool.h"
#include "ToolLibrary/ToolSet.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QSet>
#include <QTransform>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeinfo>
#include <variant>
#include <vector>

class CanvasMarkupLayer;
class CollectionChangeFeed;
class DrawingView;
class MarkupOverlayView;
class PdfDocument;
class QKeyEvent;
class QPainter;
class ScaledGroupAreas;
class PaneSelectTool;
class PaneTextEdit;
class UndoHistory;
class VectorSnapIndex;

// The controller of one canvas pane: the pane's drawing view with its overlay, showing one
// drawing. It holds the drawing's live model, its views non-owning, the selection, the
// picked tool kind and the tool objects, and every session that can run on the pane. The
// views, bars and panels observe it: willChange() is sent before each change of the state
// they show and after every change of the drawing.
//
// Its definitions are spread over source files named for their concern:
// CanvasController.cpp (state, construction, selection), CanvasTools.cpp (the active tool),
// CanvasSessions.cpp (ending sessions, chrome), CanvasChanges.cpp (change propagation),
// CanvasInstances.cpp (instance copies), CanvasCoordinates.cpp (pages and coordinates),
// CanvasAnnotations.cpp (other programs' annotations and links), CanvasPointer.cpp
// (pointer routing), CanvasSnapping.cpp (snapping and straightening), CanvasDrawing.cpp
// (the overlay's layers), CanvasRenderCache.cpp (snip bitmaps), CanvasHandles.cpp
// (selection handles and rotation instruments), CanvasRotation.cpp (rotation, callout
// numbers, cloud notes), CanvasKeys.cpp (keys) and CanvasEditing.cpp (the editing
// operations tools and menus call). Main thread only.
class CanvasController : public QObject
{
    Q_OBJECT

public:
    // --- Records of the canvas's own sessions -----------------------------------------

    // A one-off look for the next drawings of one tool kind.
    struct TransientStyle
    {
        ToolKind tool = ToolKind::select;
        MarkupStyle style;
        std::optional<double> fontSize;
        std::optional<MeasurementInfo> measurement;
        bool operator==(const TransientStyle&) const = default;
    };
    // Settings of a group being edited that has no members yet.
    struct EmptyGroupSeed
    {
        QString name;
        std::optional<double> scale;
        bool framed = false;
        bool operator==(const EmptyGroupSeed&) const = default;
    };
    struct FormatPainterSession
    {
        QUuid sourceID;
        MarkupStyle style;
        std::optional<double> fontSize;
        bool operator==(const FormatPainterSession&) const = default;
    };
    // Which dimension of a shape: a segment by index, the box's width or height, or a
    // circle's diameter.
    struct ShapeDimension
    {
        enum class Kind { segment, boxWidth, boxHeight, circleDiameter };
        Kind kind = Kind::segment;
        int segment = 0;
        bool operator==(const ShapeDimension&) const = default;
    };
    // What the move/copy instrument does with the selection.
    enum class MoveCopyMode { move, copy, copyInstance, rotate, scale };
    struct SnipCaptureOffer
    {
        SnipEntry entry;
        QPointF overlayPoint;
        int pageIndex = 0;
        bool operator==(const SnipCaptureOffer&) const = default;
    };
    struct DimensionLabel
    {
        ShapeDimension dimension;
        double mm = 0;
        QString text;
        QPointF center;
        bool operator==(const DimensionLabel&) const = default;
    };
    struct DimensionLabelHit
    {
        ShapeDimension dimension;
        QRectF rect; // overlay coordinates
        bool operator==(const DimensionLabelHit&) const = default;
    };
    struct RotationDrag
    {
        int pageIndex = 0;
        PagePoint pivot;
        PagePoint cursor;
        double degrees = 0;
        bool operator==(const RotationDrag&) const = default;
    };
    // How a typed circle value is read; stored under the case name.
    enum class CircleEntryMode { diameter, radius, size };

    // --- Hooks to the application, installed before launch --------------------------------

    // Each may be empty; a caller then does nothing.
    static std::function<void(const QString& sheetSizeName, bool portrait)> presentNewDocument;
    static std::function<CanvasController*()> activeCanvas;
    static std::function<void()> showRecentDrawings;
    // Prints the drawing the canvas shows, with the given sheets chosen beforehand (empty:
    // none); installed by the shell, which owns the drawings and their printers.
    static std::function<void(CanvasController& canvas, const QList<int>& preselection)> printEntry;
    static std::function<void(const PdfDocument& document, const QString& name)> presentExtractedDocument;
    // Opens the section picker on a family of steel or timber sections, for a tool that picks
    // one; installed by the section picker as the application's library loads.
    static std::function<void(CanvasController& canvas, SteelProfiles::Family family)>& beginSectionPicker();
    // Calibrates the current sheet before a section is placed on it: the calibration bar
    // opens, prompted, and the section is armed once the scale is applied on that sheet;
    // installed by the calibration.
    static std::function<void(CanvasController& canvas, const QString& designation)>& calibrateForSection();
    // The tool library's part in the pane, installed by the tool library: the active tool set
    // (its tools 1 to 9 take the digit keys) and the note that a tool was used.
    static std::function<std::optional<ToolSet>()>& activeToolSet();
    static std::function<void(const SavedTool& tool)>& noteToolUsed();
    // Captures markups of a sheet turned pageRotation degrees as a new tool of the library.
    static std::function<void(const QList<Markup>& markups, const QString& name, int pageRotation)>& addToolToLibrary();
    // Files a detail built from a selection into the detail library's Inbox; installed by the
    // detail library. While it is empty, sending a selection there does nothing.
    static std::function<void(const DetailRecord& record)>& fileDetail();
    // Arms the snip tool to place a remembered snip; installed by the snips once a snip can be
    // placed. While it is empty no command offers a remembered snip: Paste takes the copied
    // markups.
    static std::function<void(CanvasController& canvas, const SnipEntry& entry)>& placeSnip();
    // Tells the user why pasted image bytes were not taken (the reason from the snip kit);
    // installed by the snips, which decide which reasons are worth a word.
    static std::function<void(CanvasController& canvas, const QString& reason)>& imageRefused();
    // The move/copy instrument's entry, installed by the instrument as the library loads:
    // the sheet view's "Copy as instance" command opens it through these. While they are
    // empty the command is off.
    struct InstrumentEntry
    {
        std::function<bool(const CanvasController& canvas, MoveCopyMode mode)> canBegin;
        std::function<void(CanvasController& canvas, MoveCopyMode mode)> begin;
    };
    static InstrumentEntry& instrumentEntry();

    // --- Construction and views ----------------------------------------------------------------

    explicit CanvasController(std::shared_ptr<MarkupCollection> collection, QObject* parent = nullptr);
    ~CanvasController() override;

    MarkupCollection& collection() const { return *m_collection; }
    const std::shared_ptr<MarkupCollection>& sharedCollection() const { return m_collection; }
    UndoHistory* undoHistory() const { return m_undoHistory.get(); }

    DrawingView* pdfView() const;
    MarkupOverlayView* overlay() const;
    // Binds the controller to its pane's views, has the collection hide the annotations the
    // canvas draws itself, and subscribes (once) to the collection's changes.
    void attach(DrawingView* pdfView, MarkupOverlayView* overlay);
    // Ends the subscription to the collection's changes; the controller then no longer
    // follows the drawing. Done by standDownForPaneClose() and on destruction.
    void unsubscribeFromCollection();
    bool hasWiredCollection() const { return m_hasWiredCollection; }
    // The rectangles of the sheet view to redraw for changed regions: those on pages on
    // screen, in view coordinates, grown by 6 points on every side.
    QList<QRectF> sheetRectsToRedisplay(const QList<MarkupCollection::ChangedRegion>& regions) const;
    // How many instance synchronisations have run (for tests).
    int instanceSyncCount() const { return m_instanceSyncCount; }
    int pagesGeneration() const { return m_pagesGeneration; }

    bool isFocusedPane() const { return m_isFocusedPane; }
    void setFocusedPane(bool focused) { m_isFocusedPane = focused; }
    // Called by the pane's views when the user works in the pane; may be empty.
    std::function<void()> onFocusClaim;
    std::optional<int> pendingInitialPageIndex;
    // The page the pane's drawing view shows, as its view reports it: the canvas keeps the
    // index and the sheet itself, so that the view follows the sheet when sheets are moved
    // and lands near it when it is removed.
    void rememberCurrentPage(int pageIndex);
    int lastKnownPageIndex() const { return m_lastKnownPageIndex; }

    // Tells the observers that state they show is about to change.
    void notifyWillChange() { emit willChange(); }

    // --- Selection -----------------------------------------------------------------------

    const QSet<QUuid>& selectedIDs() const { return m_selection.ids(); }
    void select(const QSet<QUuid>& ids);
    // Selects every markup of the current sheet (group frames follow their groups and are
    // not picked themselves); false without a current sheet.
    bool selectAllOnCurrentSheet();

    // --- Tools ----------------------------------------------------------------------------

    ToolKind activeToolKind() const { return m_activeToolKind; }
    void setActiveToolKind(ToolKind kind);
    // The tool that receives the pane's events now: a running session's tool first, then
    // an armed stamp, then the tool of the picked kind (made on first use).
    ToolController* activeTool();
    // The tool object of a kind, made on first use by the kind's factory in the tool
    // registry (an inert tool for a kind nobody registered).
    ToolController* tool(ToolKind kind);
    // The tool object of a kind when it has been made.
    ToolController* existingTool(ToolKind kind) const;
    // Puts another tool object in place of a kind's (the earlier one is cancelled and
    // dropped): for tools made outside the canvas, as tests do.
    void replaceTool(ToolKind kind, std::unique_ptr<ToolController> tool);
    // The special tools (the tool registry makes them on first use).
    ToolController* stampController();
    ToolController* formatPainterController();

    const std::optional<SavedTool>& armedStamp() const { return m_armedStamp; }
    const std::optional<TransientStyle>& transientStyle() const { return m_transientStyle; }
    void setTransientStyle(const std::optional<TransientStyle>& style);
    std::optional<QUuid> adHocStampID() const { return m_adHocStampID; }
    const std::optional<DetailRecord>& armedDetail() const { return m_armedDetail; }

    // --- Sessions (plain reads) ----------------------------------------------------------

    PaneTextEdit* textSession() const { return m_textSession.get(); }
    const std::optional<TableSelection>& tableSelection() const { return m_tableSelection; }
    void setTableSelection(const std::optional<TableSelection>& selection);
    const std::optional<FormatPainterSession>& formatPainter() const { return m_formatPainter; }
    const std::optional<SnipCaptureOffer>& snipCaptureOffer() const { return m_snipCaptureOffer; }
    std::optional<QUuid> editingGroupID() const { return m_editingGroupID; }
    CircleEntryMode circleEntryMode() const { return m_circleEntryMode; }
    // The typed-entry bar's field (PaneTypedEntry), which the sessions that take a typed
    // value share: a session asks for it to take the keyboard at the chrome's next layout,
    // its whole text selected or the caret behind characters typed on the sheet.
    bool typedEntryNeedsFocus() const { return m_typedEntryNeedsFocus; }
    bool typedEntrySelectsAll() const { return m_typedEntrySelectsAll; }
    // Asks for the focus and leaves the selection of the text as the last request had it.
    void requestTypedEntryFocus() { m_typedEntryNeedsFocus = true; }
    void requestTypedEntryFocus(bool selectsAll)
    {
        m_typedEntryNeedsFocus = true;
        m_typedEntrySelectsAll = selectsAll;
    }
    // The chrome took the request: focus is asked for no more, and the next request selects
    // the whole text unless it says otherwise.
    void consumeTypedEntryFocus()
    {
        m_typedEntryNeedsFocus = false;
        m_typedEntrySelectsAll = true;
    }
    const QSet<QUuid>& suppressedMarkupIDs() const { return m_suppressedMarkupIDs; }
    std::optional<PagePoint> currentSnapTarget() const { return m_currentSnapTarget; }
    const QList<DimensionLabelHit>& dimensionLabelHitRects() const { return m_dimensionLabelHitRects; }
    void setDimensionLabelHitRects(const QList<DimensionLabelHit>& rects) { m_dimensionLabelHitRects = rects; }

    // --- Ending sessions and the chrome ---------------------------------------------------

    // Brings the overlay drawing, the floating bars and the typed entry in line with the
    // controller's state.
    void refreshChrome();
    // Makes the pointer's cursor follow a change of tool or session at once.
    void invalidateCanvasCursor();
    // Gives the keyboard back to the sheet: the view's window becomes active, the view
    // takes the focus.
    void returnFocusToSheet() { giveFocusBack(); }
    // Each does nothing when its session is not open.
    void endFormatPainter();
    void endDimensionEdit();
    void endDimensionEntry();
    void endEditingGroup();
    void disarmStamp();
    // Quiets the controller before its pane closes or shows another drawing.
    void standDownForPaneClose();

    // --- Sessions hosted on the pane ----------------------------------------------------------

    // Starts a session: the rules asked for are applied, a running session of the same kind
    // is ended, and the new one joins the running ones. Returns it.
    PaneSession* startSession(std::unique_ptr<PaneSession> session, const PaneSession::Start& start = {});
    template <typename Session>
    Session* startSession(std::unique_ptr<Session> session, const PaneSession::Start& start = {})
    {
        return static_cast<Session*>(startSession(std::unique_ptr<PaneSession>(std::move(session)), start));
    }
    // Ends a running session: it lets go of its work, leaves the running ones (it is
    // destroyed once the event under way has been handled), the chrome and the cursor
    // follow. Nothing for null or a session not running.
    void endSession(PaneSession* session);
    template <typename Session> void endSession() { endSession(session<Session>()); }
    // The running session of a kind; null when none runs.
    template <typename Session> Session* session() const
    {
        for (const std::unique_ptr<PaneSession>& running : m_sessions) {
            if (auto* found = dynamic_cast<Session*>(running.get()))
                return found;
        }
        return nullptr;
    }
    // The running sessions, in the order they started.
    QList<PaneSession*> sessions() const;
    // Whether a running session asks for the crosshair pointer.
    bool sessionWantsCrosshair() const;
    // The running sessions whose panel shows, for the overlay's chrome.
    QList<PaneSession*> sessionsWithPanels() const;
    // Ends the sessions for which ends holds.
    void endSessionsWhere(const std::function<bool(const PaneSession&)>& ends);
    // Ends the sessions that end on what the user did.
    void endSessionsOn(PaneSession::PaneEvent event);
    // Run before the drawing's sheets are inserted, removed, moved or turned: an open text
    // edit lands on its page, and every session that holds a page index ends (the same
    // sessions end when an undo or redo changes the sheets). Neither selection changes.
    void prepareForPageChanges();

    // --- Pages and coordinates ------------------------------------------------------------

    // Where the pane is (PaneCoordinates): the sheet it works on (the view's current page,
    // or in continuous display the page last under the pointer; absent without a view or
    // page) and the mapping between page space, the sheet view and the overlay.
    const PaneCoordinates& coordinates() const { return m_coordinates; }
    std::optional<int> currentPageIndex() const { return m_coordinates.currentPageIndex(); }
    std::optional<int> displayedPageIndex() const { return m_coordinates.displayedPageIndex(); }
    // Notes the sheet under the pointer as the one worked on, unless what is under way keeps
    // its sheet (a selection or text edit on a move, a tool half way through a markup).
    void notePointerPage(const QPointF& overlayPoint, bool fromMove);
    QList<int> pagesOnScreen() const { return m_coordinates.pagesOnScreen(); }
    bool showsSheet(int pageIndex) const { return m_coordinates.showsSheet(pageIndex); }
    std::optional<QPointF> overlayPoint(const PagePoint& point, std::optional<int> pageIndex) const
    {
        return m_coordinates.overlayPoint(point, pageIndex);
    }
    std::optional<QRectF> overlayRect(const PageRect& rect, int pageIndex) const
    {
        return m_coordinates.overlayRect(rect, pageIndex);
    }
    QTransform pageToOverlayTransform(int pageIndex) const { return m_coordinates.pageToOverlayTransform(pageIndex); }
    std::optional<PagePoint> pagePoint(const QPointF& overlayPoint) const
    {
        return m_coordinates.pagePoint(overlayPoint);
    }
    // Draws a markup that is not (or not yet) stored over its page.
    void drawGhost(const Markup& markup, QPainter& painter) const;
    // Draws many such markups, each page's transform and sheet looked up once.
    void drawGhosts(const QList<Markup>& markups, QPainter& painter) const;
    // Counts the changes of the drawing this canvas has followed, so that what is derived
    // from markups can tell when to derive it again.
    quint64 collectionChanges() const { return m_collectionChanges; }
    // A distance in view points as page points at the current zoom.
    double pageDistance(double viewPoints) const { return m_coordinates.pageDistance(viewPoints); }
    // The quarter turns of a sheet in degrees; 0 without a view or sheet.
    int pageRotation(int pageIndex) const;
    // A sheet's /UserUnit (points per unit of its page space); 1 without a view or sheet.
    double pageUserUnit(int pageIndex) const;

    // --- Other programs' annotations and links ----------------------------------------------

    std::optional<PdfObject> foreignAnnotation(const PagePoint& point) const;
    std::optional<PdfObject> linkAnnotation(const PagePoint& point) const;
    void convertForeignAnnotation(const PdfObject& annotation);
    bool followLink(const PdfObject& annotation);
    // Draws the other programs' annotations of a sheet that the canvas draws itself (all but
    // highlights, which the sheet view keeps drawing) into the overlay.
    void drawForeignAnnotations(int pageIndex, QPainter& painter) const;
    // Draws the other programs' annotations that the sheet view keeps drawing (displayed
    // highlights, multiplied with the page) into the sheet view, within the view rectangle.
    void drawSheetAnnotations(int pageIndex, QPainter& painter, const QRectF& viewRect) const;

    // --- Pointer events (overlay coordinates) ------------------------------------------------

    void mouseDown(const QPointF& point, const PointerEvent& event);
    void mouseDragged(const QPointF& point, const PointerEvent& event);
    void mouseUp(const QPointF& point, const PointerEvent& event);
    void mouseMoved(const QPointF& point, const PointerEvent& event);
    void rightMouseDown(const QPointF& point, const PointerEvent& event);
    std::optional<PagePoint> rotationHandlePoint(const QList<Markup>& markups) const;
    bool isOnRotationGrab(const QPointF& overlayPoint) const;
    bool propertiesBarPrefersBelow() const;

    // --- Snapping --------------------------------------------------------------------------

    // The point to give the tool, and the snap target it came from. With Alt held the
    // point passes unchanged; otherwise it snaps to the sheet's linework or a markup's
    // characteristic point within the snap distance, or is straightened about a move/copy
    // base point or a handle-aim anchor.
    PagePoint applyingSnap(const PagePoint& point, const PointerEvent& event);
    // The nearest snap point of the current sheet within radius page points: linework or a
    // markup point (a markup point at the same distance wins), skipping the excluded ids.
    std::optional<PagePoint> sheetSnapTarget(const PagePoint& near, double radius, const QSet<QUuid>& excluding);
    PagePoint straighteningDisplacement(const PagePoint& point, const PointerEvent& event) const;
    // The sheet's linework index, built on the spot when no worker has delivered it yet;
    // null without a sheet at that index.
    std::shared_ptr<const VectorSnapIndex> snapIndex(int pageIndex);
    // Starts building the linework index of a sheet on a worker thread, unless it exists or
    // is being built. The result is filed under the page object, so moving sheets around
    // while it is built does not mix them up.
    void prepareSnapIndex(int pageIndex);
    // Whether a sheet's index is ready (built or delivered by a worker).
    bool hasSnapIndex(int pageIndex) const;
    static bool angleLockIsOn();
    static bool snapsToLinework();
    // The steps angles can be held to, in degrees, in the order menus offer them.
    static QList<double> angleStepChoices();
    // "15°" for a whole number of degrees, "22.5°" (one decimal) for any other.
    static QString stepLabel(double degrees);
    // Called with every pointer-free redraw that may want a worker: for tests, how many
    // indexes were read on the main thread and on workers.
    int snapIndexesBuiltSynchronously() const { return m_snapIndexesBuiltSynchronously; }
    int snapIndexesBuiltOnWorkers() const { return m_snapIndexesBuiltOnWorkers; }

    // --- Overlay drawing ----------------------------------------------------------------------

    // Draws everything over the sheets, in a fixed order: the sessions' layer beneath the
    // markups (a comparison's composite), watermarks, the committed markups of the sheets
    // on screen (other programs' annotations beneath them), the active tool's preview, the
    // snap marker, the sessions' layer above the tool (a calibration's line), the
    // group-editing veil and frame, then the selection handles.
    // exposed is the part of the overlay being repainted (empty: all of it).
    void drawOverlayContent(QPainter& painter, const QRegion& exposed = QRegion());
    // Draws the running sessions' parts of a layer, in the order they started.
    void drawSessions(PaneSession::Layer layer, QPainter& painter);
    void drawWatermark(QPainter& painter);
    void drawCommittedMarkups(QPainter& painter);
    void drawCommittedMarkups(int pageIndex, QPainter& painter, QSet<QUuid>& liveSnipIDs);
    void drawSnapRing(const PagePoint& at, QPainter& painter) const;
    void dimEverythingExcept(const QList<Markup>& markups, QPainter& painter) const;
    void drawGroupContainer(const QList<Markup>& markups, QPainter& painter) const;
    // The overlay rectangle the snap marker covers when drawn at a page point of the
    // current sheet; empty without one.
    QRectF snapMarkerRect(const PagePoint& at) const;
    // Repaints what a pointer event may have changed over the sheet: the snap marker and
    // the active tool's preview, each where it was last drawn and where it is now.
    void repaintPointerFeedback();
    // Hands a pointer event at point (overlay coordinates) to the active tool through
    // handler, snapped, then repaints what the pointer changed; nothing off the sheets.
    void forwardSnapped(const QPointF& point, const PointerEvent& event,
                        void (ToolController::*handler)(const PagePoint&, const PointerEvent&));
    // For tests: the overlay rectangles repainted by the last pointer feedback.
    const QList<QRect>& lastPointerRepaint() const { return m_lastPointerRepaint; }
    // A markup's sheet index as an int; -1 (no sheet) for one beyond what an int holds, so
    // that a stray index from a file never wraps round onto another sheet.
    static int sheetIndex(const Markup& markup);
    static QColor containerColor();
    static QColor instrumentColor();

    // --- The committed-markup layer ------------------------------------------------------------

    // The tiles the committed markups of the sheets on screen are drawn from.
    CanvasMarkupLayer& markupLayer();
    // Whether markups are drawn through the layer: on unless AMBRELITH_MARKUP_LAYER is "0"
    // (read once); benchmarks compare both ways in one run.
    bool usesMarkupLayer() const { return m_usesMarkupLayer; }
    void setUsesMarkupLayer(bool on);
    // Draws a sheet's committed markups through the layer; false when the sheet is drawn
    // markup by markup (it holds snips, which keep bitmaps of their own).
    bool drawThroughMarkupLayer(int pageIndex, QPainter& painter);
    // Sets the layer's missing tiles of the sheets on screen going on workers, ahead of the
    // paint that shows them: the sheet view calls it before its own work.
    void startMarkupTiles();
    // Waits for the layer's tiles under way within region (the sheet view's coordinates), as
    // the overlay's paint in the same pass would; true when there were any. The sheet view
    // calls it once it has asked for its own tiles, so that those finished meanwhile show in
    // the pass that shows the markups.
    bool finishMarkupTiles(const QRegion& region);

    // --- Render caches -----------------------------------------------------------------------

    // True when the snip was dealt with through the bitmap cache; false when the caller
    // draws it directly.
    bool drawSnipThroughCache(const Markup& markup, int pageIndex, QPainter& painter);
    void scheduleSnipCacheRefresh();
    // Whether snips go through the cache: on unless AMBRELITH_SNIP_CACHE is "0" (read once).
    static bool usesSnipRenderCache();
    // The switch's rule for one value of the variable (absent: null).
    static bool snipCacheSwitch(const char* value);
    static constexpr qint64 snipCachePixelLimit = 24'000'000;
    // For tests: the cached snips and how many bitmaps were rendered so far.
    QList<QUuid> cachedSnipIDs() const { return m_snipRenderCache.keys(); }
    // Snip pictures drawn for the markup layer so far (for tests).
    int layerSnipPicturesDrawn() const { return m_layerSnipPicturesDrawn; }
    int snipBitmapsRendered() const { return m_snipBitmapsRendered; }
    bool snipCacheRefreshScheduled() const { return m_snipCacheRefreshScheduled; }

    // --- Instance copies and automatic group names ---------------------------------------

    // The group ids of the instance copies whose members are all among markups.
    QSet<QUuid> fullyCoveredInstanceGroups(const QList<Markup>& markups) const;
    // After markups were transformed as a whole (finals, position by position with
    // originals), the members of wholly transformed instance copies take their frame
    // through ride, so the copy's placement changes and not its definition. Partly
    // transformed copies keep their frames.
    QList<Markup> ridingInstanceFrames(const QList<Markup>& originals, const QList<Markup>& finals,
                                       const std::function<InstanceFrame(const InstanceFrame&)>& ride) const;
    // Linked copies of markups offset by (x, y) page points: whole instance copies join
    // their family, loose instance members become plain markups, and plain markups found a
    // new family (their sources are linked under "Copy as instance" here). The caller adds
    // the copies. Group frames are never copied.
    QList<Markup> instanceCopies(const QList<Markup>& markups, double x, double y);
    // "Group n" with the smallest n from 1 that no markup's group name holds.
    QString nextAutoGroupName() const;
    // The number a group name holds when it is "Group " and a whole base-10 integer (a
    // sign allowed); absent for other names and for numbers beyond what counts.
    static std::optional<qint64> autoGroupNumber(const QString& name);

    // --- Rotation, callout numbers and cloud notes ------------------------------------------

    void rotateSelection(double byDegrees);
    void setSelectionRotation(double degrees);
    void applyRotation(double byDegrees, const QList<Markup>& markups);
    // The largest number on the sheet plus one (1 when none); the largest integer stays.
    qint64 nextCalloutNumber(int pageIndex) const;
    void beginAddCloudNote();
    void beginCloudNote(const Markup& cloud, const PagePoint& boxAt);
    // Opens the text editor on a text box, callout or cloud note, selected alone.
    void beginEditingText(const QUuid& markupID);
    // Opens the text editor on one cell of a table (not pinned), the table selected.
    void beginCellEdit(const QUuid& markupID, const TableCellRef& cell);
    // Commits the cell being typed into and opens its neighbour (one of the two is 0); past
    // the grid's first or last row the sheet takes the keyboard back.
    void moveCellEdit(int byRows, int columns);
    // Stores a cell's text (none clears it) as one step "Edit cell", rows grown to fit.
    void setTableCellText(const std::optional<QString>& text, const TableCellRef& cell, const Markup& table);
    // Draws the picked cells of the selected table on the current sheet: merged cells
    // whole, one grey block with an accent outline.
    void drawTableCellSelection(QPainter& painter);

    // --- Tables (CanvasTables.cpp) ------------------------------------------------------------

    // The single selected markup when it is a table.
    std::optional<Markup> selectedTable() const;
    // The picked range of the selected table, always inside its grid; absent when nothing
    // of it is picked (or the pick names another markup).
    std::optional<TableCellRange> selectedTableRange() const;
    // The top-left picked cell's own alignment, else the table's; absent without a range.
    std::optional<MarkupTextAlignment> selectedTableCellAlignment() const;
    // Whether the top-left picked cell draws bold (header rows do unless it says otherwise).
    bool selectedTableCellIsBold() const;
    // The rotation of the markup's sheet in degrees; 0 when the sheet is missing.
    int pageRotation(const Markup& markup) const { return pageRotation(sheetIndex(markup)); }
    // The table commands. Each edits the selected table as one undo step under its own
    // name and does nothing to a pinned table; an edit that changes nothing leaves no step.
    // Each can… answers whether its command would act now, for menus and buttons.
    bool canEditSelectedTable() const;
    bool canAppendTableRow() const { return canEditSelectedTable(); }
    void appendTableRow();
    bool canAppendTableColumn() const { return canEditSelectedTable(); }
    void appendTableColumn();
    bool canInsertTableRow() const { return canEditSelectedTable(); }
    // Above (below) the top-left picked cell; at the first row when nothing is picked.
    void insertTableRow(bool below);
    bool canInsertTableColumn() const { return canEditSelectedTable(); }
    void insertTableColumn(bool after);
    bool canRemoveTableRows() const;
    // The picked rows from the bottom up, or the last row; then the pick is clamped.
    void removeTableRows();
    bool canRemoveTableColumns() const;
    void removeTableColumns();
    bool canSetTableHeaderRow() const { return canEditSelectedTable(); }
    // Also stores the choice as the header setting of new tables, whatever the table.
    void setTableHeaderRow(bool on);
    bool canFitTableToText() const { return canEditSelectedTable(); }
    void fitTableRowsToText();
    void fitTableToText();
    bool canDistributeTable() const { return canEditSelectedTable(); }
    void distributeTableRows();
    void distributeTableColumns();
    bool canSetTableCellStyle() const;
    // Every slot of the picked block takes the alignment (none: the table's) or emphasis.
    void setTableCellAlignment(const std::optional<MarkupTextAlignment>& alignment);
    void setTableCellBold(const std::optional<bool>& bold);
    bool canMergeTableCells() const;
    // Merges the picked block; the pick collapses to its top-left cell.
    void mergeTableCells();
    bool canSplitTableCell() const;
    void splitTableCell();
    static Markup appendingLeader(const PagePoint& head, const Markup& callout);

    // --- Selection handles and rotation instruments -----------------------------------------

    struct Handle
    {
        int id = 0;
        PagePoint point;
        bool operator==(const Handle&) const = default;
    };
    QList<Handle> handles(const Markup& markup) const;
    QList<Handle> modelHandles(const Markup& markup) const;
    void drawSelectionHandles(QPainter& painter);
    void drawRotationGrab(const QList<Markup>& markups, QPainter& painter) const;
    void drawRotationInstrument(const RotationDrag& drag, QPainter& painter) const;
    // "350°" for a turn of -10.4 degrees.
    static QString rotationLabel(double degrees);
    // A small rounded label centred on a point, as the dimension chips are drawn.
    QRectF drawDimensionChip(const QString& text, const QPointF& center, QPainter& painter) const;
    const std::optional<RotationDrag>& rotationDrag() const { return m_rotationDrag; }
    void setRotationDrag(const std::optional<RotationDrag>& drag);

    // --- Keys -------------------------------------------------------------------------------

    // True when the canvas consumed the key; otherwise it goes on to the sheet view.
    bool handleKey(const QKeyEvent* event);
    // Escape: the first of, in this order, the pane's own steps and the running sessions'
    // turns (PaneSession::EscapeRank) that takes it; then the select tool is picked. False
    // when nothing took it.
    bool escapeInTurn();

    // --- Selection and committing markups -------------------------------------------------

    // Every selected markup of the collection, in collection order.
    QList<Markup> selectedMarkups() const;
    // What a click on a markup selects: its whole group on its sheet, except inside the
    // group being edited, where members are picked one by one.
    QSet<QUuid> groupSelection(const Markup& markup) const;
    // Adds the set to the selection, or takes it out when all of it is selected already.
    void toggleSelection(const QSet<QUuid>& ids);
    // Shows a markup picked in the markups list on its sheet and selects it (with its group).
    void reveal(const Markup& markup);
    // The markups of the current sheet under a page point, topmost first, within the hit
    // tolerance of 6 view points.
    QList<Markup> hits(const PagePoint& point) const;
    // 6 view points in page points at a view scale (the scale taken as at least 0.0001).
    static double hitTolerance(double scaleFactor);
    // The one door for a new markup: it joins the group being edited, is added as one undo
    // step under actionName, becomes the whole selection, and the pane returns to Select.
    void addMarkup(const Markup& markup, const QString& actionName);
    // The markup as it is stored while a group is being edited: a member of that group when
    // it is drawn on the group's sheet.
    Markup joinedToEditedGroup(const Markup& markup) const;
    // Pins or unpins the selected markups on every sheet; one step when any changes.
    void setSelectionPinned(bool pinned);
    // Fits the single selected text box, callout or noted cloud to its text.
    void autosizeSelectedTextBox();
    // Applies an edit to the single selected, unpinned markup as one step under actionName;
    // refits its text box and callout elbows. An edit that changes nothing writes nothing.
    void amendSelection(const QString& actionName, const std::function<void(Markup&)>& edit);
    // Names any markup of the drawing (selected or not) as the step "Label markup": the
    // label trimmed, an empty one removed; nothing for a pinned or missing markup or an
    // unchanged label. No refit and no chrome refresh follow.
    void setLabel(const std::optional<QString>& label, const QUuid& markupID);

    // --- Typed sizes and live readouts -----------------------------------------------------

    struct DimensionInput
    {
        double first = 0;
        std::optional<double> second;
        bool operator==(const DimensionInput&) const = default;
    };
    struct DisplayAxes
    {
        PagePoint right;
        PagePoint down;
        bool operator==(const DisplayAxes&) const = default;
    };
    // A typed size: one positive number, or two joined by "x" or "×" (any case, spaces
    // around each); a decimal comma is taken as a point.
    static std::optional<DimensionInput> parseDimensionInput(const QString& text);
    // A millimetre value as chips and readouts show it: whole from 10 up, else one decimal
    // without a trailing ".0". No unit.
    static QString dimensionText(double mm);
    // The unit direction, in page space, a typed distance from start goes: toward the
    // pointer when it lies more than 8 view points away, else the sheet's screen-right.
    std::optional<PagePoint> typedAimDirection(const PagePoint& start, const std::optional<PagePoint>& toward,
                                               int pageIndex) const;
    // The page-space unit vectors that show as right and down on screen.
    std::optional<DisplayAxes> displayAxes(int pageIndex) const;
    // The live length readout, "12.5 mm", on a calibrated current sheet.
    std::optional<QString> dimensionReadout(double pointsLength) const;
    // The live box size readout, screen width first, "50 × 20 mm".
    std::optional<QString> boxSizeReadout(const PagePoint& corner, const PagePoint& otherCorner, int pageIndex) const;
    // A readout label whose text starts 14 view points right of and below a view point.
    void drawDistanceReadout(const QString& text, const QPointF& nearViewPoint, QPainter& painter) const;
    // The label of readouts and chips: the text in a box, on a pale rounded backing, which
    // is returned.
    QRectF drawReadoutLabel(const QString& text, const QRectF& textBox, QPainter& painter) const;
    // The text style of readouts and dimension chips.
    static QFont dimensionChipFont();
    static double angleLockStep();

    // --- Editing operations used here ---------------------------------------------------------

    std::optional<Markup> selectedMarkup() const;
    QList<Markup> selectedMarkupsOnCurrentSheet() const;
    void suppressMarkups(const QSet<QUuid>& ids);
    void redisplayCurrentSheet();
    void deleteSelection();
    void dismissSnipCaptureOffer();
    void showSnipCaptureOffer(const SnipCaptureOffer& offer);
    PaneSelectTool* selectController() const;
    std::optional<PageCalibration> currentCalibration() const;
    // A group's own scale in millimetres per page point: its first member's, or for a group
    // being edited that has no members yet, the scale remembered for it; absent when unscaled.
    std::optional<double> groupScale(const QUuid& groupID) const;
    // The scale of the group the selection forms; absent unless the selection is one group.
    std::optional<double> selectionGroupScaleMMPerPoint() const;
    std::optional<PageCalibration> workingCalibration() const;
    // True when the current sheet holds a measurement that is not a legend.
    bool currentPageHasMeasurements() const;
    // Adds a legend of the current sheet's measurements in the middle of what the pane
    // shows, as the step "Place legend", and selects it.
    void placeLegend();
    // The settings a new measurement of a tool starts with: info, unless a style armed for
    // that tool carries a measurement of the same type, whose unit, precision, count symbol
    // and size, thickness and label switch then replace info's (type and scale stay).
    MeasurementInfo measurementInfo(const MeasurementInfo& info, ToolKind kind) const;
    // Arms a remembered capture for placing with the snip tool.
    void armSnipPaste(const SnipEntry& entry);
    std::optional<PageCalibration> effectiveCalibration(const PagePoint& point, int pageIndex) const;
    void openDimensionEntry(const std::optional<QString>& draft);
    void beginDimensionEdit(const ShapeDimension& dimension);
    // Makes the kind's drawing tool active with the markup's look (style, font size,
    // measurement settings) for what it draws next.
    void armTool(ToolKind kind, const Markup& markup);
    // Arms the drawing tool of a style-mode library tool with its first markup's look.
    void applyStyle(const SavedTool& tool);
    // "similar markups", "similar " and a markup's label, else its type in lower case.
    static QString similarStampName(const QList<Markup>& markups);
    // Arms a stamp that places copies of the markups.
    void armSimilarStamp(const QList<Markup>& markups);
    // Arms a stamp for the next click: a half-drawn markup is dropped, the selection tool
    // becomes active, the selection is cleared.
    void armStamp(const SavedTool& tool);
    // Arms a detail of the detail library, placed at true size on a calibrated sheet.
    void armDetail(const DetailRecord& detail);
    // The factor a click places the armed stamp at: capture scale over sheet scale for a
    // detail, else 1.
    double stampClickScale(const PagePoint& point, int pageIndex) const;
    // Puts a stamp down on the current sheet at a point, sized by scale (exactly 1: the click
    // scale), as one step "Place " + its name; selects it and uses the stamp up. A stamp
    // with a prompt markup opens the text editor on it, its text selected.
    void placeStamp(const SavedTool& tool, const PagePoint& point, double scale);
    // "Create similar": a selection of the current sheet that holds no legend.
    bool canCreateSimilarToSelection() const;
    // Arms the drawing tool of a single drawn markup with its look, or a similar stamp.
    void createSimilarToSelection();
    // Picks up the selected markup's style and font size for painting onto others.
    void armFormatPainter();
    void beginTextSession(std::unique_ptr<PaneTextEdit> session);
    void endTextSession();
    // Arms the stamp of a steel section at the working scale of the current sheet.
    void armProfileStamp(const QString& designation);
    // Opens the section picker on a family (beginSectionPicker); an open one is replaced.
    void beginProfilePicker(SteelProfiles::Family family);
    void beginEditingGroup(const QUuid& groupID);
    // The aim's base mark at a point of the current sheet, and the dashed line from the
    // anchor to the pointer with its length on a calibrated sheet.
    void drawAimMark(const PagePoint& point, QPainter& painter) const;
    void drawAimDisplacement(const PagePoint& from, const PagePoint& to, QPainter& painter) const;
    // Picks a cell of a table, or with extending a block from the cell picked first; the
    // markup selection stays as it is.
    void selectTableCell(const TableCellRef& cell, const Markup& table, bool extending);
    void beginFormatPainter(const FormatPainterSession& session);
    // Restyles the topmost markup under the point with the format painter's look.
    void paintFormat(const PagePoint& at);

    // --- Groups, group scales and instance copies -------------------------------------------

    // Every markup of the group on every sheet, in collection order, its frame included.
    QList<Markup> markupsInGroup(const QUuid& groupID) const;
    // The group the selection forms: one group identity shared by every selected markup.
    std::optional<QUuid> selectionGroupID() const;
    // Group is offered when the selection is not one group and holds nothing pinned (also
    // with nothing selected: Group then starts an empty group and enters it).
    bool canGroupSelection() const;
    bool canUngroupSelection() const;
    // Binds the selected markups of the current sheet into a new group, one step "Group"; a
    // whole instance copy with plain markups takes them in. Nothing selected: enters a new
    // framed empty group whose members are what is drawn or placed next.
    void groupSelectedMarkups();
    // Frees the selected markups of the current sheet from their groups and families, one
    // step "Ungroup"; they stay selected.
    void ungroupSelectedMarkups();
    std::optional<QString> selectionGroupName() const;
    // Renames the selection's group (or the given group) on every sheet, trimmed; blank
    // clears the name. One step "Rename group".
    void setGroupName(const std::optional<QString>& name);
    void setGroupName(const std::optional<QString>& name, const QUuid& groupID);
    bool selectionGroupFramed() const;
    bool editingGroupFramed() const;
    void setGroupFramed(bool framed, const QUuid& groupID);
    std::optional<EmptyGroupSeed> emptyGroupSeed(const QUuid& groupID) const;
    // Sets (a finite scale above 0) or clears (none) a group's own scale and brings its
    // lengths, paths, areas, page-scale triangles and sections to it, one step "Set group
    // scale". False, and nothing changes, for another number or a group with a pinned member.
    bool setGroupScale(std::optional<double> mmPerPoint, const QUuid& groupID);
    // The scale of the smallest scaled group whose bounds (frame included) hold the point
    // (ScaledGroupAreas' rule; markups are brought to a scale by MarkupClipboard::rescaled).
    std::optional<double> groupScaleFactor(const PagePoint& point, int pageIndex) const;
    // The family of the one instance copy the selection forms; absent otherwise.
    std::optional<QUuid> selectionInstanceID() const;
    // How many copies the selected copy's family has; 0 when the selection is not a copy.
    int selectionInstanceCount() const;

    // --- Menu editing commands ------------------------------------------------------------

    // Drops every markup not on the current sheet from the selection; the rest, in drawing order.
    QList<Markup> narrowSelectionToCurrentSheet();
    bool selectionContainsPinned() const;
    // The selection on the current sheet as one new tool of the tool library, named by
    // libraryName(); nothing for no markups or a pinned one among them.
    void addSelectionToLibrary();
    // "Symbol" for several markups; else the first 24 characters of its text, a rebar's code
    // and shape name, a built-in symbol's name, the drawing tool's name, or "Markup".
    static QString libraryName(const QList<Markup>& markups);
    // The selection on the current sheet as one new detail of the detail library, named by
    // libraryName() and carrying where it came from; nothing for no markups or a pinned one
    // among them.
    void sendSelectionToDetailLibrary();
    // Where a capture of a sheet comes from: the drawing's file name (absent for a drawing never
    // saved) and the sheet's title; both absent without a drawing.
    struct CaptureProvenance
    {
        std::optional<QString> documentName;
        std::optional<QString> sheetLabel;
    };
    CaptureProvenance captureProvenance(int pageIndex) const;
    bool canRestackSelection(MarkupCollection::StackingChange change) const;
    void restackSelection(MarkupCollection::StackingChange change);
    // "Bring to front", or "Bring to front (3 markups)" for several.
    static QString restackActionName(MarkupCollection::StackingChange change, qsizetype count);
    // A quarter turn of the selection on the current sheet about the centre of its bounds;
    // text boxes refit their height, callout elbows follow, table rows grow to their text.
    void rotateSelectionQuarterTurn(bool clockwise);
    // Mirrors the selection on the current sheet about the centre of its bounds, left and
    // right (horizontally) or up and down as the sheet is shown.
    void flipSelection(bool horizontally);

    // --- Handle aim and dimension entry -----------------------------------------------------

    // A typed length, or width and height, handed to the drawing tool.
    void commitDimensionEntry(const QString& input);
    // A typed diameter or radius (by the circle entry mode) handed to the drawing tool.
    void commitCircleDimensionEntry(double mm);
    void setCircleEntryMode(CircleEntryMode mode);
    // The scale a typed-size bar converts with: the working calibration.
    std::optional<PageCalibration> typedDistanceCalibration() const { return workingCalibration(); }

    // --- Dimension chips and dimension edit ---------------------------------------------------

    // The chips of a markup: segment lengths, box width and height, or a circle's diameter.
    QList<DimensionLabel> dimensionLabels(const Markup& markup) const;
    // The chips drawn, their rectangles remembered for clicks.
    void drawDimensionLabels(const Markup& markup, QPainter& painter);
    // Sets the edited dimension to a real length in millimetres as "Set dimension".
    void commitDimensionEdit(double mm);
    // The scale chips and dimension edits read: the group's own, else the page's.
    std::optional<double> dimensionScale(const Markup& markup) const;
    bool dimensionEditHasScale() const;
    // A box sized as seen on screen (page points), its on-screen top-left corner kept.
    Markup settingDisplayedBoxSize(const Markup& markup, std::optional<double> width,
                                   std::optional<double> height) const;
    // Prints the drawing, the given sheets chosen beforehand (empty: none, as the menu's
    // Print does): commits the text being typed, so that it prints, then asks the drawing.
    void beginPrint(const QList<int>& pageIndices);

    // --- Markup clipboard and other sheets ------------------------------------------------

    // Copy: the selection narrowed to the current sheet goes to the markup clipboard (pinned
    // markups too).
    void copySelection();
    // Cut: copies as Copy does and deletes the selection as one step "Delete markup(s)";
    // nothing when the selection is empty or holds a pinned markup.
    void cutSelection();
    // Paste: an image another program copied after the program's last internal copy, else
    // the newer of the markup clipboard and the newest remembered snip.
    void pasteFromClipboards();
    // Pastes the markup clipboard onto the current sheet as one step "Paste": independent
    // copies at the scale that governs where they land, 12 page points further right and
    // down for each paste back onto the sheet they came from; the copies become the selection.
    void pasteCopiedMarkups();
    // Remembers the image on the system clipboard as a new snip entry and arms it.
    void pasteImageFromSystemPasteboard();
    // Image bytes as a snip entry, no larger than 60 % of the current sheet's shorter side;
    // absent when the bytes are no image, with the reason in error when asked.
    std::optional<SnipEntry> imageSnipEntry(const QByteArray& bytes, QString* error = nullptr) const;
    // Duplicates every selected markup on its own sheet, 12 page points right and down, as one
    // step; pinned markups too (the copies are unpinned).
    void duplicateSelection();
    // Independent copies of markups on toPage (each on its own page when none), at the scale
    // that governs where they land, moved offset page points right and down; not added.
    QList<Markup> copies(const QList<Markup>& markups, std::optional<int> toPage, double offset) const;
    // Moves the selected markups that lie on other sheets to a sheet, ids, groups and
    // instance links kept, as one step; refused for a selection holding a pinned markup.
    void moveSelectionToSheet(int pageIndex);
    // Copies the selected markups onto a sheet (the one they lie on too) as one step.
    void copySelectionToSheet(int pageIndex);
    // Shows a sheet, the view before it kept for Back, and selects ids on it.
    void goToSheetAndSelect(int pageIndex, const QSet<QUuid>& ids);

signals:
    void willChange();

private:
    // What a pass through the layer does for a page: sets its missing tiles going, waits for
    // those under way, or paints it.
    enum class LayerStep { start, finish, paint };
    bool throughMarkupLayer(int pageIndex, LayerStep step, const QRegion& exposed, QPainter* painter = nullptr);
    void changeActiveToolKind(ToolKind previous);
    void giveFocusBack();
    void applyEntryDimension(const TypedDimension& dimension);

    // Change propagation.
    void invalidate(const QList<MarkupCollection::ChangedRegion>& regions);
    // Between these, the follow-up of each change of the drawing (legends, group frames, the
    // chrome) waits, and runs once for every page changed when the last batch ends: an
    // operation on many markups, or an undo or redo of one, costs one follow-up, not one per
    // markup. Batches nest.
    void beginChangeBatch();
    void endChangeBatch();
    // Runs work as one batch.
    void inChangeBatch(const std::function<void()>& work);
    int m_changeBatchDepth = 0;
    QSet<int> m_changeBatchPages;
    void pagesDidChange();
    void endPageBoundSessions();
    void scheduleInstanceSync();
    void fireInstanceSync();
    void syncLegends(const QSet<int>& pages);
    void syncGroupFrames(const QSet<int>& pages);
    // The range of the selected table, as picked (unclamped); absent as selectedTableRange.
    std::optional<TableCellRange> pickedTableRange() const;
    // Brings a pick of the selected table back into its grid; refreshes the chrome.
    void clampTableSelection();
    // The same without refreshing, after every change of the drawing.
    void keepTableSelectionInGrid();
    // Whether an edit of a table leaves it as the user sees it (the corners of its box may
    // have been written in another order).
    static bool tableEditChangesNothing(const Markup& edited, const Markup& table);
    // The common frame of the table commands: the selected unpinned table edited by edit
    // and written under actionName when it changed.
    void editSelectedTable(const QString& actionName, const std::function<Markup(const Markup&, int)>& edit);
    enum class InstanceSyncMode { carryEdits, recordOnly };
    // Carries the edit of one copy over to its siblings (carryEdits) or only records every
    // copy as it stands (recordOnly, after an undo or redo).
    void syncInstances(InstanceSyncMode mode = InstanceSyncMode::carryEdits);
    // Whether the drawing's undo manager is undoing or redoing a step now.
    bool isReplayingUndo() const;
    // The name of the step under way, for edits that follow it; fallback when none is.
    QString followUpActionName(const QString& fallback) const;

    // Overlay and sheet-view (viewport) coordinates; the overlay lies exactly over the view.
    QPointF viewPointFromOverlay(const QPointF& point) const { return m_coordinates.viewPointFromOverlay(point); }
    QPointF overlayPointFromView(const QPointF& point) const { return m_coordinates.overlayPointFromView(point); }
    PdfDocument viewDocument() const { return m_coordinates.viewDocument(); }
    bool isContinuous() const { return m_coordinates.isContinuous(); }
    // Renders annotations of a page into painter, whose coordinates are the view's moved
    // by offset, within the view rectangle shown.
    void drawAnnotations(const QList<PdfObject>& annotations, int pageIndex, QPainter& painter, const QRectF& shown,
                         const QPointF& offset) const;

    std::shared_ptr<MarkupCollection> m_collection;
    QPointer<DrawingView> m_pdfView;
    QPointer<MarkupOverlayView> m_overlay;
    PaneCoordinates m_coordinates{m_pdfView, m_overlay};
    ToolKind m_activeToolKind = ToolKind::select;
    std::optional<SavedTool> m_armedStamp;
    std::optional<TransientStyle> m_transientStyle;
    PaneSelection m_selection;
    std::unique_ptr<PaneTextEdit> m_textSession;
    std::optional<TableSelection> m_tableSelection;
    std::map<ToolKind, std::unique_ptr<ToolController>> m_tools;
    std::unique_ptr<ToolController> m_stampController;
    std::unique_ptr<ToolController> m_formatPainterController;
    std::shared_ptr<UndoHistory> m_undoHistory;
    bool m_hasWiredCollection = false;
    std::shared_ptr<CollectionChangeFeed> m_changeFeed;
    QList<QMetaObject::Connection> m_feedConnections;
    bool m_isFocusedPane = true;
    int m_pagesGeneration = 0;
    // The collection's page-structure generation the sessions were last checked against.
    quint64 m_sessionsPageStructure = 0;
    int m_lastKnownPageIndex = 0;
    PdfPage m_lastKnownPage;
    std::optional<QUuid> m_editingGroupID;
    QHash<QUuid, EmptyGroupSeed> m_emptyGroupSeeds;
    QHash<QUuid, QHash<QUuid, QList<Markup>>> m_instanceShadow;
    bool m_isSyncingInstances = false;
    int m_instanceSyncCount = 0;
    bool m_instanceSyncPending = false;
    QSet<QUuid> m_suppressedMarkupIDs;
    std::optional<QUuid> m_adHocStampID;
    std::optional<DetailRecord> m_armedDetail;
    std::optional<SnipCaptureOffer> m_snipCaptureOffer;
    bool m_typedEntryNeedsFocus = false;
    bool m_typedEntrySelectsAll = true;
    CircleEntryMode m_circleEntryMode = CircleEntryMode::diameter;
    QList<DimensionLabelHit> m_dimensionLabelHitRects;
    std::optional<FormatPainterSession> m_formatPainter;
    // The running sessions, in the order they started, and those ended during the event
    // under way, kept until it has been handled: an ending session may be deep in its own
    // tool's call.
    std::vector<std::unique_ptr<PaneSession>> m_sessions;
    std::vector<std::unique_ptr<PaneSession>> m_endedSessions;
    bool m_endedSessionsDropScheduled = false;
    // The running session whose tool wins the pointer now; null when none lends one.
    PaneSession* sessionLendingTool() const;
    bool m_syncingGroupFrames = false;
    quint64 m_collectionChanges = 0;
    bool m_syncingLegends = false;
    std::optional<PagePoint> m_currentSnapTarget;
    // Where the snap marker and the tool's preview were last drawn (overlay coordinates),
    // and what the last pointer event repainted.
    QRectF m_paintedSnapMarker;
    QRectF m_paintedPreview;
    QList<QRect> m_lastPointerRepaint;
    void repaintOverlayRects(const QList<QRectF>& rects);
    std::optional<RotationDrag> m_rotationDrag;

    // Snapping: linework indexes by page object number, and builds under way on workers.
    std::shared_ptr<const VectorSnapIndex> buildSnapIndex(int pageIndex, int objectNumber);
    QHash<int, std::shared_ptr<const VectorSnapIndex>> m_pageSnapIndexes;
    QSet<int> m_snapIndexesInFlight;
    // The document the indexes belong to; another one shown drops them (object numbers are
    // per document), and the epoch tells late worker results of the old one apart.
    void followSnapDocument();
    PdfDocument m_snapDocument;
    int m_snapEpoch = 0;
    int m_snapIndexesBuiltSynchronously = 0;
    int m_snapIndexesBuiltOnWorkers = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // The committed-markup layer, the ids it was last told to leave out, and the part of
    // the overlay the drawing pass under way repaints.
    std::shared_ptr<CanvasMarkupLayer> m_markupLayer;
    static bool markupLayerSwitch();
    bool m_usesMarkupLayer = markupLayerSwitch();
    QSet<QUuid> m_markupLayerLeavesOut;
    // The program's text highlights of each sheet, read from the collection again after a
    // change there: the sheet view paints them on every repaint.
    mutable QHash<int, QList<Markup>> m_sheetTextHighlights;
    mutable PdfDocument m_sheetTextHighlightsDocument;
    // Forgets them when the view shows another document; keeps a sheet's as read.
    void followSheetTextHighlightsDocument() const;
    void keepSheetTextHighlights(int pageIndex, QList<Markup> highlights) const;
    QRegion m_exposed;
    void followLeftOutMarkups();
    // Snips in the layer: workers may not read the document, so each snip is drawn on the
    // main thread into a picture of the part a batch of tiles needs, which the workers copy
    // in its place in the drawing order. Kept per sheet while the snip and the scale stay
    // and the part needed lies within it; forgotten with the layer's tiles.
    struct LayerSnipPicture
    {
        Markup markup;
        QTransform pageToDevice;
        QRect area; // device pixels of the page the picture holds
        QImage image;
    };
    QHash<int, QHash<QUuid, LayerSnipPicture>> m_layerSnipPictures;
    int m_layerSnipPicturesDrawn = 0;
    // The drawer of a sheet's markups for the layer, the sheet turned by rotation.
    std::function<void(QPainter&, const Markup&)> layerDrawer(int pageIndex, int rotation,
                                                              const QList<std::shared_ptr<const Markup>>& markups,
                                                              const QTransform& pageToDevice, const QRect& area);

    // Snip render cache.
    struct SnipCacheSignature
    {
        Markup markup;
        double zoom = 0;
        double backingScale = 0;
        int rotation = 0;
        bool operator==(const SnipCacheSignature&) const = default;
    };
    struct SnipCacheEntry
    {
        SnipCacheSignature signature;
        QImage image;
    };
    QHash<QUuid, SnipCacheEntry> m_snipRenderCache;
    double m_snipCacheLastZoom = 0;
    qint64 m_snipCacheZoomChangedAt = -1'000'000;
    bool m_snipCacheRefreshScheduled = false;
    int m_snipBitmapsRendered = 0;
    double backingScale() const;
    void drawCachedImage(const QImage& image, const QRectF& rect, double scale, bool stretch, QPainter& painter) const;

    // Clipboard helpers: the scale governing a markup where it lies (its group's, the edited
    // group's, the innermost scaled group's under its centre, its sheet's; only finite
    // scales above 0 count), the markup read at it, the step's final name, a sheet's presence.
    std::optional<double> targetScale(const Markup& markup, const ScaledGroupAreas& areas) const;
    Markup rescaledForTarget(const Markup& markup, const ScaledGroupAreas& areas) const;
    void nameStep(const QString& actionName);
    // The selected markups sheet by sheet, each sheet's bottom first: copies stack as their
    // originals do.
    QList<Markup> selectedMarkupsInDrawOrder() const;
    bool hasSheet(int pageIndex) const;

};

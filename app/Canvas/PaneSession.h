#pragma once

#include "MarkupModel/PagePoint.h"
#include "MarkupModel/Watermark.h"
#include "SheetView/SheetHighlight.h"

#include <QChar>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class CanvasController;
class QPainter;
class QWidget;
class ToolController;

// A piece of work that runs on a pane for a while beside the picked tool: calibrating a
// sheet, a search, a comparison, cropping or aligning a snip, picking a section. The canvas
// hosts sessions through this class only: it starts them (CanvasController::startSession),
// routes the pointer to the tool a session lends, draws a session in its place in the
// overlay's order, shows its floating panel, offers it Escape in its turn and ends it. It
// knows no session by type; each feature keeps its session, its entry points and its rules
// in its own folder. Main thread only.
class PaneSession
{
public:
    // Places in the pane's Escape order, lower first. The canvas's own steps lie between
    // them: a tool's work in progress is cancelled at toolWork, the selection is cleared at
    // selection, the select tool is picked last.
    enum EscapeRank : int {
        snipCaptureOffer = 10,
        toolWork = 20,
        handleAim = 25,
        calibration = 30,
        sectionPicker = 40,
        watermark = 50,
        overlayComparison = 60,
        moveCopy = 70,
        search = 80,
        snipCrop = 90,
        snipAlign = 100,
        selection = 150,
        editedGroup = 160,
    };
    // Places in tool routing, lower first: the first running session that lends a tool wins
    // over the others, over an armed stamp and over the picked tool kind.
    enum ToolRank : int {
        calibrationLine = 10,
        overlayInstrument = 20,
        instrument = 40,
        formatPainter = 50,
        snipCropTool = 60,
        snipAlignTool = 70,
    };
    // Where a session draws in the overlay: beneath the committed markups (a comparison's
    // composite), or over the tool's preview and the snap marker (a finished calibration
    // line), below the group veil and the selection handles.
    enum class Layer { beneathMarkups, aboveTool };

    // The shared rules of starting a session, which the canvas applies.
    struct Start
    {
        // An open text edit is committed first.
        bool commitsTextEdit = true;
        // An armed stamp is put away and the select tool picked.
        bool picksSelectTool = false;
    };

    explicit PaneSession(CanvasController& canvas) : m_canvas(&canvas) {}
    virtual ~PaneSession() = default;
    PaneSession(const PaneSession&) = delete;
    PaneSession& operator=(const PaneSession&) = delete;

    CanvasController& canvas() const { return *m_canvas; }
    // Whether the canvas still runs the session (false once ended).
    bool isRunning() const { return m_running; }

    // --- Tool routing ------------------------------------------------------------------------

    // The tool that takes the pane's pointer now; null when the session lends none now.
    virtual ToolController* tool() { return nullptr; }
    virtual int toolRank() const { return 1000; }

    // --- Escape --------------------------------------------------------------------------------

    // The session's place in the Escape order (an EscapeRank or a number between them).
    virtual int escapeRank() const = 0;
    // What Escape does in the session's turn: true when it took the key. By default the
    // session ends.
    virtual bool escape();

    // --- Typing and straightening ----------------------------------------------------------

    // A character typed on the sheet without a modifier (a digit, a decimal point, a minus):
    // true when the session took it into its typed value.
    virtual bool typeCharacter(QChar c)
    {
        (void)c;
        return false;
    }
    // The page point of the current sheet the pointer is straightened about (held to the
    // angle steps, aligned with the sheet's linework); absent for none.
    virtual std::optional<PagePoint> straighteningAnchor() const { return std::nullopt; }

    // --- Drawing and the cursor ---------------------------------------------------------

    virtual void draw(QPainter& painter, Layer layer)
    {
        (void)painter;
        (void)layer;
    }
    // What the session tints on a sheet beneath the markups (a search's matches), in page
    // space; the sheet view asks for the sheets it shows.
    virtual QList<SheetHighlight> sheetHighlights(int pageIndex) const
    {
        (void)pageIndex;
        return {};
    }
    // A comparison shows the sheets as they are compared: the stored watermarks stay off.
    virtual bool hidesWatermarks() const { return false; }
    // The watermark shown on a sheet in place of its stored one while the session runs (a
    // draft being edited; one without content shows none); absent keeps the stored one.
    virtual std::optional<WatermarkSpec> watermarkDraft(int pageIndex) const
    {
        (void)pageIndex;
        return std::nullopt;
    }
    // The pointer's shape over the pane while the session runs; absent: the tool's.
    virtual bool wantsCrosshair() const { return false; }

    // --- Floating panel ---------------------------------------------------------------------

    struct Panel
    {
        QString title;
        // A panel with a text field (the search): Escape in the field ends the session and
        // gives the keyboard back to the sheet.
        bool hasField = false;
        bool fieldTakesTyping = true;
    };
    // Where a panel may be placed: the pane's rectangle and the window's, in window
    // coordinates, and the mapping of an overlay rectangle into them.
    struct PanelFrame
    {
        QRectF pane;
        QRectF window;
        std::function<QRectF(const QRectF& overlayRect)> windowRectOf;
    };
    // The session's floating panel; absent when it has none.
    virtual std::optional<Panel> panel() const { return std::nullopt; }
    // The panel's content, made the first time the panel shows (the panel owns it); null for
    // a panel that shows its title alone.
    virtual QWidget* makePanelContent(QWidget* parent)
    {
        (void)parent;
        return nullptr;
    }
    // Brings the content in line with the session, at every layout of the chrome.
    virtual void syncPanelContent(QWidget* content) { (void)content; }
    // The panel's wanted top-left corner in window coordinates for its size, before it is
    // kept inside the window; absent hides it.
    virtual std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const
    {
        (void)size;
        (void)frame;
        return std::nullopt;
    }
    // True once when the panel's field should take the keyboard at the next layout.
    virtual bool takePanelFocusRequest() { return false; }

    // --- Life -------------------------------------------------------------------------------------

    // The sheet the session works on: it ends once that sheet is no longer on screen.
    virtual std::optional<int> boundSheet() const { return std::nullopt; }
    // Asked after the drawing's sheets were inserted, removed, moved or turned, and after
    // markups went: false ends the session.
    virtual bool survivesPageStructureChange() const { return true; }
    // What the user does on the pane that ends the session: picking another tool kind,
    // arming a stamp, arming a remembered snip for placing, picking up the format painter,
    // deleting the selected markups or moving them to another sheet, opening an overlay
    // comparison.
    enum class PaneEvent {
        toolPicked,
        stampArmed,
        snipPasteArmed,
        formatPainterArmed,
        selectionRemoved,
        comparisonStarted
    };
    virtual bool endsOn(PaneEvent event) const
    {
        (void)event;
        return false;
    }
    // Whether ending it gives the keyboard back to the sheet.
    virtual bool returnsFocusOnEnd() const { return false; }

protected:
    // Lets go of what the session holds in the pane (its tool's work in progress, …); called
    // once by the canvas as the session ends, before the pane's chrome is refreshed. The
    // session object lives on until the event under way has been handled.
    virtual void end() {}
    // Called once the session is no longer among the running ones: what follows its end
    // (selecting what it worked on, redrawing the sheet).
    virtual void ended() {}

private:
    friend class CanvasController;
    CanvasController* m_canvas;
    bool m_running = true;
};

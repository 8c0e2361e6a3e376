/*
 * Runs the three-point scale of one snip as a pane session. It owns a SnipAlignTool whose clicks
 * reach record(), which alternates between a spot on the snip and its match on the drawing and
 * solves at the third pair. solve() asks SnipAlignment for candidate fits and stores one of three
 * outcomes, writing a faithful unturned fit to the collection at once. accept() applies a chosen
 * candidate later, while retake() and clearClicks() wind back. The panel is a SnipAlignBar
 * resynced from this state, and the snip context-menu entries that start the session are installed
 * here.
 */
#include "SnipAlignSession.h"

#include "SnipAlignBar.h"
#include "SnipAlignTool.h"
#include "SnipCropSession.h"

#include "Canvas/CanvasController.h"
#include "Tools/SelectTool.h"

#include "Persistence/MarkupCollection.h"
#include "Snapping/VectorSnapIndex.h"
#include "SnipEngine/SnipEngine.h"

#include <QMenu>

SnipAlignSession::SnipAlignSession(CanvasController& canvas, const QUuid& snipID, int pageIndex)
    : PaneSession(canvas), m_snipID(snipID), m_pageIndex(pageIndex), m_tool(std::make_unique<SnipAlignTool>(&canvas))
{
}

SnipAlignSession::~SnipAlignSession() = default;

// A rotation that is absent or exactly 0 passes; any other value rules the snip out.
bool SnipAlignSession::canAlign(const Markup& markup)
{
    return markup.kind == MarkupKind::snip && !markup.isPinned() && markup.snipData &&
           (!markup.rotation || *markup.rotation == 0);
}

SnipAlignSession* SnipAlignSession::begin(CanvasController& canvas, const QUuid& snipID)
{
    const std::optional<Markup> snip = canvas.collection().markup(snipID);
    if (!snip || !canAlign(*snip))
        return nullptr;
    // A running crop session is ended before this one starts, so the two are never open on the
    // canvas together.
    if (SnipCropSession* crop = canvas.session<SnipCropSession>())
        canvas.endSession(crop);
    SnipAlignSession* session =
        canvas.startSession(std::make_unique<SnipAlignSession>(canvas, snipID, int(snip->pageIndex)),
                            {.commitsTextEdit = true, .picksSelectTool = true});
    // The selection is cleared while aligning; ended() selects the snip again.
    canvas.select({});
    canvas.refreshChrome();
    return session;
}

void SnipAlignSession::record(const PagePoint& point)
{
    // Clicks made while an outcome is shown are dropped until retake() clears it.
    if (m_outcome)
        return;
    // Odd clicks set the snip point and even clicks pair it with the drawing point: six clicks
    // give pairs (1,2), (3,4) and (5,6), and the sixth solves.
    if (m_pendingOnSnip) {
        m_pairs.append({*m_pendingOnSnip, point});
        m_pendingOnSnip.reset();
    } else {
        m_pendingOnSnip = point;
    }
    if (m_pairs.size() == 3)
        solve();
    canvas().refreshChrome();
}

void SnipAlignSession::solve()
{
    // The clicks are copied and then cleared, so whichever outcome follows, the session holds no
    // clicks.
    const QList<SnipAlignment::Pair> pairs = m_pairs;
    m_pairs.clear();
    m_pendingOnSnip.reset();
    const std::optional<Markup> snip = canvas().collection().markup(m_snipID);
    if (!snip) {
        // A vanished snip ends up as a Disagreed outcome with no unturned candidate and 0 degrees.
        m_outcome = Disagreed{};
        return;
    }
    const QList<SnipAlignment::Candidate> candidates = SnipAlignment::snipAlignmentCandidates(*snip, pairs);
    std::optional<SnipAlignment::Candidate> straight;
    // The first zero-turn candidate is taken as the unturned fit.
    for (const SnipAlignment::Candidate& candidate : candidates) {
        if (candidate.quarterTurns == 0) {
            straight = candidate;
            break;
        }
    }
    // A faithful fit without turning wins even over a turned one that fits better.
    if (straight && straight->fit.isFaithful()) {
        canvas().collection().update(straight->markup, *snip, QStringLiteral("Scale snip to points"));
        m_outcome = Scaled{straight->fit};
        return;
    }
    // Reaching this line, a faithful first candidate always has a non-zero turn, because a
    // faithful unturned first candidate would have been taken as straight above.
    if (!candidates.isEmpty() && candidates.first().fit.isFaithful()) {
        m_outcome = WantsTurn{candidates.first()};
        return;
    }
    // The unturned fit, if any, is kept for "Scale anyway" and supplies the angle of the message;
    // without one the angle is 0.
    m_outcome = Disagreed{straight, straight ? straight->fit.rotationDegrees : 0};
}

void SnipAlignSession::accept(const SnipAlignment::Candidate& candidate)
{
    const std::optional<Markup> snip = canvas().collection().markup(m_snipID);
    // If the snip is gone, nothing is written and the outcome stays as it was.
    if (!snip)
        return;
    // The undo label names the turn only when the candidate has one.
    canvas().collection().update(candidate.markup, *snip,
                                 candidate.quarterTurns == 0 ? QStringLiteral("Scale snip to points")
                                                             : QStringLiteral("Turn and scale snip to points"));
    m_outcome = Scaled{candidate.fit};
    canvas().refreshChrome();
}

void SnipAlignSession::retake()
{
    m_pairs.clear();
    m_pendingOnSnip.reset();
    m_outcome.reset();
    canvas().refreshChrome();
}

void SnipAlignSession::clearClicks()
{
    m_pairs.clear();
    m_pendingOnSnip.reset();
    canvas().refreshChrome();
}

const VectorSnapIndex* SnipAlignSession::linework(const Markup& snip)
{
    // The flag is set before scanning, so a snip without a payload, a null page or no linework is
    // never scanned twice. An index is kept only when it holds entries, which is why null means no
    // linework.
    if (!m_scannedSnip) {
        m_scannedSnip = true;
        if (snip.snipData) {
            const PdfPage page = SnipEngine::page(*snip.snipData);
            if (!page.isNull()) {
                auto index = std::make_shared<const VectorSnapIndex>(page);
                if (index->count() > 0)
                    m_snipIndex = std::move(index);
            }
        }
    }
    return m_snipIndex.get();
}

ToolController* SnipAlignSession::tool()
{
    return m_tool.get();
}

std::optional<PaneSession::Panel> SnipAlignSession::panel() const
{
    return Panel{QStringLiteral("Three-point scale"), false};
}

QWidget* SnipAlignSession::makePanelContent(QWidget* parent)
{
    return new SnipAlignBar(this, parent);
}

void SnipAlignSession::syncPanelContent(QWidget* content)
{
    if (auto* bar = qobject_cast<SnipAlignBar*>(content))
        bar->sync(this);
}

std::optional<QPointF> SnipAlignSession::panelOrigin(const QSizeF& size, const PanelFrame& frame) const
{
    const std::optional<Markup> markup = canvas().collection().markup(m_snipID);
    if (!markup)
        return std::nullopt;
    const std::optional<QRectF> rect =
        canvas().overlayRect(markup->pageBounds(markup->geometryBounds()), markup->pageIndex);
    if (!rect)
        return std::nullopt;
    // Below the snip, or above it where the window ends first.
    const QRectF snip = frame.windowRectOf(rect->normalized());
    // With the window bottom at 800, a 150-high panel under a snip ending at 600 fits (762 ≤ 796)
    // at y 612. Under a snip ending at 700 it would overflow (862 > 796), so it goes above at the
    // snip's top minus 162.
    QPointF at(snip.center().x() - size.width() / 2, snip.bottom() + 12);
    if (at.y() + size.height() > frame.window.bottom() - 4)
        at.setY(snip.top() - size.height() - 12);
    return at;
}

void SnipAlignSession::end()
{
    // Cancelling the tool clears its cursor, its snap and the session's clicks.
    m_tool->cancel();
}

void SnipAlignSession::ended()
{
    // The snip is selected again only if it still exists.
    if (canvas().collection().markup(m_snipID))
        canvas().select({m_snipID});
}

namespace {

// A snip's context menu offers its crop and its three-point scale: entered as the library
// loads.
const bool snipMenuItemsInstalled = [] {
    // Both entries appear on every snip, enabled by canCrop and canAlign. The canvas is captured
    // by reference and the id by value, and the menu is the connection context, so each connection
    // goes with its menu.
    SelectTool::markupMenuItems().append([](QMenu& menu, CanvasController& canvas, const Markup& markup) {
        if (markup.kind != MarkupKind::snip)
            return;
        const QUuid id = markup.id;
        QAction* crop = menu.addAction(QObject::tr("Adjust crop"));
        crop->setEnabled(SnipCropSession::canCrop(canvas, markup));
        QObject::connect(crop, &QAction::triggered, &menu, [&canvas, id] { SnipCropSession::begin(canvas, id); });
        QAction* align = menu.addAction(QObject::tr("3-point scale…"));
        align->setEnabled(SnipAlignSession::canAlign(markup));
        QObject::connect(align, &QAction::triggered, &menu, [&canvas, id] { SnipAlignSession::begin(canvas, id); });
    });
    return true;
}();

} // namespace

/*
 * Carries out the move, copy, rotate and scale instrument: opening it on the current sheet's
 * selection, gathering clicks into a base point and, for rotate and scale, a reference point, then
 * committing the result to the collection. A static initializer fills the canvas's instrument
 * entry with begin and canBegin, so sheet commands reach the instrument through the canvas. click
 * is the hub: commitDistance turns a typed length into a target point and passes it to click, and
 * in the pivoting modes the final click derives an angle or factor for commitRotation or
 * commitScale. Every commit path ends in finish, which ends the session on the canvas, while
 * stepBack removes one point.
 */
#include "MoveCopySession.h"

#include "MoveCopyTool.h"

#include "Editing/MarkupClipboard.h"
#include "Persistence/MarkupCollection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The instrument's entry for the sheet view's commands, which the canvas offers without
// naming the instrument.
[[maybe_unused]] const bool moveCopyEntryRegistered = [] {
    // The lambda runs once while this file's statics are initialized; the flag only gives it a
    // place to run and is never read.
    CanvasController::InstrumentEntry& entry = CanvasController::instrumentEntry();
    entry.canBegin = [](const CanvasController& canvas, CanvasController::MoveCopyMode mode) {
        return MoveCopySession::canBegin(canvas, mode);
    };
    entry.begin = [](CanvasController& canvas, CanvasController::MoveCopyMode mode) {
        MoveCopySession::begin(canvas, mode);
    };
    return true;
}();

// Rotate and scale turn about the base point and need a reference point; move, copy and copy as
// instance need only a base and a target.
bool pivots(MoveCopySession::Mode mode)
{
    return mode == MoveCopySession::Mode::rotate || mode == MoveCopySession::Mode::scale;
}

} // namespace

MoveCopySession* MoveCopySession::begin(CanvasController& canvas, Mode mode)
{
    // The checks run in order (selection, page, pinned), and each failure returns null before any
    // session exists.
    const QList<Markup> selected = canvas.narrowSelectionToCurrentSheet();
    if (selected.isEmpty())
        return nullptr;
    const std::optional<int> page = canvas.currentPageIndex();
    if (!page)
        return nullptr;
    // A copy of a pinned markup is allowed (the copy is not pinned); nothing else is.
    if (mode != Mode::copy && canvas.selectionContainsPinned())
        return nullptr;
    // The ids are read after the selection call above, so they are whatever that call left
    // selected; pageIndex binds the session to this sheet, and click ends it once another page is
    // current.
    MoveCopySession* session =
        canvas.startSession(std::make_unique<MoveCopySession>(canvas, mode, canvas.selectedIDs(), *page));
    canvas.returnFocusToSheet();
    return session;
}

bool MoveCopySession::canBegin(const CanvasController& canvas, Mode mode)
{
    if (!canvas.currentPageIndex())
        return false;
    // The canvas is const here, so this reads the current sheet's selection rather than calling
    // the narrowing step that begin uses.
    const QList<Markup> selected = canvas.selectedMarkupsOnCurrentSheet();
    if (selected.isEmpty())
        return false;
    return mode == Mode::copy ||
           std::none_of(selected.cbegin(), selected.cend(), [](const Markup& m) { return m.isPinned(); });
}

MoveCopySession::MoveCopySession(CanvasController& canvas, Mode mode, const QSet<QUuid>& ids, int pageIndex)
    : PaneSession(canvas), mode(mode), ids(ids), pageIndex(pageIndex),
      m_tool(std::make_unique<MoveCopyTool>(&canvas, *this))
{
}

// Defined here, where MoveCopyTool is a complete type, since the header only declares it and the
// unique_ptr's destructor needs the full type.
MoveCopySession::~MoveCopySession() = default;

ToolController* MoveCopySession::tool()
{
    return m_tool.get();
}

void MoveCopySession::finish()
{
    canvas().endSession(this);
}

QList<Markup> MoveCopySession::markups() const
{
    // The collection's order (sheet, then identity text), without sorting the whole drawing.
    QList<Markup> found;
    // Ids whose markup is no longer in the collection are skipped, so the list can be shorter than
    // ids.
    found.reserve(ids.size());
    for (const QUuid& id : ids) {
        if (std::optional<Markup> markup = canvas().collection().markup(id))
            found.append(std::move(*markup));
    }
    return MarkupCollection::inCollectionOrder(std::move(found));
}

void MoveCopySession::setBasePoint(const PagePoint& point)
{
    // Only the first call acts; once a base point exists a later call is ignored instead of
    // counting as the second click.
    if (!basePoint)
        click(point);
}

bool MoveCopySession::typeCharacter(QChar c)
{
    // A typed distance (an angle in rotate mode, a factor in scale mode), once the base
    // point is set; a distance only on a calibrated sheet. The digits the strict number
    // reader takes: other scripts' digits and fractions would only make the draft unreadable.
    if (!basePoint)
        return false;
    const bool numeric = c >= u'0' && c <= u'9';
    const bool decimal = c == QLatin1Char('.') || c == QLatin1Char(',');
    const bool minus = c == QLatin1Char('-');
    // Move and copy distances need a calibration to convert millimetres into page points, so
    // without one no character is taken.
    if (!pivots(mode) && !canvas().workingCalibration())
        return false;
    // Only rotate takes a minus, for a clockwise turn; scale refuses it because commitScale needs
    // a factor above 0.001.
    if (!numeric && !decimal && !(minus && mode == Mode::rotate))
        return false;
    canvas().notifyWillChange();
    // An absent draft starts from empty: typing '1', '2', ',' and '5' builds "1", "12", "12," and
    // "12,5".
    distanceDraft = distanceDraft.value_or(QString()) + c;
    canvas().requestTypedEntryFocus(false);
    canvas().refreshChrome();
    return true;
}

void MoveCopySession::click(const PagePoint& point)
{
    if (!isRunning())
        return;
    CanvasController& pane = canvas();
    const std::optional<int> page = pane.currentPageIndex();
    // A click while another page is current ends the instrument with nothing changed.
    if (!page || *page != pageIndex) {
        finish();
        return;
    }
    if (!basePoint) {
        pane.notifyWillChange();
        basePoint = point;
        // Focus goes to the typed entry only when typeCharacter would accept a number, the same
        // test it applies.
        if (pivots(mode) || pane.workingCalibration())
            pane.requestTypedEntryFocus();
        pane.refreshChrome();
        return;
    }
    const PagePoint base = *basePoint;
    const double dx = point.x - base.x, dy = point.y - base.y;
    MarkupCollection& collection = pane.collection();

    if (!pivots(mode)) {
        const QList<Markup> acted = markups();
        if (mode == Mode::move) {
            QList<Markup> moved;
            moved.reserve(acted.size());
            for (const Markup& markup : acted)
                moved.append(markup.translated(dx, dy));
            // The loop below reads the returned list by the positions of acted, treating each
            // entry as the moved form of the markup at the same position.
            moved = pane.ridingInstanceFrames(acted, moved,
                                              [&](const InstanceFrame& frame) { return frame.translated(dx, dy); });
            for (qsizetype i = 0; i < acted.size(); ++i) {
                // A click on the base point gives a zero offset, leaves every markup equal and so
                // records no edit.
                if (moved[i] != acted[i])
                    collection.update(moved[i], acted[i], QStringLiteral("Move"));
            }
        } else if (mode == Mode::copy) {
            // Copies of one group form one new group; copies never belong to an instance family.
            QHash<QUuid, QUuid> newGroups;
            QSet<QUuid> copies;
            for (const Markup& markup : acted) {
                // The clipboard's rule of an independent copy: new ids, unpinned, unlinked.
                const Markup copy =
                    MarkupClipboard::independentCopy(markup, newGroups, std::nullopt).translated(dx, dy);
                collection.add(copy, QStringLiteral("Copy"));
                copies.insert(copy.id);
            }
            pane.select(copies);
        } else {
            const QList<Markup> made = pane.instanceCopies(acted, dx, dy);
            QSet<QUuid> copies;
            for (const Markup& copy : made) {
                collection.add(copy, QStringLiteral("Copy as instance"));
                copies.insert(copy.id);
            }
            // instanceCopies may make nothing, and then the selection is left as it was.
            if (!copies.isEmpty())
                pane.select(copies);
        }
        finish();
        return;
    }

    if (!referencePoint) {
        // A second click within 0.01 page units of the base is ignored: it would give no direction
        // for rotate and a zero radius for scale.
        if (std::hypot(dx, dy) <= 0.01)
            return;
        pane.notifyWillChange();
        referencePoint = point;
        // A number typed before the reference point is dropped, so the bar starts empty for the
        // angle or factor.
        distanceDraft.reset();
        pane.refreshChrome();
        return;
    }
    const PagePoint reference = *referencePoint;
    if (mode == Mode::rotate) {
        // Example: base (0,0), reference (10,0), click (0,10) gives atan2(10,0) - atan2(0,0) =
        // π/2, so 90 degrees; the difference is not brought into (-180, 180], and commitRotation
        // treats multiples of 360 as no turn.
        const double degrees =
            (std::atan2(dy, dx) - std::atan2(reference.y - base.y, reference.x - base.x)) * 180 / std::numbers::pi;
        commitRotation(degrees);
        return;
    }
    // Example: reference 20 units from the base, click 30 units away gives a factor of 1.5; a
    // click on the base makes c zero and leaves the instrument open.
    const double r = std::hypot(reference.x - base.x, reference.y - base.y);
    const double c = std::hypot(dx, dy);
    if (r > 0 && c > 0)
        commitScale(c / r);
}

void MoveCopySession::commitDistance(double mm)
{
    if (!isRunning() || !basePoint || pivots(mode))
        return;
    const std::optional<PagePoint> pointer = m_tool->trackedPointer();
    if (!pointer)
        return;
    const std::optional<PageCalibration> calibration = canvas().workingCalibration();
    if (!calibration || !(calibration->mmPerPoint > 0) || !(mm > 0))
        return;
    const PagePoint base = *basePoint;
    const double dx = pointer->x - base.x, dy = pointer->y - base.y;
    const double squared = dx * dx + dy * dy;
    if (!(squared > 0))
        return;
    // A typed distance whose page points cannot be stored (1e308 mm at a fine scale) is refused.
    const double along = mm / calibration->mmPerPoint / std::sqrt(squared);
    const PagePoint target{base.x + dx * along, base.y + dy * along};
    if (!std::isfinite(along) || !std::isfinite(target.x) || !std::isfinite(target.y))
        return;
    // The canvas reference is taken before click, which can finish the session, so nothing
    // afterwards reaches the canvas through it.
    CanvasController& pane = canvas();
    click(target);
    pane.returnFocusToSheet();
}

void MoveCopySession::commitRotation(double degrees)
{
    if (!isRunning() || mode != Mode::rotate || !basePoint)
        return;
    const PagePoint base = *basePoint;
    const QList<Markup> acted = markups();
    // A non-finite angle or a multiple of 360 changes nothing, but the instrument still ends
    // below.
    const bool whole = !std::isfinite(degrees) || std::fmod(degrees, 360) == 0;
    const bool highlight =
        std::any_of(acted.cbegin(), acted.cend(), [](const Markup& m) { return m.kind == MarkupKind::textHighlight; });
    // If any acted markup is a text highlight, none is turned; the instrument ends without edits.
    if (!whole && !highlight && !acted.isEmpty()) {
        QList<Markup> turned;
        turned.reserve(acted.size());
        for (const Markup& markup : acted)
            turned.append(markup.rotated(degrees, base));
        turned = canvas().ridingInstanceFrames(
            acted, turned, [&](const InstanceFrame& frame) { return frame.rotated(degrees, base); });
        const QString action = acted.size() == 1 ? QStringLiteral("Rotate markup") : QStringLiteral("Rotate markups");
        for (qsizetype i = 0; i < acted.size(); ++i) {
            if (turned[i] != acted[i])
                canvas().collection().update(turned[i], acted[i], action);
        }
    }
    CanvasController& pane = canvas();
    finish();
    pane.returnFocusToSheet();
}

void MoveCopySession::commitScale(double factor)
{
    if (!isRunning() || mode != Mode::scale || !basePoint)
        return;
    // A factor out of range returns without finishing, so the user can type again; a factor of
    // exactly 1 ends the instrument with no edit.
    if (!std::isfinite(factor) || !(factor > 0.001) || !(factor < 1000))
        return;
    const PagePoint base = *basePoint;
    const QList<Markup> acted = markups();
    if (factor != 1) {
        const QString action = acted.size() == 1 ? QStringLiteral("Scale markup") : QStringLiteral("Scale markups");
        for (const Markup& markup : acted) {
            const Markup scaled = markup.scaled(factor, base);
            if (scaled != markup)
                canvas().collection().update(scaled, markup, action);
        }
    }
    CanvasController& pane = canvas();
    finish();
    pane.returnFocusToSheet();
}

void MoveCopySession::commitScaleBarValue(double number)
{
    if (!isRunning() || mode != Mode::scale || !basePoint || !(number > 0))
        return;
    const std::optional<PageCalibration> calibration = canvas().typedDistanceCalibration();
    // Example: reference 50 points from the base at 0.2 mm per point is 10 mm; typing 15 gives 15
    // / 0.2 / 50, a factor of 1.5. Without a reference point or calibration the number is the
    // factor itself.
    if (referencePoint && calibration && calibration->mmPerPoint > 0) {
        const PagePoint base = *basePoint;
        const PagePoint reference = *referencePoint;
        const double distance = std::hypot(reference.x - base.x, reference.y - base.y);
        if (!(distance > 0))
            return;
        commitScale(number / calibration->mmPerPoint / distance);
        return;
    }
    commitScale(number);
}

void MoveCopySession::stepBack()
{
    if (!isRunning())
        return;
    canvas().notifyWillChange();
    // The reference point goes first; with none the base point goes, and a step back with neither
    // set changes nothing but the draft.
    if (referencePoint)
        referencePoint.reset();
    else
        basePoint.reset();
    distanceDraft.reset();
    canvas().refreshChrome();
}

// The move, copy, rotate and scale instrument: a base point, for rotate and scale a
// reference point, then the click or the typed number that commits. Each commit is one
// undo step and ends the instrument.
#include "CanvasController.h"

#include "Editing/MarkupClipboard.h"
#include "PaneTextEdit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void CanvasController::beginMoveCopy(MoveCopyMode mode)
{
    const QList<Markup> selected = narrowSelectionToCurrentSheet();
    // With nothing selected on the current sheet, or with no current page, no session starts.
    if (selected.isEmpty())
        return;
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return;
    // A copy of a pinned markup is allowed (the copy is not pinned); nothing else is.
    if (mode != MoveCopyMode::copy && selectionContainsPinned())
        return;
    // An open text edit is committed first, so its change lands before the instrument's own steps.
    if (m_textSession)
        m_textSession->commit();
    emit willChange();
    // The session stores the selected ids and the page. The base point, the reference point and
    // the distance draft all start empty, and the markups are looked up again at commit time.
    m_moveCopySession = MoveCopySession{mode, m_selectedIDs, *page, std::nullopt, std::nullopt, std::nullopt};
    refreshChrome();
    invalidateCanvasCursor();
    giveFocusBack();
}

bool CanvasController::canBeginMoveCopy(MoveCopyMode mode) const
{
    if (!currentPageIndex())
        return false;
    const QList<Markup> selected = selectedMarkupsOnCurrentSheet();
    if (selected.isEmpty())
        return false;
    // This repeats beginMoveCopy's checks: a page, a selection on this sheet, and no pinned markup
    // unless the mode is copy.
    return mode == MoveCopyMode::copy ||
           std::none_of(selected.cbegin(), selected.cend(), [](const Markup& m) { return m.isPinned(); });
}

void CanvasController::setMoveCopyBasePoint(const PagePoint& point)
{
    // A base point is set only when none is set yet. It goes through moveCopyClick, so it takes
    // the same path as a click.
    if (m_moveCopySession && !m_moveCopySession->basePoint)
        moveCopyClick(point);
}

QList<Markup> CanvasController::moveCopyMarkups() const
{
    if (!m_moveCopySession)
        return {};
    // The collection's order (sheet, then identity text), without sorting the whole drawing.
    QList<Markup> markups;
    markups.reserve(m_moveCopySession->ids.size());
    // Ids whose markup is no longer in the collection are skipped.
    for (const QUuid& id : m_moveCopySession->ids) {
        if (std::optional<Markup> markup = m_collection->markup(id))
            markups.append(std::move(*markup));
    }
    return MarkupCollection::inCollectionOrder(std::move(markups));
}

void CanvasController::moveCopyClick(const PagePoint& point)
{
    // For move and copy, the first click sets the base and the second commits. For rotate and
    // scale, the second click sets the reference and the third commits.
    if (!m_moveCopySession)
        return;
    const std::optional<int> page = currentPageIndex();
    // A page change ends the session without committing anything.
    if (!page || *page != m_moveCopySession->pageIndex) {
        endMoveCopy();
        return;
    }
    MoveCopySession& session = *m_moveCopySession;
    const MoveCopyMode mode = session.mode;
    const bool pivoting = mode == MoveCopyMode::rotate || mode == MoveCopyMode::scale;

    if (!session.basePoint) {
        emit willChange();
        session.basePoint = point;
        // The entry field is asked for focus when a value can be typed: an angle or factor for
        // rotate and scale, or a distance on a calibrated sheet.
        if (pivoting || workingCalibration())
            m_moveCopyFieldNeedsFocus = true;
        refreshChrome();
        return;
    }
    const PagePoint base = *session.basePoint;
    const double dx = point.x - base.x, dy = point.y - base.y;

    if (!pivoting) {
        const QList<Markup> markups = moveCopyMarkups();
        if (mode == MoveCopyMode::move) {
            QList<Markup> moved;
            moved.reserve(markups.size());
            for (const Markup& markup : markups)
                moved.append(markup.translated(dx, dy));
            // The frames of wholly selected instance copies are moved along with them. All other
            // markups keep the frame translated() left them.
            moved = ridingInstanceFrames(markups, moved,
                                         [&](const InstanceFrame& frame) { return frame.translated(dx, dy); });
            for (qsizetype i = 0; i < markups.size(); ++i) {
                // Only markups that actually changed are updated, so an unchanged markup adds no
                // undo entry.
                if (moved[i] != markups[i])
                    m_collection->update(moved[i], markups[i], QStringLiteral("Move"));
            }
        } else if (mode == MoveCopyMode::copy) {
            // Copies of one group form one new group; copies never belong to an instance family.
            QHash<QUuid, QUuid> newGroups;
            QSet<QUuid> copies;
            for (const Markup& markup : markups) {
                // The clipboard's rule of an independent copy: new ids, unpinned, unlinked.
                const Markup copy =
                    MarkupClipboard::independentCopy(markup, newGroups, std::nullopt).translated(dx, dy);
                m_collection->add(copy, QStringLiteral("Copy"));
                copies.insert(copy.id);
            }
            select(copies);
        } else {
            // In the remaining mode (not move or copy), copies are linked as instances through
            // instanceCopies, which can also link the sources themselves.
            const QList<Markup> made = instanceCopies(markups, dx, dy);
            QSet<QUuid> copies;
            for (const Markup& copy : made) {
                m_collection->add(copy, QStringLiteral("Copy as instance"));
                copies.insert(copy.id);
            }
            // The selection changes only when at least one copy was made.
            if (!copies.isEmpty())
                select(copies);
        }
        // Every mode that does not pivot ends the session after its one commit.
        endMoveCopy();
        return;
    }

    if (!session.referencePoint) {
        // A reference point within 0.01 page points of the base is ignored, since the angle or
        // ratio measured from it would be meaningless.
        if (std::hypot(dx, dy) <= 0.01)
            return;
        emit willChange();
        session.referencePoint = point;
        session.distanceDraft.reset();
        refreshChrome();
        return;
    }
    const PagePoint reference = *session.referencePoint;
    if (mode == MoveCopyMode::rotate) {
        // The angle runs from the base-to-reference direction to the base-to-click direction. For
        // example, a reference straight along +x from the base and a click straight along +y from
        // it give 90 degrees.
        const double degrees =
            (std::atan2(dy, dx) - std::atan2(reference.y - base.y, reference.x - base.x)) * 180 / std::numbers::pi;
        commitRotateInstrument(degrees);
        return;
    }
    const double r = std::hypot(reference.x - base.x, reference.y - base.y);
    const double c = std::hypot(dx, dy);
    // The factor is the click's distance from the base over the reference's distance. For example,
    // with a reference 50 points away and a click 100 points away, the factor is 2. A click on the
    // base commits nothing and the session stays open.
    if (r > 0 && c > 0)
        commitScaleInstrument(c / r);
}

// The typed millimetres place a point along the line from the base toward the tracked pointer.
void CanvasController::commitMoveCopy(double mm)
{
    if (!m_moveCopySession || !m_moveCopySession->basePoint || m_moveCopySession->mode == MoveCopyMode::rotate ||
        m_moveCopySession->mode == MoveCopyMode::scale)
        return;
    const std::optional<PagePoint> pointer = moveCopyController()->trackedPointer();
    if (!pointer)
        return;
    const std::optional<PageCalibration> calibration = workingCalibration();
    if (!calibration || !(calibration->mmPerPoint > 0) || !(mm > 0))
        return;
    const PagePoint base = *m_moveCopySession->basePoint;
    const double dx = pointer->x - base.x, dy = pointer->y - base.y;
    const double squared = dx * dx + dy * dy;
    if (!(squared > 0))
        return;
    // A typed distance whose page points cannot be stored (1e308 mm at a fine scale) is refused.
    const double along = mm / calibration->mmPerPoint / std::sqrt(squared);
    const PagePoint target{base.x + dx * along, base.y + dy * along};
    if (!std::isfinite(along) || !std::isfinite(target.x) || !std::isfinite(target.y))
        return;
    // The target goes through moveCopyClick, so it commits exactly as a click there would.
    moveCopyClick(target);
    giveFocusBack();
}

void CanvasController::commitRotateInstrument(double degrees)
{
    if (!m_moveCopySession || m_moveCopySession->mode != MoveCopyMode::rotate || !m_moveCopySession->basePoint)
        return;
    const PagePoint base = *m_moveCopySession->basePoint;
    const QList<Markup> markups = moveCopyMarkups();
    // Whole turns and non-finite angles leave the markups as they are. For example, fmod(720, 360)
    // is 0. A text highlight in the set also blocks the turn, but the session still ends.
    const bool whole = !std::isfinite(degrees) || std::fmod(degrees, 360) == 0;
    const bool highlight = std::any_of(markups.cbegin(), markups.cend(),
                                       [](const Markup& m) { return m.kind == MarkupKind::textHighlight; });
    if (!whole && !highlight && !markups.isEmpty()) {
        QList<Markup> turned;
        turned.reserve(markups.size());
        for (const Markup& markup : markups)
            turned.append(markup.rotated(degrees, base));
        turned = ridingInstanceFrames(markups, turned,
                                      [&](const InstanceFrame& frame) { return frame.rotated(degrees, base); });
        const QString action = markups.size() == 1 ? QStringLiteral("Rotate markup") : QStringLiteral("Rotate markups");
        for (qsizetype i = 0; i < markups.size(); ++i) {
            if (turned[i] != markups[i])
                m_collection->update(turned[i], markups[i], action);
        }
    }
    endMoveCopy();
    giveFocusBack();
}

void CanvasController::commitScaleInstrument(double factor)
{
    if (!m_moveCopySession || m_moveCopySession->mode != MoveCopyMode::scale || !m_moveCopySession->basePoint)
        return;
    // The factor must lie strictly between 0.001 and 1000. NaN fails every comparison and infinity
    // fails the finiteness test.
    if (!std::isfinite(factor) || !(factor > 0.001) || !(factor < 1000))
        return;
    const PagePoint base = *m_moveCopySession->basePoint;
    const QList<Markup> markups = moveCopyMarkups();
    // A factor of exactly 1 changes nothing, but the session still ends.
    if (factor != 1) {
        const QString action = markups.size() == 1 ? QStringLiteral("Scale markup") : QStringLiteral("Scale markups");
        for (const Markup& markup : markups) {
            const Markup scaled = markup.scaled(factor, base);
            if (scaled != markup)
                m_collection->update(scaled, markup, action);
        }
    }
    endMoveCopy();
    giveFocusBack();
}

void CanvasController::commitScaleBarValue(double number)
{
    if (!m_moveCopySession || m_moveCopySession->mode != MoveCopyMode::scale || !m_moveCopySession->basePoint ||
        !(number > 0))
        return;
    const std::optional<PageCalibration> calibration = typedDistanceCalibration();
    // With a reference point and a calibration, the number is the wanted length in mm of the
    // base-to-reference span. For example, at 0.5 mm per point and a span of 100 points (50 mm),
    // typing 100 gives a factor of 2. Otherwise the number is the factor itself.
    if (m_moveCopySession->referencePoint && calibration && calibration->mmPerPoint > 0) {
        const PagePoint base = *m_moveCopySession->basePoint;
        const PagePoint reference = *m_moveCopySession->referencePoint;
        const double distance = std::hypot(reference.x - base.x, reference.y - base.y);
        if (!(distance > 0))
            return;
        commitScaleInstrument(number / calibration->mmPerPoint / distance);
        return;
    }
    commitScaleInstrument(number);
}

void CanvasController::clearMoveCopyBase()
{
    if (!m_moveCopySession)
        return;
    emit willChange();
    // Each call steps back one stage: the reference point is cleared first, and the base point
    // only when there is no reference.
    if (m_moveCopySession->referencePoint)
        m_moveCopySession->referencePoint.reset();
    else
        m_moveCopySession->basePoint.reset();
    m_moveCopySession->distanceDraft.reset();
    refreshChrome();
}

/*
 * Holds the picker's state (family, filter, hover and bolt choices) and works out the listed
 * sections and the detail section from it on each call. Each setter emits its signal only when the
 * value actually changes, so the bar can refresh from signals without echoing. Static helpers
 * format the texts and sizes the bar shows, and the panel hooks let the pane make and sync a
 * ProfilePickerBar. A pick first closes the session, then either arms the stamp or hands the
 * designation to the calibration hook.
 */
#include "ProfilePickerSession.h"

#include "ProfilePickerBar.h"

#include "Canvas/CanvasController.h"

#include <algorithm>

ProfilePickerSession::ProfilePickerSession(CanvasController& canvas, SteelProfiles::Family family)
    : PaneSession(canvas), m_family(family)
{
}

ProfilePickerSession* ProfilePickerSession::begin(CanvasController& canvas, SteelProfiles::Family family)
{
    // The session is handed to the canvas as a unique_ptr; the pointer returned does not own it.
    return canvas.startSession(std::make_unique<ProfilePickerSession>(canvas, family), {.picksSelectTool = true});
}

void ProfilePickerSession::close(CanvasController& canvas)
{
    if (ProfilePickerSession* open = canvas.session<ProfilePickerSession>())
        canvas.endSession(open);
}

void ProfilePickerSession::setFilter(const QString& filter)
{
    // An unchanged filter returns early, so no signal fires.
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged(filter);
}

void ProfilePickerSession::setHovered(const std::optional<QString>& designation)
{
    // Two empty optionals compare equal, so clearing an already clear hover emits nothing.
    if (designation == m_hovered)
        return;
    m_hovered = designation;
    emit hoveredChanged(designation);
}

void ProfilePickerSession::leaveRow(const QString& designation)
{
    if (m_hovered == designation)
        setHovered(std::nullopt);
}

void ProfilePickerSession::setBoltView(SteelProfiles::BoltView view)
{
    if (view == m_boltView)
        return;
    m_boltView = view;
    emit boltViewChanged(view);
}

void ProfilePickerSession::setBoltDetailed(bool detailed)
{
    if (detailed == m_boltDetailed)
        return;
    m_boltDetailed = detailed;
    emit boltDetailedChanged(detailed);
}

QList<SteelProfiles::Section> ProfilePickerSession::sections() const
{
    QList<SteelProfiles::Section> listed = SteelProfiles::sections(m_family);
    if (m_family == SteelProfiles::Family::structuralBolt) {
        // Bolt designations end in "-", the view's raw value, "-" and "detailed" or "simple"; any
        // bolt whose ending differs from the current choices is dropped.
        const QString ending = QLatin1Char('-') + SteelProfiles::rawValue(m_boltView) + QLatin1Char('-') +
                               (m_boltDetailed ? QStringLiteral("detailed") : QStringLiteral("simple"));
        listed.removeIf([&](const SteelProfiles::Section& s) { return !s.designation.endsWith(ending); });
    }
    // Only spaces and tabs are trimmed: the filter is matched as typed otherwise.
    qsizetype from = 0;
    qsizetype to = m_filter.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(m_filter.at(from)))
        ++from;
    while (to > from && blank(m_filter.at(to - 1)))
        --to;
    const QString needle = m_filter.mid(from, to - from);
    if (needle.isEmpty())
        return listed;
    // A section stays when either its display name or its designation contains the needle.
    listed.removeIf([&](const SteelProfiles::Section& s) {
        return !s.displayName.contains(needle, Qt::CaseInsensitive) &&
               !s.designation.contains(needle, Qt::CaseInsensitive);
    });
    return listed;
}

std::optional<SteelProfiles::Section> ProfilePickerSession::detailSection() const
{
    if (m_hovered) {
        // The hover is looked up in the whole catalogue, not in the filtered list; an unknown
        // designation falls through to the first listed.
        if (std::optional<SteelProfiles::Section> section = SteelProfiles::section(*m_hovered))
            return section;
    }
    const QList<SteelProfiles::Section> listed = sections();
    if (listed.isEmpty())
        return std::nullopt;
    return listed.first();
}

void ProfilePickerSession::pick(const QString& designation)
{
    // Closing may end this very session, so the canvas is fetched first and only it and the
    // argument are used afterwards.
    CanvasController& canvas = this->canvas();
    close(canvas);
    if (!canvas.currentPageIndex())
        return;
    if (!canvas.workingCalibration()) {
        // The calibration hook is a static that may be unset, in which case the pick ends here.
        if (CanvasController::calibrateForSection())
            CanvasController::calibrateForSection()(canvas, designation);
        return;
    }
    canvas.armProfileStamp(designation);
}

QString ProfilePickerSession::rowTitle(const SteelProfiles::Section& section)
{
    if (section.family == SteelProfiles::Family::structuralBolt)
        return section.designation.section(QLatin1Char('-'), 0, 0);
    return section.displayName;
}

QString ProfilePickerSession::numberText(double value)
{
    // Six significant figures: 304.8 gives "304.8", 1234567 gives "1.23457e+06".
    return QString::number(value, 'g', 6);
}

QString ProfilePickerSession::sizeText(const SteelProfiles::Section& section)
{
    const QSizeF envelope = SteelProfiles::envelope(section.outline);
    return numberText(envelope.height()) + QStringLiteral(" × ") + numberText(envelope.width());
}

QString ProfilePickerSession::scaleLine(const std::optional<PageCalibration>& calibration)
{
    if (!calibration)
        return tr("This sheet has no scale yet — you'll calibrate it first");
    return tr("Click a section to place it at %1 — true size on this sheet").arg(calibration->scaleLabel());
}

int ProfilePickerSession::listHeight(qsizetype rows)
{
    // At least one row is counted, plus 12 points of margin: 0 rows give 34, 5 give 122, 11 would
    // give 254 and are capped at 240.
    return int(std::min<qsizetype>(22 * std::max<qsizetype>(rows, 1) + 12, 240));
}

QWidget* ProfilePickerSession::makePanelContent(QWidget* parent)
{
    return new ProfilePickerBar(&canvas(), parent);
}

void ProfilePickerSession::syncPanelContent(QWidget* content)
{
    if (auto* bar = qobject_cast<ProfilePickerBar*>(content))
        bar->sync();
}

std::optional<QPointF> ProfilePickerSession::panelOrigin(const QSizeF& size, const PanelFrame& frame) const
{
    // The panel sits 12 points in from the pane's top-right corner.
    return QPointF(frame.pane.right() - size.width() - 12, frame.pane.top() + 12);
}

namespace {

// A section-picker tool of the active set, or of the library panel, opens the picker:
// installed as the library loads, before any pane is made.
const bool sectionPickerInstalled = [] {
    // The static initialiser runs as the library loads, so the hook is set before any pane can
    // call it.
    CanvasController::beginSectionPicker() = [](CanvasController& canvas, SteelProfiles::Family family) {
        ProfilePickerSession::begin(canvas, family);
    };
    return true;
}();

} // namespace

// Key handling: which key presses the canvas consumes before the sheet view sees them.
#include "CanvasController.h"

#include "Library/LibraryController.h"
#include "Measuring/CalibrationSession.h"
#include "Output/WatermarkSession.h"
#include "Overlay/OverlaySession.h"
#include "Overlay/OverlayTools.h"
#include "Panels/SearchSession.h"
#include "Sections/ProfilePickerPanel.h"
#include "Snips/SnipAlignTool.h"

#include "ToolLibrary/BuiltinToolSets.h"

#include <QKeyEvent>

namespace {

// The digits the strict number reader takes: other scripts' digits and fractions would
// only make the draft unreadable.
bool isNumeric(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool CanvasController::handleKey(const QKeyEvent* event)
{
    if (m_textSession)
        return false;

    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        ToolController* tool = activeTool();
        if (!tool->hasWorkInProgress())
            return false;
        tool->finish();
        return true;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_selectedIDs.isEmpty())
            return false;
        deleteSelection();
        return true;
    case Qt::Key_Escape: {
        if (m_snipCaptureOffer) {
            dismissSnipCaptureOffer();
            return true;
        }
        ToolController* tool = activeTool();
        if (tool->hasWorkInProgress()) {
            tool->cancel();
            refreshChrome();
            return true;
        }
        if (m_calibrationSession) {
            endCalibration();
            return true;
        }
        if (m_profilePickerSession) {
            endProfilePicker();
            return true;
        }
        if (m_watermarkSession) {
            endWatermark();
            return true;
        }
        if (m_overlaySession && m_overlaySession->alignment) {
            m_overlaySession->cancelAlignment();
            return true;
        }
        if (m_overlaySession && m_overlaySession->sweepingRegion) {
            overlayRegionTool()->cancel();
            return true;
        }
        if (m_moveCopySession) {
            endMoveCopy();
            return true;
        }
        if (m_searchSession) {
            endSearch();
            return true;
        }
        if (m_croppingSnipID) {
            endSnipCrop();
            return true;
        }
        if (m_snipAlignSession) {
            endSnipAlign();
            return true;
        }
        if (!m_selectedIDs.isEmpty()) {
            select({});
            return true;
        }
        if (m_editingGroupID) {
            endEditingGroup();
            return true;
        }
        if (m_activeToolKind != ToolKind::select) {
            setActiveToolKind(ToolKind::select);
            return true;
        }
        return false;
    }
    default:
        break;
    }

    // Ctrl, Alt and Meta stand for the Command, Option and Control keys.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString characters = event->text().toLower();
    if (characters.isEmpty())
        return false;
    const QChar c = characters.front();
    const bool decimal = c == QLatin1Char('.') || c == QLatin1Char(',');
    const bool minus = c == QLatin1Char('-');

    // A typed move/copy distance (an angle in rotate mode, a factor in scale mode).
    if (m_moveCopySession && m_moveCopySession->basePoint) {
        const MoveCopyMode mode = m_moveCopySession->mode;
        const bool unitless = mode == MoveCopyMode::rotate || mode == MoveCopyMode::scale;
        if ((unitless || workingCalibration()) &&
            (isNumeric(c) || decimal || (minus && mode == MoveCopyMode::rotate))) {
            emit willChange();
            m_moveCopySession->distanceDraft = m_moveCopySession->distanceDraft.value_or(QString()) + c;
            m_moveCopyFieldNeedsFocus = true;
            m_moveCopyFieldSelectsAll = false;
            refreshChrome();
            return true;
        }
    }
    // A typed handle distance (negative shrinks), on a calibrated sheet.
    if (m_handleAimSession && workingCalibration() && (isNumeric(c) || decimal || minus)) {
        emit willChange();
        m_handleAimSession->distanceDraft = m_handleAimSession->distanceDraft.value_or(QString()) + c;
        m_moveCopyFieldNeedsFocus = true;
        m_moveCopyFieldSelectsAll = false;
        refreshChrome();
        return true;
    }
    // A size typed while a shape is drawn on a calibrated sheet opens the entry, or goes on
    // with the one open.
    if (const std::optional<TypedDimensionRequest> request = activeTool()->typedDimensionRequest()) {
        const std::optional<int> page = currentPageIndex();
        if (page && effectiveCalibration(request->anchor, *page) && (isNumeric(c) || decimal)) {
            const QString before =
                m_dimensionEntrySession ? m_dimensionEntrySession->draft.value_or(QString()) : QString();
            openDimensionEntry(before + c);
            return true;
        }
    }
    // Tools 1 to 9 of the active tool set.
    const int digit = c.digitValue();
    if (digit >= 1 && digit <= 9) {
        const std::optional<ToolSet> set = LibraryController::shared().activeSet();
        const QList<SavedTool> tools = set ? set->tools : QList<SavedTool>();
        if (tools.size() < digit)
            return false;
        const SavedTool& tool = tools[digit - 1];
        if (const std::optional<SteelProfiles::Family> family = BuiltinToolSets::profilePickerFamily(tool.id))
            beginProfilePicker(SteelProfiles::rawValue(*family));
        else if (tool.mode == ToolPlacementMode::style)
            applyStyle(tool);
        else
            armStamp(tool);
        return true;
    }
    // Tool letters; Shift with a letter picks the same tool. The letter of a tool not in the
    // program yet is left unhandled, as a disabled command's shortcut is.
    for (const ToolKind kind : allCases<ToolKind>()) {
        if (ToolKindInfo::shortcutKey(kind) == c) {
            if (!ToolKindInfo::isBuilt(kind))
                return false;
            setActiveToolKind(kind);
            return true;
        }
    }
    return false;
}

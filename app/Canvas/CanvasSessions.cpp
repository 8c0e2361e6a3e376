// Ending the canvas's sessions, standing down before a pane closes, and the chrome refresh
// every state change ends with.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "Measuring/CalibrationSession.h"
#include "Measuring/MeasureTools.h"
#include "Output/WatermarkSession.h"
#include "Overlay/OverlaySession.h"
#include "Overlay/OverlayTools.h"
#include "Panels/SearchSession.h"
#include "Sections/ProfilePickerPanel.h"
#include "SheetView/DrawingView.h"
#include "Snips/SnipAlignTool.h"
#include "Snips/SnipTool.h"
#include "Tools/SelectTool.h"
#include "Tools/TextEditingSession.h"

#include <QCursor>
#include <QWindow>

void CanvasController::refreshChrome()
{
    if (m_dimensionEntrySession) {
        ToolController* tool = activeTool();
        if (!tool || !tool->typedDimensionRequest()) {
            emit willChange();
            m_dimensionEntrySession.reset();
        }
    }
    if (!m_overlay)
        return;
    m_overlay->update();
    m_overlay->layoutChrome();
}

void CanvasController::invalidateCanvasCursor()
{
    if (!m_overlay)
        return;
    // Qt keeps no cursor rectangles to invalidate; the overlay sets its cursor when the
    // pointer lies over it.
    if (!m_overlay->window())
        return;
    const QPoint local = m_overlay->mapFromGlobal(QCursor::pos());
    if (m_overlay->rect().contains(local))
        m_overlay->refreshCursor();
}

void CanvasController::giveFocusBack()
{
    if (!m_pdfView || !m_pdfView->window())
        return;
    m_pdfView->window()->activateWindow();
    m_pdfView->setFocus(Qt::OtherFocusReason);
}

void CanvasController::endCalibration()
{
    if (!m_calibrationSession)
        return;
    calibrateLineTool()->cancel();
    emit willChange();
    m_calibrationSession.reset();
    m_pendingProfileDesignation.reset();
    refreshChrome();
    invalidateCanvasCursor();
    giveFocusBack();
}

void CanvasController::endSnipCrop()
{
    if (!m_croppingSnipID)
        return;
    snipCropController()->cancel();
    const QUuid snip = *m_croppingSnipID;
    emit willChange();
    m_croppingSnipID.reset();
    select({snip});
    refreshChrome();
}

void CanvasController::endSnipAlign()
{
    if (!m_snipAlignSession)
        return;
    snipAlignController()->cancel();
    const QUuid snip = m_snipAlignSession->snipID;
    emit willChange();
    m_snipAlignSession.reset();
    select({snip});
    refreshChrome();
    invalidateCanvasCursor();
    giveFocusBack();
}

void CanvasController::endMoveCopy()
{
    if (!m_moveCopySession)
        return;
    emit willChange();
    m_moveCopySession.reset();
    refreshChrome();
    invalidateCanvasCursor();
}

void CanvasController::endFormatPainter()
{
    if (!m_formatPainter)
        return;
    emit willChange();
    m_formatPainter.reset();
    refreshChrome();
    invalidateCanvasCursor();
}

void CanvasController::endDimensionEdit()
{
    if (!m_dimensionEditSession)
        return;
    emit willChange();
    m_dimensionEditSession.reset();
    refreshChrome();
}

void CanvasController::endDimensionEntry()
{
    if (!m_dimensionEntrySession)
        return;
    emit willChange();
    m_dimensionEntrySession.reset();
    refreshChrome();
}

void CanvasController::endEditingGroup()
{
    if (!m_editingGroupID)
        return;
    const QUuid group = *m_editingGroupID;
    emit willChange();
    m_editingGroupID.reset();
    m_emptyGroupSeeds.remove(group);
    select({});
    refreshChrome();
}

void CanvasController::endOverlay()
{
    if (!m_overlaySession)
        return;
    overlayAlignTool()->cancel();
    overlayRegionTool()->cancel();
    emit willChange();
    m_overlaySession.reset();
    refreshChrome();
    invalidateCanvasCursor();
    giveFocusBack();
}

void CanvasController::endHandleAim()
{
    if (!m_handleAimSession)
        return;
    emit willChange();
    m_handleAimSession.reset();
    suppressMarkups({});
    if (SelectTool* select = selectController())
        select->aimCursor.reset();
    refreshChrome();
    invalidateCanvasCursor();
}

void CanvasController::endSearch()
{
    if (!m_searchSession)
        return;
    m_searchSession->end();
    emit willChange();
    m_searchSession.reset();
    refreshChrome();
    giveFocusBack();
}

void CanvasController::endWatermark()
{
    if (!m_watermarkSession)
        return;
    emit willChange();
    m_watermarkSession.reset();
    refreshChrome();
    redisplayCurrentSheet();
    giveFocusBack();
}

void CanvasController::disarmStamp()
{
    if (!m_armedStamp)
        return;
    emit willChange();
    m_armedStamp.reset();
    m_adHocStampID.reset();
    m_armedDetail.reset();
    refreshChrome();
    invalidateCanvasCursor();
}

void CanvasController::standDownForPaneClose()
{
    if (m_textSession)
        m_textSession->commit();
    select({});
    endEditingGroup();
    endCalibration();
    endOverlay();
    endMoveCopy();
    endHandleAim();
    endFormatPainter();
    if (m_dimensionEntrySession) {
        emit willChange();
        m_dimensionEntrySession.reset();
        refreshChrome();
    }
    endDimensionEdit();
    endSnipCrop();
    endSnipAlign();
    endSearch();
    endWatermark();
    disarmStamp();
    setActiveToolKind(ToolKind::select);
    // The pane no longer shows this drawing: stop following it, so that a pane that showed
    // another open drawing leaves nothing behind in that drawing's collection.
    unsubscribeFromCollection();
}

#pragma once

#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>

#include <optional>

class DrawingView;
class MarkupOverlayView;

// Where a pane is: the sheet it works on and the mapping between a sheet's page space, the
// sheet view's viewport and the overlay that lies exactly over it. It reads the pane's views
// as they are at each call (either may be absent, before the pane is wired or after a view
// went), and answers nothing (nullopt, an empty list) without them.
class PaneCoordinates
{
public:
    // The pane's own pointers to its views, which it keeps up to date.
    PaneCoordinates(const QPointer<DrawingView>& view, const QPointer<MarkupOverlayView>& overlay);

    bool isContinuous() const;
    PdfDocument viewDocument() const;

    // The sheet the pane works on: the view's current page, or in continuous display the
    // page last noted under the pointer.
    std::optional<int> currentPageIndex() const;
    // The view's current page.
    std::optional<int> displayedPageIndex() const;
    // Notes the sheet under an overlay point as the one worked on (continuous display only).
    void noteSheetUnder(const QPointF& overlayPoint);
    QList<int> pagesOnScreen() const;
    bool showsSheet(int pageIndex) const;

    // Overlay and sheet-view (viewport) coordinates.
    QPointF viewPointFromOverlay(const QPointF& point) const;
    QPointF overlayPointFromView(const QPointF& point) const;
    // A page point of a sheet (the current one when the index is absent or out of range) on
    // the overlay.
    std::optional<QPointF> overlayPoint(const PagePoint& point, std::optional<int> pageIndex) const;
    std::optional<QRectF> overlayRect(const PageRect& rect, int pageIndex) const;
    QTransform pageToOverlayTransform(int pageIndex) const;
    // Overlay coordinates to page space of the current sheet.
    std::optional<PagePoint> pagePoint(const QPointF& overlayPoint) const;
    // A distance in view points as page points at the current zoom.
    double pageDistance(double viewPoints) const;

private:
    const QPointer<DrawingView>& m_view;
    const QPointer<MarkupOverlayView>& m_overlay;
    PdfPage m_pointerPage;
};

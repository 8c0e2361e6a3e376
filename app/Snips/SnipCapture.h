#pragma once

#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"
#include "SnipEngine/SnipEntry.h"
#include "SnipEngine/SnipMemory.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QList>
#include <QString>

#include <optional>

class CanvasController;
class PdfDocument;
class PdfPage;
class QPainter;

// What the two capture tools and placing share: view points as page points, the entry a cut
// makes (with the sheet's provenance and text), what happens once it is made, and where a
// placement goes.
class SnipCapture
{
public:
    SnipCapture() = delete;

    // The tools' colour: strokes opaque, fills at 0.08.
    static QColor ink(double alpha = 1);

    // viewPoints of the pane's view in page points (the scale taken as at least 0.0001); the
    // number itself without a view.
    static double pagePoints(const CanvasController& canvas, double viewPoints);
    // Whether a distance in page points is within viewPoints, inclusive: a point the pointer
    // put exactly at the limit counts, whatever the conversions between views left over.
    static bool within(const CanvasController& canvas, double distance, double viewPoints);

    // The drawing the pane shows; null without a view.
    static PdfDocument document(const CanvasController& canvas);

    // The sheet's text under the rectangle (page space), line by line; absent when none.
    static std::optional<QString> regionText(const PdfPage& page, const PageRect& rect);

    // The entry a cut of the sheet makes: the rectangle, or the polygon (its bounding box
    // is the rectangle then). Absent when the sheet cannot be read or nothing can be cut;
    // error says why when the payload could not be kept.
    static std::optional<SnipEntry> cut(const CanvasController& canvas, int pageIndex, const PageRect& rect,
                                        const std::optional<QList<PagePoint>>& polygon, QString* error = nullptr);

    // After a cut: the entry goes first in the snip memory, the pane returns to Select and
    // the capture bar is offered at page point at on the cut's sheet.
    static void conclude(CanvasController& canvas, const SnipEntry& entry, int pageIndex, const PagePoint& at);

    // A placement on the sheet at pageIndex of the pane's drawing, in the snip tool's style.
    static SnipMemory::PlacementTarget target(const CanvasController& canvas, int pageIndex);

    // Image bytes dropped at an overlay point: remembered as an entry (no larger than 60 % of
    // the sheet's shorter side) and placed at once, centred there, at its size, as the step
    // "Insert image". False when nothing was placed: bytes that are no image stay silent;
    // an image that cannot be kept (too large, or a kind no plug-in reads) says why.
    static bool placeDroppedImage(CanvasController& canvas, const QByteArray& bytes, const QPointF& overlayPoint);
    // Shows why an image could not be taken, when the user can act on it.
    static void reportImageError(const CanvasController& canvas, const QString& error);

    // Draws the dashed outline (and a faint fill when closed) of page points on the sheet.
    static void drawOutline(QPainter& painter, const CanvasController& canvas, int pageIndex,
                            const QList<PagePoint>& points, bool closed);
};

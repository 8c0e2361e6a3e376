#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupStyle.h"
#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QTransform>

#include <optional>

// Snip markups: placing a payload on a sheet, where its content lies (the one box transform
// the renderer draws through as well), its scale, and cropping.
//
// A snip's box is the rectangle its first two points span. Its content is the payload page
// turned by symbolTurns quarter turns counter-clockwise (odd turns lay the content's width
// along the box's height), mirrored left-right in its own frame when symbolFlipped, and
// stretched into the box. Everything here is pure; the functions that read the payload do so
// through SnipEngine::page.
class SnipGeometry
{
public:
    SnipGeometry() = delete;

    // Quarter turns that keep a snip cut from a sheet shown at sourceRotation looking the same
    // on a sheet shown at destinationRotation (degrees, multiples of 90): in 0 to 3.
    static qint64 turns(int sourceRotation, int destinationRotation);

    // A new snip centred on centre: schema 2, a new id, points lower-left then upper-right
    // corner of the source rectangle's size times scale (sides swapped for odd turns), the
    // source fields as given, symbolTurns from the two rotations (absent for 0); every other
    // optional field absent.
    static Markup snip(const QByteArray& data, std::optional<qint64> sourcePageIndex, const PageRect& sourceRect,
                       const PagePoint& centre, qint64 pageIndex, int sourceRotation, int destinationRotation,
                       const MarkupStyle& style, double scale, std::optional<double> sourceMMPerPoint,
                       std::optional<QList<PagePoint>> sourcePolygon);

    // Content space to sheet space: subtract the centre of source, scale into box (per axis,
    // sides swapped for odd turns), mirror x when flipped, turn by turns quarter turns
    // counter-clockwise, add the centre of box. source and box must not be empty.
    static QTransform boxTransform(const QRectF& source, const QRectF& box, qint64 turns, bool flipped);

    // The payload page's space to the sheet; absent unless the markup is a snip with two
    // points and a readable payload, and the box and the media box are not empty.
    static std::optional<QTransform> snipBoxTransform(const Markup& markup);
    // Source-local space (a source page point minus the source rectangle's origin) to the
    // sheet; absent without a non-empty source rectangle and box.
    static std::optional<QTransform> snipContentTransform(const Markup& markup);
    // The payload's media box; absent when the markup carries no readable payload.
    static std::optional<QRectF> payloadMediaBox(const Markup& markup);

    // The present scale: the mean of the two sides' ratios of box to media box (sides
    // swapped for odd turns); absent without a readable payload.
    static std::optional<double> snipScale(const Markup& markup);
    // The scale at which the snip reads true on a sheet of mmPerPoint; absent without the
    // snip's source calibration or for values not above 0.
    static std::optional<double> snipScaleMatchingSheet(const Markup& markup, double mmPerPoint);
    // A copy at scale factor, resized about its bounds' centre; unchanged for a factor that is
    // not positive and finite, or without a readable payload.
    static Markup settingSnipScale(const Markup& markup, double factor);

    struct Crop
    {
        PageRect sourceRect;
        PageRect box;
        bool operator==(const Crop&) const = default;
    };
    // The source rectangle that the wanted box shows (clamped to sourceBounds, in source page
    // space) and the box it yields; absent when either side would be 1 point or less, or
    // without a content transform or source rectangle. The box may reach beyond the present
    // cut as far as the bounds allow.
    static std::optional<Crop> snipCropped(const Markup& markup, const PageRect& toBox, const PageRect& sourceBounds);
    // A copy with points [box origin, box far corner], the new source rectangle and payload.
    static Markup applyingSnipCrop(const Markup& markup, const PageRect& box, const PageRect& sourceRect,
                                   const QByteArray& data);
};

#pragma once

#include "MarkupModel/MarkupColor.h"
#include "MarkupModel/PageRect.h"
#include "Pdf/PdfPage.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <array>
#include <functional>
#include <optional>

class QPainter;

// Draws PDF pages over one another in colour, so that linework on one sheet only shows in
// that sheet's colour and linework on several shows as the darker mix of theirs, and
// writes that composite as a one-page PDF. Coordinates are the base page's raw space
// (points, y up, unrotated).
//
// How a layer is laid down: on its own, white, then its page, then its colour screened
// over it (black linework takes the colour, white paper stays white); that image is
// multiplied onto what lies below at the layer's opacity. On a PdfPaintDevice this is done
// with transparency groups and PDF blend modes, so the sheets stay vector; on any other
// device each page is rendered by MuPDF at the device's resolution through the layer's
// transform (a turned or stretched layer is rendered, not resampled).
class OverlayCompositor
{
public:
    OverlayCompositor() = delete;

    struct Layer
    {
        PdfPage page;
        // Only red, green and blue are used: the colour's own alpha is ignored.
        MarkupColor color;
        // 0 to 1, the alpha at which the coloured layer is laid down.
        double opacity = 1;
        // From the layer page's raw space into the base page's raw space.
        QTransform transform;

        bool operator==(const Layer&) const = default;
    };

    static constexpr MarkupColor baseColor{0.47, 0.48, 0.5, 1};
    static constexpr std::array<MarkupColor, 6> layerColors{{
        {0.85, 0.1, 0.1, 1},   // red
        {0.1, 0.3, 0.85, 1},   // blue
        {0.05, 0.55, 0.2, 1},  // green
        {0.9, 0.5, 0.05, 1},   // orange
        {0.55, 0.15, 0.75, 1}, // purple
        {0.0, 0.55, 0.6, 1},   // teal
    }};

    // Draws the layers in list order on a white ground, clipped to rect (raw space of the
    // base page, which painter's transform maps onto its device). An empty list, or an
    // empty rectangle, draws nothing at all, not even the white ground. The painter's
    // state is left as it was.
    static void drawComposite(const QList<Layer>& layers, const QRectF& rect, QPainter& painter);

    // The raster composite in two steps, so that a render is kept and composed again when
    // only colours or opacities change. Step one: the layer's page through layerToPixels
    // (its raw space to pixels) over the pixel rectangle pixels, on white and uncoloured,
    // shown only within its crop box. Runs on any thread for a page of a document opened on
    // that thread. Null when the image cannot be made.
    static QImage renderLayer(const PdfPage& page, const QTransform& layerToPixels, const QRect& pixels);

    // A kept render of a layer and how it is laid down.
    struct Render
    {
        QImage image;
        MarkupColor color;
        double opacity = 1;
    };
    // Step two: the renders (of one size) coloured and multiplied in list order onto white.
    // Runs no page content. Null for an empty list or renders of different sizes.
    static QImage compose(const QList<Render>& renders);

    // A one-page PDF of the composite, upright for the base page's rotation: the page is
    // the base media box's size (sides swapped unless the rotation is a multiple of 180),
    // its origin at (0, 0). The first layer is the base sheet. With a region, the base
    // sheet shows in its own colours and the comparison only inside the region, on white.
    // extraDrawing then draws on top in the base page's raw space (the overlay export draws
    // the base sheet's markups there). None for an empty list or when the PDF cannot be
    // made.
    static std::optional<QByteArray> makePDF(const QList<Layer>& layers, const QRectF& baseMediaBox, int baseRotation,
                                             const std::optional<PageRect>& region,
                                             const std::function<void(QPainter&)>& extraDrawing = {});

    // The name the overlay export proposes: the drawing's file name without extension
    // ("Drawing" for a drawing never saved, whose path is empty), " overlay sheet ", the
    // 1-based sheet number and ".pdf".
    static QString exportFileName(const QString& drawingPath, int basePageIndex);
};

#pragma once

#include "MarkupModel/MarkupColor.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <optional>

class QPainter;

// The composite of one comparison as the pane shows it, kept by content: each layer's
// render is kept for the page, the layers' transforms, the scale and turn of the view and
// the part of the sheet it covers, never for where the sheet lies in the view. A pan draws
// the kept pixels; a colour or opacity change composes the kept renders again; a new zoom
// or a part of the sheet not yet covered is rendered on worker threads, from copies of the
// documents, while the composite at hand stands in. Main thread only.
class OverlayCompositeCache : public QObject
{
    Q_OBJECT

public:
    // A sheet to lay down: its document's bytes (opened again on a worker, never the open
    // document itself), a key naming that document and page for the session, and how it
    // is shown.
    struct Source
    {
        QString key;
        QByteArray bytes;
        int pageIndex = 0;
        MarkupColor color;
        double opacity = 1;
        // From the sheet's raw space into the base sheet's raw space.
        QTransform transform;
    };

    using QObject::QObject;
    ~OverlayCompositeCache() override;

    // Draws the composite of sources (base sheet first) within compareRect (the base
    // sheet's raw space) on painter, whose world transform maps overlay coordinates, with
    // pageToOverlay from the base sheet's raw space to overlay coordinates. Starts a
    // render on a worker when the kept one does not cover what shows.
    void draw(QPainter& painter, const QTransform& pageToOverlay, const QRectF& compareRect,
              const QList<Source>& sources);
    // Forgets every render; a render under way is dropped when it arrives.
    void clear();

    // Whether the last draw showed a composite of exactly what it was asked for (not a
    // stand-in, not nothing).
    bool lastDrawWasCurrent() const { return m_lastDrawWasCurrent; }
    // Renders started on workers, and compositions of kept renders, so far.
    int rendersStarted() const { return m_rendersStarted; }
    int compositions() const { return m_compositions; }

signals:
    // A render arrived: the pane should draw again.
    void renderArrived();

private:
    // What a render depends on: the view's scale and turn (device pixels, no offset), the
    // pixels covered in that space, and each sheet with its transform.
    struct Geometry
    {
        QTransform linear;
        QStringList keys;
        QList<QTransform> transforms;
        bool operator==(const Geometry&) const = default;
    };
    struct Kept
    {
        Geometry geometry;
        QRect coverage;
        QList<QImage> renders;
    };
    struct Composite
    {
        Geometry geometry;
        QRect coverage;
        QList<MarkupColor> colors;
        QList<double> opacities;
        QImage image;
    };

    void startRender(const Geometry& geometry, const QRect& coverage, const QList<Source>& sources);
    void tookRender(int generation, const Geometry& geometry, const QRect& coverage, const QList<QImage>& renders);

    std::optional<Kept> m_kept;
    std::optional<Composite> m_composite;
    std::optional<Geometry> m_inFlightGeometry;
    QRect m_inFlightCoverage;
    int m_generation = 0;
    bool m_lastDrawWasCurrent = false;
    int m_rendersStarted = 0;
    int m_compositions = 0;
};

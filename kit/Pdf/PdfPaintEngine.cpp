/*
 * Turns QPainter drawing calls into PDF content-stream operators, collected in m_out for one
 * painting session between begin and end and then handed to the device's writeSession. Each fill,
 * stroke, image or form is wrapped in its own q/Q, with a graphics-state resource for alpha and
 * blend mode and a cm matrix built from the painter's transform. Clips are kept as a list of
 * device-space paths and written lazily by prepareClip in an outer q/Q just before the next draw.
 * Resource names come from the device; an empty name means failure and sets m_failed, which end
 * reports. Transparency groups swap m_out for a fresh buffer, keeping the outer buffer and its
 * clip state in m_outerStreams until endGroup turns the inner text into a group form and draws it.
 */
#include "PdfPaintEngine.h"

#include "PdfNumber.h"
#include "PdfPage.h"
#include "PdfPaintDevice.h"

#include <QGradient>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// What this engine draws itself. Gradients, pattern and texture brushes, brush-filled
// pens and perspective transforms are left out, so QPainter turns them into images.
constexpr QPaintEngine::PaintEngineFeatures kFeatures =
    QPaintEngine::PrimitiveTransform | QPaintEngine::PixmapTransform | QPaintEngine::AlphaBlend
    | QPaintEngine::PorterDuff | QPaintEngine::PainterPaths | QPaintEngine::Antialiasing
    | QPaintEngine::ConstantOpacity | QPaintEngine::BlendModes | QPaintEngine::PaintOutsidePaintEvent;

// The state bits that concern the clip; updateState and takePendingClip act only on these.
constexpr QPaintEngine::DirtyFlags kClipFlags =
    QPaintEngine::DirtyClipPath | QPaintEngine::DirtyClipRegion | QPaintEngine::DirtyClipEnabled;

// The PDF blend mode of a composition mode; "Normal" for those PDF has no mode for.
QByteArray blendModeName(QPainter::CompositionMode mode)
{
    // Only the separable modes map; any other mode gives "Normal", which writeGraphicsState leaves
    // out entirely when alpha is 1.
    switch (mode) {
    case QPainter::CompositionMode_Multiply: return "Multiply";
    case QPainter::CompositionMode_Screen: return "Screen";
    case QPainter::CompositionMode_Overlay: return "Overlay";
    case QPainter::CompositionMode_Darken: return "Darken";
    case QPainter::CompositionMode_Lighten: return "Lighten";
    case QPainter::CompositionMode_ColorDodge: return "ColorDodge";
    case QPainter::CompositionMode_ColorBurn: return "ColorBurn";
    case QPainter::CompositionMode_HardLight: return "HardLight";
    case QPainter::CompositionMode_SoftLight: return "SoftLight";
    case QPainter::CompositionMode_Difference: return "Difference";
    case QPainter::CompositionMode_Exclusion: return "Exclusion";
    default: return "Normal";
    }
}

// The one colour a brush paints with here: a gradient that reaches the engine anyway is
// drawn in its first stop's colour.
QColor brushColor(const QBrush& brush)
{
    // For example, a gradient running from red at 0 to blue at 1 fills solid red; a gradient
    // without stops falls back to brush.color().
    if (const QGradient* gradient = brush.gradient()) {
        const QGradientStops stops = gradient->stops();
        if (!stops.isEmpty())
            return stops.first().second;
    }
    return brush.color();
}

// Qt limits the distance from a stroke's outer edge to the miter tip to limit × width;
// PDF limits the miter length (inner to outer corner) to limit × width. Both cut in at
// the same angle when pdf = sqrt(1 + 4 qt²).
double pdfMiterLimit(double qtLimit)
{
    // For Qt's default limit of 2 this gives sqrt(17) ≈ 4.123. A huge limit overflows to infinity
    // and falls back to 10, and the result is never below 1, the smallest limit PDF allows.
    const double limit = std::sqrt(1.0 + 4.0 * qtLimit * qtLimit);
    return std::isfinite(limit) ? std::max(1.0, limit) : 10.0;
}

} // namespace

// The device owns this engine through m_engine, so m_device stays valid for the engine's whole
// life.
PdfPaintEngine::PdfPaintEngine(PdfPaintDevice* device) : QPaintEngine(kFeatures), m_device(device) {}

// The QPaintDevice argument is ignored because the engine is bound to its device at construction.
// Clearing the device's error makes lastError describe only this session.
bool PdfPaintEngine::begin(QPaintDevice*)
{
    m_out.clear();
    m_clips.clear();
    m_clipEnabled = false;
    m_clipDirty = false;
    m_clipGroupOpen = false;
    m_outerStreams.clear();
    m_failed = false;
    m_device->setError(QString());
    return true;
}

bool PdfPaintEngine::end()
{
    // Groups still open are closed innermost first, each drawn into its outer stream. endGroup
    // pops a level on every call made while the stack is not empty, even when it fails, so this
    // loop ends.
    while (!m_outerStreams.isEmpty()) {
        if (!endGroup())
            m_failed = true;
    }
    // Closes the clip's q, so that the session's stream has balanced q/Q.
    if (m_clipGroupOpen)
        m_out += "Q\n";
    m_clipGroupOpen = false;
    // The text is written even after an earlier failure; the session reports false if either the
    // write or any draw failed.
    const bool written = m_device->writeSession(m_out);
    m_out.clear();
    m_clips.clear();
    return written && !m_failed;
}

void PdfPaintEngine::updateState(const QPaintEngineState& state)
{
    // Only clip changes need handling here; pen, brush, transform, opacity and composition mode
    // are read from state when each draw happens.
    if (state.state() & kClipFlags)
        applyClip(state);
}

// The clip is stored already mapped through the transform in force when it was set. Later
// transform changes therefore do not move it, and prepareClip writes it outside any cm.
void PdfPaintEngine::applyClip(const QPaintEngineState& state)
{
    const QPaintEngine::DirtyFlags flags = state.state();
    // Clipping can be switched on or off without a new path, as QPainter::setClipping does.
    if (flags & QPaintEngine::DirtyClipEnabled) {
        m_clipEnabled = state.isClipEnabled();
        m_clipDirty = true;
    }
    if (!(flags & (QPaintEngine::DirtyClipPath | QPaintEngine::DirtyClipRegion)))
        return;
    QPainterPath path;
    if (flags & QPaintEngine::DirtyClipPath) {
        path = state.clipPath();
    } else {
        path.addRegion(state.clipRegion());
    }
    QPainterPath mapped = state.transform().map(path);
    // The fill rule is copied onto the mapped path explicitly, so that W or W* matches the
    // original path.
    mapped.setFillRule(path.fillRule());
    // NoClip drops every stored path, ReplaceClip starts the list afresh, and IntersectClip
    // appends. Each path becomes its own W, so PDF intersects them all.
    switch (state.clipOperation()) {
    case Qt::NoClip:
        m_clips.clear();
        break;
    case Qt::ReplaceClip:
        m_clips = {Clip{mapped}};
        m_clipEnabled = true;
        break;
    case Qt::IntersectClip:
        m_clips.append(Clip{mapped});
        m_clipEnabled = true;
        break;
    }
    m_clipDirty = true;
}

void PdfPaintEngine::prepareClip()
{
    // Runs just before each draw and rewrites the clip only when it changed. The previous clip's q
    // is closed first, because a PDF clip can only shrink inside a q and never widen.
    if (!m_clipDirty)
        return;
    m_clipDirty = false;
    if (m_clipGroupOpen) {
        m_out += "Q\n";
        m_clipGroupOpen = false;
    }
    if (!m_clipEnabled || m_clips.isEmpty())
        return;
    m_out += "q\n";
    for (const Clip& clip : std::as_const(m_clips)) {
        if (clip.path.isEmpty()) {
            // An empty clip shows nothing.
            m_out += "0 0 0 0 re W n\n";
            continue;
        }
        writePath(clip.path);
        // W n sets the clip without painting the path.
        m_out += clip.path.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    }
    m_clipGroupOpen = true;
}

void PdfPaintEngine::drawPath(const QPainterPath& path)
{
    if (path.isEmpty())
        return;
    // Fill first, then stroke, as QPainter paints them.
    fillPath(path, state->brush());
    strokePath(path, state->pen());
}

void PdfPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    if (!points || pointCount < 1)
        return;
    QPainterPath path;
    path.moveTo(points[0]);
    for (int i = 1; i < pointCount; ++i)
        path.lineTo(points[i]);
    // A polyline is neither closed nor filled.
    if (mode == PolylineMode) {
        strokePath(path, state->pen());
        return;
    }
    // closeSubpath ends the path at its start point, which writePath then marks with h, so the
    // stroke joins there instead of capping.
    path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    fillPath(path, state->brush());
    strokePath(path, state->pen());
}

void PdfPaintEngine::drawRects(const QRectF* rects, int rectCount)
{
    for (int i = 0; i < rectCount; ++i) {
        QPainterPath path;
        path.addRect(rects[i]);
        // Each rectangle goes through drawPath on its own, getting its own q/Q.
        drawPath(path);
    }
}

void PdfPaintEngine::drawLines(const QLineF* lines, int lineCount)
{
    // Each line is its own subpath with its own caps, as QPainter draws them.
    QPainterPath path;
    for (int i = 0; i < lineCount; ++i) {
        path.moveTo(lines[i].p1());
        path.lineTo(lines[i].p2());
    }
    strokePath(path, state->pen());
}

void PdfPaintEngine::drawEllipse(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    drawPath(path);
}

void PdfPaintEngine::fillPath(const QPainterPath& path, const QBrush& brush)
{
    if (brush.style() == Qt::NoBrush)
        return;
    const QTransform m = state->transform();
    // A non-invertible transform, such as a zero scale, collapses the shape to a line or a point,
    // so the shape is skipped.
    if (!m.isInvertible())
        return;
    const QColor color = brushColor(brush);
    prepareClip();
    // The mark lets a draw be taken back when its alpha rounds to zero or its state resource
    // fails; the clip written just before it stays.
    const qsizetype mark = m_out.size();
    m_out += "q\n";
    // For example, brush alpha 0.5 with painter opacity 0.4 gives 0.2.
    const double alpha = color.alphaF() * state->opacity();
    if (!writeGraphicsState(alpha)) {
        m_out.truncate(mark);
        return;
    }
    writeMatrix(m);
    writeColor(color, "rg");
    writePath(path);
    m_out += path.fillRule() == Qt::OddEvenFill ? "f*\nQ\n" : "f\nQ\n";
}

void PdfPaintEngine::strokePath(const QPainterPath& path, const QPen& pen)
{
    if (pen.style() == Qt::NoPen || path.isEmpty())
        return;
    const QTransform m = state->transform();
    const bool cosmetic = pen.isCosmetic();
    if (!m.isInvertible())
        return;
    const QColor color = brushColor(pen.brush());
    prepareClip();
    const qsizetype mark = m_out.size();
    m_out += "q\n";
    const double alpha = color.alphaF() * state->opacity();
    if (!writeGraphicsState(alpha)) {
        m_out.truncate(mark);
        return;
    }
    // A cosmetic pen keeps its width in device units whatever the transform, so its path
    // is written in device coordinates; any other pen is scaled with the path.
    if (!cosmetic)
        writeMatrix(m);
    // A negative width is written as 0, which PDF draws as the thinnest line the device can show.
    const double width = std::max(0.0, pen.widthF());
    writeNumber(width);
    m_out += "w ";
    switch (pen.capStyle()) {
    case Qt::RoundCap: m_out += "1 J "; break;
    case Qt::SquareCap: m_out += "2 J "; break;
    default: m_out += "0 J "; break;
    }
    switch (pen.joinStyle()) {
    case Qt::RoundJoin: m_out += "1 j "; break;
    case Qt::BevelJoin: m_out += "2 j "; break;
    // FlatCap above maps to 0 (butt). MiterJoin and SvgMiterJoin both land here, and only a miter
    // join needs the limit.
    default:
        m_out += "0 j ";
        writeNumber(pdfMiterLimit(pen.miterLimit()), 3);
        m_out += "M ";
        break;
    }
    if (pen.style() != Qt::SolidLine) {
        // QPen measures dashes in pen widths (a zero-width pen counts as 1); PDF in units.
        const double unit = width > 0 ? width : 1.0;
        const QList<qreal> pattern = pen.dashPattern();
        double total = 0;
        for (qreal length : pattern)
            total += std::max<qreal>(0, length);
        // A pattern that is all zeros or not finite is left out, and the line stays solid, since a
        // PDF dash array must not be all zeros.
        if (total > 0 && std::isfinite(total)) {
            m_out += '[';
            for (qreal length : pattern)
                writeNumber(std::max<qreal>(0, length) * unit);
            m_out += "] ";
            writeNumber(pen.dashOffset() * unit);
            m_out += "d ";
        }
    }
    m_out += '\n';
    writeColor(color, "RG");
    // For a cosmetic pen the path is mapped point by point into device space instead.
    writePath(cosmetic ? m.map(path) : path);
    m_out += "S\nQ\n";
}

void PdfPaintEngine::drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source)
{
    // Pixmaps take the image path.
    drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
}

void PdfPaintEngine::drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                               Qt::ImageConversionFlags)
{
    if (image.isNull() || rect.isEmpty() || source.isEmpty())
        return;
    const QTransform m = state->transform();
    if (!m.isInvertible())
        return;
    // Embed only the pixels the source rectangle touches; a fractional source is clipped.
    const QRect pixels = source.toAlignedRect().intersected(image.rect());
    if (pixels.isEmpty())
        return;
    // A copy is made only when just a sub-rectangle is used.
    const QImage part = pixels == image.rect() ? image : image.copy(pixels);
    const bool interpolate = state->renderHints() & QPainter::SmoothPixmapTransform;
    // The key names the image and the pixel rectangle taken from it, in the form "<cacheKey> x y w
    // h".
    const QByteArray key = QByteArray::number(image.cacheKey()) + ' ' + QByteArray::number(pixels.x()) + ' '
                           + QByteArray::number(pixels.y()) + ' ' + QByteArray::number(pixels.width()) + ' '
                           + QByteArray::number(pixels.height());
    const QByteArray name = m_device->imageResource(part, key, interpolate);
    if (name.isEmpty()) {
        m_failed = true;
        return;
    }
    // Scale from source pixels to target units; a 100-pixel-wide source drawn into a 50-unit-wide
    // rect gives kx = 0.5.
    const double kx = rect.width() / source.width();
    const double ky = rect.height() / source.height();

    prepareClip();
    const qsizetype mark = m_out.size();
    m_out += "q\n";
    if (!writeGraphicsState(state->opacity())) {
        m_out.truncate(mark);
        return;
    }
    writeMatrix(m);
    // When source does not fall exactly on the embedded pixels, the draw is clipped to rect, so
    // that pixels outside source do not show.
    if (QRectF(pixels) != source) {
        writeNumber(rect.x());
        writeNumber(rect.y());
        writeNumber(rect.width());
        writeNumber(rect.height());
        m_out += "re W n\n";
    }
    // An image fills the unit square with its first row at the top (y = 1).
    writeMatrix(QTransform(part.width() * kx, 0, 0, -part.height() * ky, rect.x() + (pixels.x() - source.x()) * kx,
                           rect.y() + (pixels.y() - source.y() + part.height()) * ky));
    m_out += '/' + name + " Do\nQ\n";
}

void PdfPaintEngine::takePendingClip()
{
    // QPainter hands the clip to an engine only when it next draws; take it now so the
    // form gets the clip set just before it.
    if (state->state() & kClipFlags) {
        // Clearing the bits stops updateState from applying the same change again; an
        // IntersectClip would otherwise be appended twice.
        applyClip(*state);
        clearDirty(kClipFlags);
    }
}

// Shared tail of drawPage and drawAnnotation: it brings the clip up to date and wraps the Do in
// q/Q with the alpha state and the matrix.
void PdfPaintEngine::drawForm(const QByteArray& name, const QTransform& matrix, double alpha)
{
    prepareClip();
    const qsizetype mark = m_out.size();
    m_out += "q\n";
    if (!writeGraphicsState(alpha)) {
        m_out.truncate(mark);
        return;
    }
    writeMatrix(matrix);
    m_out += '/' + name + " Do\nQ\n";
}

void PdfPaintEngine::drawPage(const PdfPage& source, PdfPaintDevice::PageFraming framing)
{
    takePendingClip();
    // The page form is drawn in the source's own user space, so the painter's transform alone
    // places it.
    const QTransform m = state->transform();
    if (!m.isInvertible())
        return;
    QRectF bbox;
    const QByteArray name = m_device->pageResource(source, framing, &bbox);
    if (name.isEmpty()) {
        m_failed = true;
        return;
    }
    drawForm(name, m, state->opacity());
}

void PdfPaintEngine::drawAnnotation(const PdfPage& page, const PdfObject& annotation)
{
    takePendingClip();
    const QTransform m = state->transform();
    if (!m.isInvertible())
        return;
    QTransform placement;
    double opacity = 1;
    const QByteArray name = m_device->annotationResource(page, annotation, &placement, &opacity);
    if (name.isEmpty()) {
        // An empty name is not an error when the annotation shows nothing; only an error recorded
        // by the device marks the session failed.
        m_failed = m_failed || !m_device->lastError().isEmpty();
        return;
    }
    // Under QTransform's row-vector convention, placement is applied first, fitting the appearance
    // to /Rect, and then the painter's transform.
    drawForm(name, placement * m, state->opacity() * opacity);
}

void PdfPaintEngine::beginGroup()
{
    takePendingClip();
    // The outer buffer is saved with whether its clip q is still open, and the group starts a
    // fresh buffer with none open.
    m_outerStreams.append({m_out, m_clipGroupOpen});
    m_out.clear();
    m_clipGroupOpen = false;
    // The group's content is clipped like the rest, in the same device coordinates (the
    // group form's matrix is the identity).
    m_clipDirty = true;
}

bool PdfPaintEngine::endGroup()
{
    if (m_outerStreams.isEmpty())
        return false;
    // A clip set just before the group is ended applies to the drawn group as a whole.
    takePendingClip();
    // Balances the clip q opened inside the group's own stream.
    if (m_clipGroupOpen)
        m_out += "Q\n";
    const QByteArray content = m_out;
    const OuterStream outer = m_outerStreams.takeLast();
    m_out = outer.out;
    m_clipGroupOpen = outer.clipGroupOpen;
    // The outer stream's open clip is the one from before the group; set the present one.
    m_clipDirty = true;
    // An empty group draws nothing and makes no resource.
    if (content.isEmpty())
        return true;
    const QByteArray name = m_device->groupResource(content);
    if (name.isEmpty()) {
        m_failed = true;
        return false;
    }
    prepareClip();
    const qsizetype mark = m_out.size();
    m_out += "q\n";
    if (!writeGraphicsState(state->opacity())) {
        m_out.truncate(mark);
        // An alpha that rounds to zero is not a failure, so only a failed state resource makes
        // this false.
        return !m_failed;
    }
    m_out += '/' + name + " Do\nQ\n";
    return true;
}

bool PdfPaintEngine::writeGraphicsState(double alpha)
{
    // Rounding to three decimals: 0.9996 becomes 1, so no gs is needed, and 0.0004 becomes 0, so
    // the draw is dropped.
    alpha = std::round(std::clamp(alpha, 0.0, 1.0) * 1000.0) / 1000.0;
    if (alpha <= 0)
        return false;
    const QByteArray blend = blendModeName(state->compositionMode());
    // Fully opaque drawing with the Normal mode needs no gs.
    if (alpha >= 1 && blend == "Normal")
        return true;
    const QByteArray name = m_device->stateResource(alpha, blend);
    if (name.isEmpty()) {
        m_failed = true;
        return false;
    }
    m_out += '/' + name + " gs\n";
    return true;
}

void PdfPaintEngine::writeMatrix(const QTransform& m)
{
    // The linear part is written with six decimals, the translation with writeNumber's default.
    if (m.isIdentity())
        return;
    writeNumber(m.m11(), 6);
    writeNumber(m.m12(), 6);
    writeNumber(m.m21(), 6);
    writeNumber(m.m22(), 6);
    writeNumber(m.dx());
    writeNumber(m.dy());
    m_out += "cm\n";
}

void PdfPaintEngine::writePath(const QPainterPath& path)
{
    const int n = path.elementCount();
    int start = -1;
    int segments = 0;
    // QPainterPath marks a closed subpath only by ending it at its start point, and
    // QPainter strokes such a subpath with a join there instead of two caps: say so with h.
    auto closeIfReturned = [&](int last) {
        // At least two segments are needed, so a move followed by a single line back to its own
        // start point gets no h. For example, m(0,0) l(10,0) l(10,10) l(0,0) has three segments
        // and ends at its start, so h is written.
        if (start >= 0 && segments > 1 && last > start) {
            const QPainterPath::Element a = path.elementAt(start);
            const QPainterPath::Element b = path.elementAt(last);
            if (QPointF(a.x, a.y) == QPointF(b.x, b.y))
                m_out += "h\n";
        }
    };
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // Closes the previous subpath, if it returned to its start, before this one begins.
            closeIfReturned(i - 1);
            start = i;
            segments = 0;
            writeNumber(e.x);
            writeNumber(e.y);
            m_out += "m\n";
            break;
        case QPainterPath::CurveToElement:
            // A curve spans three elements: this control point, a second control point and the end
            // point. With fewer left, the element is drawn as a line.
            if (i + 2 < n) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                writeNumber(e.x);
                writeNumber(e.y);
                writeNumber(c2.x);
                writeNumber(c2.y);
                writeNumber(end.x);
                writeNumber(end.y);
                m_out += "c\n";
                i += 2;
                ++segments;
                break;
            }
            [[fallthrough]];
        default:
            if (start < 0) {
                // A path that does not begin with a move starts where its first point is.
                start = i;
                writeNumber(e.x);
                writeNumber(e.y);
                m_out += "m\n";
                break;
            }
            writeNumber(e.x);
            writeNumber(e.y);
            m_out += "l\n";
            ++segments;
            break;
        }
    }
    // The last subpath has no following move, so it is checked here.
    closeIfReturned(n - 1);
}

void PdfPaintEngine::writeNumber(double value, int decimals)
{
    appendPdfNumber(m_out, value, decimals);
    // Every number is followed by a space, so operators and operands stay separated.
    m_out += ' ';
}

void PdfPaintEngine::writeColor(const QColor& color, const char* op)
{
    // The colour is converted to RGB with four decimals per channel; its alpha goes through the gs
    // state instead.
    const QColor rgb = color.toRgb();
    writeNumber(rgb.redF(), 4);
    writeNumber(rgb.greenF(), 4);
    writeNumber(rgb.blueF(), 4);
    m_out += op;
    m_out += '\n';
}

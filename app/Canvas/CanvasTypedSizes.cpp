// Typed sizes and live readouts: the grammar of typed sizes, the text of a millimetre
// value, the direction and screen axes a typed value follows, and the readout label the
// drawing tools show while they draw.
#include "CanvasController.h"

#include "DimensionEntrySession.h"
#include "Foundation/AppSettings.h"
#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "MarkupModel/TextBlanks.h"
#include "Measurement/DecimalReader.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A piece with spaces and tabs cut from both ends, read as a number above zero.
std::optional<double> positivePiece(QStringView piece)
{
    // Zero, negative and unreadable pieces give nothing; the negated test also refuses NaN.
    const std::optional<double> value = DecimalReader::read(TextBlanks::trimmed(piece));
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

bool upright(int rotation)
{
    // Brings any rotation into 0 to 359 before testing it, even a negative one: -90 gives 270 and
    // 450 gives 90, and neither is upright.
    const int turned = ((rotation % 360) + 360) % 360;
    return turned == 0 || turned == 180;
}

PagePoint normalised(const QPointF& v)
{
    // Callers must pass a nonzero vector; displayAxes checks both lengths first.
    const double length = std::hypot(v.x(), v.y());
    return PagePoint{v.x() / length, v.y() / length};
}

} // namespace

std::optional<CanvasController::DimensionInput> CanvasController::parseDimensionInput(const QString& text)
{
    // Lowercasing lets "X" separate too, the multiplication sign becomes x and a decimal comma
    // becomes a point: "12,5 × 8" splits into "12.5 " and " 8", each trimmed and read. Keeping
    // empty parts makes "5x" fail on its empty second piece, and "1x2x3" fails on its count.
    QString rewritten = text.toLower();
    rewritten.replace(QChar(0x00D7), QLatin1Char('x'));
    rewritten.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringList pieces = rewritten.split(QLatin1Char('x'), Qt::KeepEmptyParts);
    if (pieces.size() != 1 && pieces.size() != 2)
        return std::nullopt;
    const std::optional<double> first = positivePiece(pieces[0]);
    if (!first)
        return std::nullopt;
    if (pieces.size() == 1)
        return DimensionInput{*first, std::nullopt};
    const std::optional<double> second = positivePiece(pieces[1]);
    if (!second)
        return std::nullopt;
    return DimensionInput{*first, second};
}

// Non-finite values show "0". From 10 up, whole numbers are shown (12.6 gives "13"). Below 10, one
// decimal is kept unless it is zero: 3.46 gives "3.5", and 9.96 rounds to "10.0", which becomes
// "10".
QString CanvasController::dimensionText(double mm)
{
    if (!std::isfinite(mm))
        return QStringLiteral("0");
    if (mm >= 10)
        return QString::number(std::round(mm), 'f', 0);
    const QString oneDecimal = QString::number(mm, 'f', 1);
    if (oneDecimal.endsWith(QLatin1String(".0")))
        return QString::number(std::round(mm), 'f', 0);
    return oneDecimal;
}

std::optional<PagePoint>
CanvasController::typedAimDirection(const PagePoint& start, const std::optional<PagePoint>& toward, int pageIndex) const
{
    // The pointer's direction counts only when it lies farther than pageDistance(8) from the
    // start; nearer than that, the direction is too unsteady, and the screen's rightward direction
    // is used instead.
    if (toward) {
        const double dx = toward->x - start.x, dy = toward->y - start.y;
        const double length = std::hypot(dx, dy);
        if (length > pageDistance(8))
            return PagePoint{dx / length, dy / length};
    }
    if (const std::optional<DisplayAxes> axes = displayAxes(pageIndex))
        return axes->right;
    return std::nullopt;
}

std::optional<CanvasController::DisplayAxes> CanvasController::displayAxes(int pageIndex) const
{
    if (!m_pdfView || !m_overlay || m_pdfView->document().isNull() || pageIndex < 0 ||
        pageIndex >= m_pdfView->pageCount())
        return std::nullopt;
    bool invertible = false;
    // The inverse maps screen vectors to page vectors: one step right on screen is (m11, m12) on
    // the page, and one step down is (m21, m22).
    const QTransform inverse = pageToOverlayTransform(pageIndex).inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    // Vectors, not points: the translation plays no part.
    const QPointF right(inverse.m11(), inverse.m12());
    const QPointF down(inverse.m21(), inverse.m22());
    // A zero-length axis is refused so that normalised never divides by zero.
    if (std::hypot(right.x(), right.y()) == 0 || std::hypot(down.x(), down.y()) == 0)
        return std::nullopt;
    return DisplayAxes{normalised(right), normalised(down)};
}

std::optional<QString> CanvasController::dimensionReadout(double pointsLength) const
{
    // Uses the current page's stored calibration: 100 points at 0.5 mm per point reads "50 mm".
    const std::optional<int> page = currentPageIndex();
    if (!page || !m_pdfView || m_pdfView->document().isNull())
        return std::nullopt;
    const std::optional<PageCalibration> calibration = m_collection->calibration(*page);
    if (!calibration || !(calibration->mmPerPoint > 0))
        return std::nullopt;
    return dimensionText(pointsLength * calibration->mmPerPoint) + QStringLiteral(" mm");
}

std::optional<QString> CanvasController::boxSizeReadout(const PagePoint& corner, const PagePoint& otherCorner,
                                                        int pageIndex) const
{
    // On a sheet shown turned a quarter, the page's x runs up the screen, so the width and height
    // swap: a box 20 by 10 points at 1 mm per point reads "10 × 20 mm".
    const std::optional<PageCalibration> calibration = effectiveCalibration(corner, pageIndex);
    if (!calibration || !(calibration->mmPerPoint > 0) || !m_pdfView || pageIndex < 0 ||
        pageIndex >= m_pdfView->pageCount())
        return std::nullopt;
    const double w = std::abs(otherCorner.x - corner.x) * calibration->mmPerPoint;
    const double h = std::abs(otherCorner.y - corner.y) * calibration->mmPerPoint;
    const bool isUpright = upright(pageRotation(pageIndex));
    const double screenWidth = isUpright ? w : h, screenHeight = isUpright ? h : w;
    return dimensionText(screenWidth) + QStringLiteral(" × ") + dimensionText(screenHeight) + QStringLiteral(" mm");
}

QFont CanvasController::dimensionChipFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

void CanvasController::drawDistanceReadout(const QString& text, const QPointF& nearViewPoint, QPainter& painter) const
{
    const QFontMetricsF metrics(dimensionChipFont());
    // The label sits 14 pixels right of and below the point, sized to the text in the chip font.
    drawReadoutLabel(text,
                     QRectF(nearViewPoint + QPointF(14, 14), QSizeF(metrics.horizontalAdvance(text), metrics.height())),
                     painter);
}

QRectF CanvasController::drawReadoutLabel(const QString& text, const QRectF& textBox, QPainter& painter) const
{
    // The backing reaches 4 pixels past the text on each side and 2 pixels above and below, and it
    // is returned so callers know the area covered; save and restore leave the painter as it was.
    const QRectF backing = textBox.adjusted(-4, -2, 4, 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(backing, 3, 3);
    painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.88f));
    painter.setFont(dimensionChipFont());
    painter.setPen(instrumentColor());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
    return backing;
}

double CanvasController::angleLockStep()
{
    return AppSettings::instance().angleLockStepDegrees();
}

// --- The dimension entry ---------------------------------------------------------------------

void CanvasController::setCircleEntryMode(CircleEntryMode mode)
{
    // Picking the mode already set changes nothing and announces nothing.
    if (mode == m_circleEntryMode)
        return;
    emit willChange();
    m_circleEntryMode = mode;
    refreshChrome();
}

void CanvasController::commitDimensionEntry(const QString& input)
{
    // Each refusal below is silent: no request from the active tool, no page, no usable
    // calibration, or text that does not parse.
    ToolController* tool = activeTool();
    const std::optional<TypedDimensionRequest> request = tool ? tool->typedDimensionRequest() : std::nullopt;
    const std::optional<int> page = currentPageIndex();
    if (!request || !page)
        return;
    const std::optional<PageCalibration> calibration = effectiveCalibration(request->anchor, *page);
    if (!calibration || !(calibration->mmPerPoint > 0))
        return;
    const std::optional<DimensionInput> parsed = parseDimensionInput(input);
    if (!parsed)
        return;
    // Millimetres become page points: 50 mm at 0.5 mm per point is 100 points, and an overflow to
    // infinity is refused.
    const double w = parsed->first / calibration->mmPerPoint;
    // A size whose page points cannot be stored is refused.
    if (!std::isfinite(w))
        return;
    // One number gives a square size (w by w) to tools that take a size and a length to the
    // others; two numbers for a tool that takes only a length are refused.
    if (!parsed->second) {
        if (request->acceptsSize)
            applyEntryDimension(TypedDimension{TypedDimension::Size{w, w}});
        else
            applyEntryDimension(TypedDimension{TypedDimension::Length{w}});
        return;
    }
    if (!request->acceptsSize)
        return;
    const double h = *parsed->second / calibration->mmPerPoint;
    if (!std::isfinite(h))
        return;
    applyEntryDimension(TypedDimension{TypedDimension::Size{w, h}});
}

void CanvasController::commitCircleDimensionEntry(double mm)
{
    ToolController* tool = activeTool();
    const std::optional<TypedDimensionRequest> request = tool ? tool->typedDimensionRequest() : std::nullopt;
    const std::optional<int> page = currentPageIndex();
    if (!request || !request->acceptsCircle || !page || !(mm > 0))
        return;
    const std::optional<PageCalibration> calibration = effectiveCalibration(request->anchor, *page);
    if (!calibration || !(calibration->mmPerPoint > 0))
        return;
    // Diameter mode halves the value first: 20 mm at 0.5 mm per point gives a radius of 20 points.
    const double radius = (m_circleEntryMode == CircleEntryMode::radius ? mm : mm * 0.5) / calibration->mmPerPoint;
    if (!std::isfinite(radius))
        return;
    applyEntryDimension(TypedDimension{TypedDimension::Radius{radius}});
}

void CanvasController::applyEntryDimension(const TypedDimension& dimension)
{
    ToolController* tool = activeTool();
    // The tool answers whether it takes more; willChange is emitted after it has applied the value
    // and before the entry session changes.
    const bool goesOn = tool && tool->applyTypedDimension(dimension);
    emit willChange();
    if (goesOn) {
        // The tool takes more (the next point of a polyline): the bar stays, emptied.
        if (DimensionEntrySession* entry = session<DimensionEntrySession>())
            entry->draft = QString();
        else
            startSession(std::make_unique<DimensionEntrySession>(*this, currentPageIndex().value_or(0), QString()),
                         PaneSession::Start{false, false});
        requestTypedEntryFocus(false);
    } else {
        // A finished entry ends the session and returns keyboard focus to the canvas.
        endDimensionEntry();
        giveFocusBack();
    }
    refreshChrome();
}

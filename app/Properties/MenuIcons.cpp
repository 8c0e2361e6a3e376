/*
 * Draws the style menus' pictures. Each maker turns a style into a text key and a sample markup in
 * a fixed box, then calls icon. Icon looks up the key plus the ink among the tinted icons. On a
 * miss, render draws the sample once per key into a bitmap at double size, and that bitmap's alpha
 * is filled with the ink. Both caches live for the whole process, so styles that share a key share
 * one picture.
 */
#include "MenuIcons.h"

#include "Rendering/MarkupRenderer.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

QHash<QString, QImage>& pictures()
{
    static QHash<QString, QImage> cache;
    return cache;
}

QHash<QString, QIcon>& tinted()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

// Counts the bitmaps actually drawn, so a test can tell a cache hit from a fresh render.
int& renderCount()
{
    static int count = 0;
    return count;
}

// Samples are placed in these boxes' coordinates; render draws each at twice the size, 56 by 32
// pixels for the line box.
const QRectF lineBox(0, 0, 28, 16);
const QRectF cornerBox(0, 0, 26, 16);
const QRectF hatchBox(0, 0, 26, 16);

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

Markup endingSample(LineEndingShape shape, double size, bool atStart)
{
    // The chosen ending sits on one end only; the other end gets none.
    Markup m = MenuIcons::sample(MarkupKind::line, {{4, 8}, {24, 8}}, 1.4);
    const LineEnding chosen{shape, size};
    const LineEnding other{LineEndingShape::none, 0};
    m.style.startEnding = atStart ? chosen : other;
    m.style.endEnding = atStart ? other : chosen;
    return m;
}

Markup cornerSample(std::optional<CornerStyle> corner)
{
    Markup m = MenuIcons::sample(MarkupKind::polyline, {{3, 13}, {3, 3}, {23, 3}}, 1.6);
    m.style.corner = corner;
    return m;
}

Markup hatchSample(std::optional<Hatch> hatch)
{
    Markup m = MenuIcons::sample(MarkupKind::rectangle, {{1, 1}, {25, 15}}, 0.5);
    // Without a hatch the fill is black at 0.35 alpha; with one it is opaque.
    m.style.fill = MarkupColor{0, 0, 0, hatch ? 1.0 : 0.35};
    m.style.hatch = hatch;
    return m;
}

} // namespace

QString MenuIcons::keyNumber(double value)
{
    // The default text of a double: the shortest digits that read back the same, a whole
    // number with ".0" (1.5 as "1.5", 1 as "1.0").
    QString text = QString::number(value, 'g', 17);
    // Keeps the first of 1 to 16 significant digits that reads back equal: 0.1 stops at "0.1",
    // while a value no shorter form matches keeps all 17.
    for (int digits = 1; digits < 17; ++digits) {
        const QString shorter = QString::number(value, 'g', digits);
        if (shorter.toDouble() == value) {
            text = shorter;
            break;
        }
    }
    // A whole number gets ".0" (2 becomes "2.0"); exponent forms and texts with an n, such as
    // "inf" and "nan", are left as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

Markup MenuIcons::sample(MarkupKind kind, const QList<PagePoint>& points, double lineWidth)
{
    Markup m;
    m.pageIndex = 0;
    m.kind = kind;
    m.points = points;
    m.style.color = MarkupColor{0, 0, 0, 1};
    m.style.opacity = 1;
    m.style.lineWidth = lineWidth;
    return m;
}

int MenuIcons::renders()
{
    return renderCount();
}

QImage MenuIcons::render(const QString& key, const Markup& sample, const QRectF& box)
{
    // A hit returns the kept bitmap without looking at the sample or the box, so one key must
    // stand for one picture.
    if (const auto found = pictures().constFind(key); found != pictures().constEnd())
        return *found;
    QImage image(QSize(qRound(box.width() * 2), qRound(box.height() * 2)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The sample's y runs upwards, the bitmap's downwards.
        painter.translate(0, image.height());
        // With the translate above, a sample point (x, y) lands at (2x, height − 2y): (4, 8) in
        // the 56-by-32 line bitmap lands at (8, 16).
        painter.scale(2, -2);
        painter.translate(-box.left(), -box.top());
        MarkupRenderer::draw(painter, sample, 0);
    }
    image.setDevicePixelRatio(2);
    ++renderCount();
    pictures().insert(key, image);
    return image;
}

QIcon MenuIcons::icon(const QString& key, const Markup& sample, const QRectF& box, const QColor& ink)
{
    // The ink's #AARRGGBB name keeps one icon per key and ink, so differently tinted copies of one
    // picture don't collide.
    const QString tintedKey = key + QLatin1Char('@') + ink.name(QColor::HexArgb);
    if (const auto found = tinted().constFind(tintedKey); found != tinted().constEnd())
        return *found;
    const QImage picture = render(key, sample, box);
    // A failed render gives an empty icon and caches nothing, so a later call tries again.
    if (picture.isNull())
        return {};
    // The alpha is the mask: every pixel takes the ink, as opaque as the picture was.
    QImage mask(picture.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.drawImage(QPointF(0, 0), picture);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(mask.rect(), ink);
    }
    QPixmap pixmap = QPixmap::fromImage(mask);
    pixmap.setDevicePixelRatio(2);
    const QIcon icon(pixmap);
    tinted().insert(tintedKey, icon);
    return icon;
}

QIcon MenuIcons::lineWeight(double width, const QColor& ink)
{
    // keyNumber makes 1 and 1.0 the same key; the picture is drawn at the real width.
    return icon(QStringLiteral("weight-") + keyNumber(width), sample(MarkupKind::line, {{2, 8}, {26, 8}}, width),
                lineBox, ink);
}

QIcon MenuIcons::linePattern(std::optional<LinePattern> pattern, const QColor& ink)
{
    Markup m = sample(MarkupKind::line, {{2, 8}, {26, 8}}, 1.6);
    m.style.linePattern = pattern;
    const QString name = pattern ? storedName(*pattern) : QStringLiteral("solid");
    return icon(QStringLiteral("pattern-") + name, m, lineBox, ink);
}

QIcon MenuIcons::corner(std::optional<CornerTreatment> treatment, const QColor& ink)
{
    std::optional<CornerStyle> style;
    if (treatment)
        style = CornerStyle{*treatment, 8};
    const QString name = treatment ? storedName(*treatment) : QStringLiteral("sharp");
    return icon(QStringLiteral("corner-") + name, cornerSample(style), cornerBox, ink);
}

QIcon MenuIcons::corner(CornerTreatment treatment, double size, const QColor& ink)
{
    const QString name = treatment == CornerTreatment::chamfer ? QStringLiteral("chamfer") : QStringLiteral("fillet");
    // The drawn size is half the size plus 2, capped at 9: size 4 draws at 4, size 20 at 9. The
    // key keeps the real size, so every size above 14 is its own entry with the same picture.
    return icon(QStringLiteral("corner-") + name + QLatin1Char('-') + keyNumber(size),
                cornerSample(CornerStyle{treatment, std::min(0.5 * size + 2, 9.0)}), cornerBox, ink);
}

QIcon MenuIcons::ending(LineEndingShape shape, bool atStart, const QColor& ink)
{
    return icon(QStringLiteral("ending-") + storedName(shape) + QLatin1Char('-') + flag(atStart),
                endingSample(shape, 7, atStart), lineBox, ink);
}

QIcon MenuIcons::ending(LineEndingShape shape, double size, bool atStart, const QColor& ink)
{
    // The drawn size is 0.45·size + 4, capped at 13: size 10 draws at 8.5, and sizes from 20 up
    // all draw at 13.
    return icon(QStringLiteral("ending-") + storedName(shape) + QLatin1Char('-') + keyNumber(size) + QLatin1Char('-') +
                    flag(atStart),
                endingSample(shape, std::min(0.45 * size + 4, 13.0), atStart), lineBox, ink);
}

QIcon MenuIcons::hatch(std::optional<HatchKind> kind, const QColor& ink)
{
    std::optional<Hatch> hatch;
    // A chosen kind is pictured at spacing 3.2 and width 0.6; no kind is keyed "solid" and draws
    // the faint plain fill.
    if (kind)
        hatch = Hatch{*kind, 3.2, 0.6};
    const QString name = kind ? storedName(*kind) : QStringLiteral("solid");
    return icon(QStringLiteral("hatch-") + name, hatchSample(hatch), hatchBox, ink);
}

QIcon MenuIcons::hatch(HatchKind kind, double spacing, double lineWidth, const QColor& ink)
{
    // The spacing is scaled by 0.55 into the range 1.5 to 7, and the width is capped at 2: spacing
    // 2 draws at 1.5, 6 at 3.3, and 20 at 7.
    const Hatch hatch{kind, std::clamp(0.55 * spacing, 1.5, 7.0), std::min(lineWidth, 2.0)};
    return icon(QStringLiteral("hatch-") + storedName(kind) + QLatin1Char('-') + keyNumber(spacing) + QLatin1Char('-') +
                    keyNumber(lineWidth),
                hatchSample(hatch), hatchBox, ink);
}

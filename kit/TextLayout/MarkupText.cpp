#include "MarkupText.h"

#include "TextList.h"

#include <QHash>
#include <QStringList>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Qt keeps line widths in 26.6 fixed point; wider lines are clamped to about this.
constexpr double unboundedLineWidth = 8.0e6;

QTextOption optionFor(const std::optional<TextFace::Alignment>& alignment, bool wraps)
{
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Qt::Alignment align = Qt::AlignLeft;
    if (alignment == TextFace::Alignment::center)
        align = Qt::AlignHCenter;
    else if (alignment == TextFace::Alignment::right)
        align = Qt::AlignRight;
    option.setAlignment(align | Qt::AlignAbsolute);
    return option;
}

// The advance of a text on one line at the reference size, trailing blanks included.
double advance(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.setTextOption(optionFor(std::nullopt, false));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(unboundedLineWidth);
    layout.endLayout();
    return line.isValid() ? line.horizontalAdvance() : 0;
}

} // namespace

QString MarkupText::familyFor(const QString& fontName)
{
    // Helvetica is not on Linux; Liberation Sans has its metrics.
    if (fontName.compare(QLatin1String(defaultFontName), Qt::CaseInsensitive) == 0 ||
        fontName.startsWith(QLatin1String("Helvetica-"), Qt::CaseInsensitive))
        return QStringLiteral("Liberation Sans");
    return fontName;
}

QFont MarkupText::fontFor(const std::optional<TextFace>& face)
{
    const QString name = face && face->fontName ? *face->fontName : QString::fromLatin1(defaultFontName);
    // Each thread keeps the fonts it made. A copy shares the kept font's data, and with it
    // the font engine that thread found for it: a fresh font would look its engine up again
    // under Qt's process-wide font lock, which the threads drawing a busy sheet then queue
    // for. Fonts live in their thread, so the keeping is per thread.
    struct Key
    {
        QString name;
        bool bold, italic, underline;
        bool operator==(const Key&) const = default;
    };
    struct Kept
    {
        Key key;
        QFont font;
    };
    thread_local std::vector<Kept> kept;
    const Key key{name, face && face->bold, face && face->italic, face && face->underline};
    for (const Kept& entry : kept) {
        if (entry.key == key)
            return entry.font;
    }
    QFont font;
    font.setFamilies({familyFor(name)});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(referencePixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    // The PostScript names of Helvetica carry their weight and slant.
    const bool boldName = name.contains(QLatin1String("-Bold"), Qt::CaseInsensitive);
    const bool italicName = name.contains(QLatin1String("Oblique"), Qt::CaseInsensitive) ||
                            name.contains(QLatin1String("Italic"), Qt::CaseInsensitive);
    font.setBold(boldName || (face && face->bold));
    font.setItalic(italicName || (face && face->italic));
    font.setUnderline(face && face->underline);
    // Faces come from a handful of font names; a thread that somehow met many keeps the
    // latest ones.
    constexpr std::size_t keptFonts = 64;
    if (kept.size() >= keptFonts)
        kept.erase(kept.begin());
    kept.push_back({key, font});
    return font;
}

QFont MarkupText::plainFontFor(std::optional<TextFace> face)
{
    // Asked for as such rather than turned off on a copy: a changed copy is a fresh font.
    if (face)
        face->underline = false;
    return fontFor(face);
}

MarkupText MarkupText::attributedText(const QString& text, double fontSize, const std::optional<QColor>& color,
                                      const std::optional<TextFace>& face)
{
    MarkupText result;
    result.font = fontFor(face);
    result.fontSize = fontSize;
    result.color = color;
    if (face)
        result.alignment = face->alignment;

    const QStringList lines = (text.isEmpty() ? QStringLiteral(" ") : text).split(QLatin1Char('\n'));
    result.paragraphs.reserve(lines.size());
    for (const QString& line : lines)
        result.paragraphs.append(paragraphFor(line, fontSize, face));
    return result;
}

MarkupText::Paragraph MarkupText::paragraphFor(const QString& line, double fontSize,
                                               const std::optional<TextFace>& face)
{
    // The list prefix is measured in the font alone, without underline.
    double indent = 0;
    if (const auto prefix = TextList::prefix(line))
        indent = advance(*prefix, plainFontFor(face)) * (fontSize / referencePixelSize);
    return {line, indent > 0 ? indent : 0};
}

MarkupText::Setting MarkupText::setting(std::optional<double> wrapWidth, std::optional<double> visibleHeight) const
{
    Setting set;
    set.scale = fontSize / referencePixelSize;
    const double scale = set.scale;
    const bool wraps = wrapWidth && std::isfinite(*wrapWidth) && std::isfinite(scale) && scale > 0;
    set.width = wraps ? std::clamp(*wrapWidth / scale, 0.0, unboundedLineWidth) : unboundedLineWidth;
    set.option = optionFor(alignment, wraps);
    set.bounded = wraps && visibleHeight && std::isfinite(*visibleHeight);
    set.bottom = set.bounded ? std::max(*visibleHeight, 0.0) / scale : 0;
    // The most characters the visible lines can hold: lines no shorter than half the font
    // size, glyphs no narrower than a twentieth of it.
    const double visibleLines = set.bounded ? std::ceil(set.bottom / (0.5 * referencePixelSize)) + 1 : 0;
    const double perLine = set.bounded ? std::ceil(set.width / (0.05 * referencePixelSize)) + 1 : 0;
    set.visibleCharacters = set.bounded ? std::min(visibleLines * perLine + 64, 1.0e9) : 0;
    return set;
}

std::unique_ptr<QTextLayout> MarkupText::layoutParagraph(const Paragraph& paragraph, const Setting& set,
                                                         double& y) const
{
    if (set.bounded && y > set.bottom)
        return nullptr;
    const bool wraps = set.option.wrapMode() != QTextOption::NoWrap;
    const bool cut = set.bounded && double(paragraph.text.size()) > set.visibleCharacters;
    auto layout = std::make_unique<QTextLayout>(
        cut ? paragraph.text.left(qsizetype(set.visibleCharacters)) : paragraph.text, font);
    layout->setTextOption(set.option);
    const double indent = wraps && set.scale > 0 ? paragraph.headIndent / set.scale : 0;
    layout->beginLayout();
    for (bool first = true; !(set.bounded && y > set.bottom); first = false) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        const double x = first ? 0 : std::min(indent, set.width);
        line.setLineWidth(set.width - x);
        line.setPosition(QPointF(x, y));
        y += line.ascent() + line.descent() + line.leading();
    }
    layout->endLayout();
    return layout;
}

MarkupTextLayout MarkupText::layout(std::optional<double> wrapWidth, std::optional<double> visibleHeight) const
{
    const Setting set = setting(wrapWidth, visibleHeight);
    std::vector<std::unique_ptr<QTextLayout>> laidOut;
    double y = 0;
    for (const Paragraph& paragraph : paragraphs) {
        auto layout = layoutParagraph(paragraph, set, y);
        if (!layout)
            break;
        laidOut.push_back(std::move(layout));
    }
    return MarkupTextLayout(std::move(laidOut), set.scale);
}

QSizeF MarkupText::unwrappedSize() const
{
    struct Measure
    {
        double width = 0;
        double height = 0;
    };
    // Per thread, so that workers measuring thumbnails never share it; bounded.
    thread_local QHash<QString, Measure> measured;
    if (measured.size() > 20000)
        measured.clear();
    const QTextOption option = optionFor(alignment, false);
    const QString fontKey =
        font.key() + QLatin1Char('\x1f') + QString::number(int(option.alignment())) + QLatin1Char('\x1f');
    double width = 0;
    double bottom = 0;
    for (const Paragraph& paragraph : paragraphs) {
        const QString key = fontKey + paragraph.text;
        auto found = measured.constFind(key);
        if (found == measured.constEnd()) {
            // As layout() sets a paragraph on an unbounded line.
            QTextLayout layout(paragraph.text, font);
            layout.setTextOption(option);
            layout.beginLayout();
            Measure measure;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(unboundedLineWidth);
                line.setPosition(QPointF(0, measure.height));
                measure.width = std::max(measure.width, line.naturalTextWidth());
                measure.height += line.ascent() + line.descent() + line.leading();
            }
            layout.endLayout();
            found = measured.insert(key, measure);
        }
        width = std::max(width, found->width);
        bottom += found->height;
    }
    const double scale = fontSize / referencePixelSize;
    return QSizeF(width * scale, bottom * scale);
}

double MarkupText::textHeight(const QString& text, double fontSize, double wrapWidth,
                              const std::optional<TextFace>& face)
{
    const double h = attributedText(text, fontSize, std::nullopt, face).suggestedSize(wrapWidth).height();
    return std::ceil(h + 2);
}

double MarkupText::textNaturalWidth(const QString& text, double fontSize, const std::optional<TextFace>& face)
{
    return naturalWidth(attributedText(text, fontSize, std::nullopt, face).suggestedSize().width());
}

#include "MarkupTextBlock.h"

#include "MarkupText.h"

#include <QHash>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// What the kept blocks may hold together, and how many they may be: a few texts of any real
// drawing, or one absurd one.
constexpr std::size_t keptBytes = 64u << 20;
constexpr std::size_t keptBlocks = 64;
// Paragraphs of distinct text measured at once while a block is made: a text of repeated
// lines is measured once per line, one of all different lines costs a bounded table.
constexpr qsizetype measuredParagraphs = 4096;

MarkupText shellFor(double fontSize, const std::optional<TextFace>& face)
{
    MarkupText shell;
    shell.font = MarkupText::fontFor(face);
    shell.fontSize = fontSize;
    if (face)
        shell.alignment = face->alignment;
    return shell;
}

struct BlockCache
{
    std::mutex mutex;
    std::vector<std::shared_ptr<const MarkupTextBlock>> blocks; // the latest used last
    std::size_t bytes = 0;
};

// The characters of a paragraph the layout sets: all, or as many as its lines can show (it
// cuts the rest, and so does the block, before copying them).
qsizetype keptCharacters(const MarkupText::Setting& set)
{
    return set.bounded ? qsizetype(set.visibleCharacters) : std::numeric_limits<qsizetype>::max();
}

BlockCache& blockCache()
{
    static BlockCache cache;
    return cache;
}

} // namespace

MarkupTextBlock::MarkupTextBlock(const QString& text, double fontSize, const std::optional<TextFace>& face,
                                 double wrapWidth, double visibleHeight)
    : m_text(text), m_fontSize(fontSize), m_face(face), m_wrapWidth(wrapWidth), m_visibleHeight(visibleHeight)
{
    const MarkupText shell = shellFor(fontSize, face);
    const MarkupText::Setting set = shell.setting(wrapWidth, visibleHeight);
    // A paragraph's lines, their breaks and heights do not depend on where it starts: each
    // distinct paragraph is set once, from the top, as far as the layout could take it.
    MarkupText::Setting whole = set;
    whole.bounded = false;
    struct Line
    {
        double height; // ascent + descent + leading, as the layout adds them up
        double right;  // the line's x + natural width
    };
    QHash<QString, std::vector<Line>> measured;
    const QString source = text.isEmpty() ? QStringLiteral(" ") : text;
    double y = 0;
    double width = 0;
    for (qsizetype start = 0;;) {
        if (set.bounded && y > set.bottom)
            break;
        qsizetype end = source.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = source.size();
        m_starts.push_back(start);
        m_tops.push_back(y);
        const QString line = source.mid(start, std::min(end - start, keptCharacters(set)));
        auto found = measured.constFind(line);
        if (found == measured.cend()) {
            if (measured.size() >= measuredParagraphs)
                measured.clear();
            double top = 0;
            const auto layout = shell.layoutParagraph(MarkupText::paragraphFor(line, fontSize, face), whole, top);
            std::vector<Line> lines;
            for (int i = 0; layout && i < layout->lineCount(); ++i) {
                const QTextLine l = layout->lineAt(i);
                lines.push_back({l.ascent() + l.descent() + l.leading(), l.x() + l.naturalTextWidth()});
            }
            found = measured.insert(line, std::move(lines));
        }
        for (const Line& l : *found) {
            if (set.bounded && y > set.bottom)
                break;
            width = std::max(width, l.right);
            y += l.height;
        }
        if (end >= source.size())
            break;
        start = end + 1;
    }
    // The layout's height is the bottom of its last line, placed where the layout places it.
    double bottom = 0;
    if (!m_starts.empty()) {
        double top = m_tops.back();
        const QString text = paragraphText(paragraphCount() - 1, keptCharacters(set));
        const auto last = shell.layoutParagraph(MarkupText::paragraphFor(text, fontSize, face), set, top);
        for (int i = 0; last && i < last->lineCount(); ++i) {
            const QTextLine l = last->lineAt(i);
            bottom = std::max(bottom, l.y() + l.ascent() + l.descent() + l.leading());
        }
    }
    m_size = QSizeF(width * set.scale, bottom * set.scale);
    m_starts.shrink_to_fit();
    m_tops.shrink_to_fit();
}

QString MarkupTextBlock::paragraphText(qsizetype index, qsizetype limit) const
{
    if (m_text.isEmpty())
        return QStringLiteral(" ");
    const qsizetype start = m_starts[std::size_t(index)];
    qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = m_text.size();
    return m_text.mid(start, std::min(end - start, limit));
}

MarkupTextLayout MarkupTextBlock::lines(double top, double bottom) const
{
    const MarkupText shell = shellFor(m_fontSize, m_face);
    const MarkupText::Setting set = shell.setting(m_wrapWidth, m_visibleHeight);
    const bool scales = std::isfinite(set.scale) && set.scale > 0;
    const double from = scales ? top / set.scale : -std::numeric_limits<double>::infinity();
    const double to = scales ? bottom / set.scale : std::numeric_limits<double>::infinity();
    // The last paragraph starting at or above from reaches it (the next starts below it).
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), from);
    std::size_t first = after == m_tops.begin() ? 0 : std::size_t(after - m_tops.begin()) - 1;
    std::vector<std::unique_ptr<QTextLayout>> laidOut;
    for (std::size_t i = first; i < m_tops.size() && !(m_tops[i] > to); ++i) {
        double y = m_tops[i];
        const QString text = paragraphText(qsizetype(i), keptCharacters(set));
        auto layout = shell.layoutParagraph(MarkupText::paragraphFor(text, m_fontSize, m_face), set, y);
        if (!layout)
            break;
        laidOut.push_back(std::move(layout));
    }
    return MarkupTextLayout(std::move(laidOut), set.scale);
}

std::size_t MarkupTextBlock::cost() const
{
    return sizeof(*this) + std::size_t(m_text.size()) * sizeof(QChar) +
           m_starts.capacity() * (sizeof(qsizetype) + sizeof(double));
}

bool MarkupTextBlock::sets(const QString& text, double fontSize, const std::optional<TextFace>& face, double wrapWidth,
                           double visibleHeight) const
{
    if (m_fontSize != fontSize || m_wrapWidth != wrapWidth || m_visibleHeight != visibleHeight || m_face != face)
        return false;
    // The kept text holds its data: the same data is the same text.
    if (m_text.constData() == text.constData() && m_text.size() == text.size())
        return true;
    return m_text == text;
}

std::shared_ptr<const MarkupTextBlock> MarkupTextBlock::of(const QString& text, double fontSize,
                                                           const std::optional<TextFace>& face, double wrapWidth,
                                                           double visibleHeight)
{
    BlockCache& cache = blockCache();
    {
        const std::lock_guard lock(cache.mutex);
        for (auto kept = cache.blocks.begin(); kept != cache.blocks.end(); ++kept) {
            if ((*kept)->sets(text, fontSize, face, wrapWidth, visibleHeight)) {
                std::shared_ptr<const MarkupTextBlock> block = *kept;
                cache.blocks.erase(kept);
                cache.blocks.push_back(block);
                return block;
            }
        }
    }
    // Made outside the lock: another thread drawing the same text at once makes its own.
    auto block = std::make_shared<const MarkupTextBlock>(text, fontSize, face, wrapWidth, visibleHeight);
    const std::size_t cost = block->cost();
    if (cost > keptBytes)
        return block;
    const std::lock_guard lock(cache.mutex);
    cache.blocks.push_back(block);
    cache.bytes += cost;
    while (cache.bytes > keptBytes || cache.blocks.size() > keptBlocks) {
        cache.bytes -= cache.blocks.front()->cost();
        cache.blocks.erase(cache.blocks.begin());
    }
    return block;
}

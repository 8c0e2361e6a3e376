/*
 * Holds laid-out paragraphs and measures them once, at construction. The width is the farthest
 * line end and the height the lowest line bottom, both multiplied by the scale into points.
 * lineCount sums the lines of every paragraph.
 */
#include "MarkupTextLayout.h"

#include <algorithm>

MarkupTextLayout::MarkupTextLayout(std::vector<std::unique_ptr<QTextLayout>> paragraphs, double scale)
    : m_paragraphs(std::move(paragraphs)), m_scale(scale)
{
    // Both start at 0, so an empty paragraph list, or paragraphs without lines, give a size of 0
    // by 0.
    double width = 0;
    double bottom = 0;
    for (const auto& paragraph : m_paragraphs) {
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            const QTextLine line = paragraph->lineAt(i);
            width = std::max(width, line.x() + line.naturalTextWidth());
            bottom = std::max(bottom, line.y() + line.ascent() + line.descent() + line.leading());
        }
    }
    m_size = QSizeF(width * m_scale, bottom * m_scale);
}

int MarkupTextLayout::lineCount() const
{
    int count = 0;
    for (const auto& paragraph : m_paragraphs)
        count += paragraph->lineCount();
    return count;
}

#pragma once

#include "MarkupTextLayout.h"
#include "TextFace.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A markup text set in wrapped lines once and kept, so that a paint lays out only the lines it
// shows: a text of hundreds of thousands of lines in a tall box costs each paint what the
// window holds, and the lines are found by where their paragraphs start, not by setting all
// that comes before them.
//
// The lines are exactly those of
//     MarkupText::attributedText(text, fontSize, {}, face).layout(wrapWidth, visibleHeight)
// at the same places; only which of them are laid out differs.
class MarkupTextBlock
{
public:
    // The block of the text set so, kept for the process while its texts stay within a bound
    // (the latest ones kept); one beyond it is made for the caller alone.
    static std::shared_ptr<const MarkupTextBlock> of(const QString& text, double fontSize,
                                                     const std::optional<TextFace>& face, double wrapWidth,
                                                     double visibleHeight);

    // As the layout's size(), points.
    QSizeF size() const { return m_size; }
    // The layout's lines of every paragraph that reaches from top to bottom (points below the
    // top of the text), at their places; none above the first of them nor below the last.
    MarkupTextLayout lines(double top, double bottom) const;
    // Paragraphs laid out in the whole layout (those starting within the visible height).
    qsizetype paragraphCount() const { return qsizetype(m_starts.size()); }

    // Bytes the block keeps, its text counted in full.
    std::size_t cost() const;
    // Whether it is the block of the text set so.
    bool sets(const QString& text, double fontSize, const std::optional<TextFace>& face, double wrapWidth,
              double visibleHeight) const;

    MarkupTextBlock(const QString& text, double fontSize, const std::optional<TextFace>& face, double wrapWidth,
                    double visibleHeight);

private:
    // The paragraph's text, its first limit characters at most.
    QString paragraphText(qsizetype index, qsizetype limit) const;

    QString m_text;
    double m_fontSize;
    std::optional<TextFace> m_face;
    double m_wrapWidth;
    double m_visibleHeight;
    std::vector<qsizetype> m_starts; // where each laid-out paragraph starts in the text
    std::vector<double> m_tops;      // its first line's top, reference units
    QSizeF m_size;
};

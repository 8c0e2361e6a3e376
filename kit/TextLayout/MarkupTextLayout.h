#pragma once

#include <QSizeF>
#include <QTextLayout>

#include <memory>
#include <vector>

// Markup text set in lines (MarkupText::layout): one QTextLayout per paragraph, laid out at
// the reference size with y growing downwards from the top of the text. Each line sits at
// its own position (continuation lines of a list item start at the item's indent) and the
// lines follow each other by ascent + descent + leading.
//
// To draw, scale the painter by scale() about the text's top-left corner (y down) and draw
// every paragraph at (0, 0).
class MarkupTextLayout
{
public:
    MarkupTextLayout(std::vector<std::unique_ptr<QTextLayout>> paragraphs, double scale);
    MarkupTextLayout(MarkupTextLayout&&) noexcept = default;
    MarkupTextLayout& operator=(MarkupTextLayout&&) noexcept = default;

    const std::vector<std::unique_ptr<QTextLayout>>& paragraphs() const { return m_paragraphs; }
    // Points per reference unit: the font size over the reference size.
    double scale() const { return m_scale; }
    int lineCount() const;
    // Width: the widest line from the left edge, its trailing blanks left out. Height: all
    // lines. Points.
    QSizeF size() const { return m_size; }

private:
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
    double m_scale = 1;
    QSizeF m_size;
};

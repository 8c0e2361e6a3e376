#pragma once

#include "PdfPage.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

// The text of one page for picking and selecting, extracted once: character hits, the
// text between two points or the word at a point as boxes line by line, and the selected
// string. Geometry is in the page's PDF user space. Main thread only, like the
// document it reads.
class PdfTextLayer
{
public:
    // The text selected between two points: per text line, the boxes covering it on that
    // line (never one box over two lines), and its string.
    struct Selection
    {
        QList<QList<QRectF>> lines;
        QString text;

        bool isEmpty() const { return lines.isEmpty(); }
        bool operator==(const Selection&) const = default;
    };

    PdfTextLayer() = default;
    // Extracts the page's text; a null layer when the page cannot be read.
    explicit PdfTextLayer(const PdfPage& page);

    bool isNull() const { return !m_impl; }
    int characterCount() const;
    // The index of the character whose box holds the point; -1 when none does.
    int characterIndexAt(const QPointF& point) const;
    // The text from one point to the other in reading order, snapped to characters.
    Selection select(const QPointF& from, const QPointF& to) const;
    // The word under the point (or the nearest word): the characters between blanks on
    // that text line. Empty over a blank.
    Selection wordAt(const QPointF& point) const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

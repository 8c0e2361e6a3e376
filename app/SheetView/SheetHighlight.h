#pragma once

#include <QColor>
#include <QRectF>

// A box the sheet view tints on a page, beneath the markups (a search match): in the page's
// PDF user space, multiplied with the page so that the text under it stays legible.
struct SheetHighlight
{
    QRectF box;
    QColor color;

    bool operator==(const SheetHighlight&) const = default;
};

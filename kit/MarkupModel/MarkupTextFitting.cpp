// Text boxes of a Markup sized to their text with the same text layout that draws them.
#include "Markup.h"
#include "TextLayout/MarkupText.h"

#include <algorithm>
#include <cmath>

bool Markup::carriesTextBox() const
{
    switch (kind) {
    case MarkupKind::text:
    case MarkupKind::callout:
        return true;
    case MarkupKind::cloud:
        return cloudHasNote();
    default:
        return measurement && measurement->type == MeasurementType::legend;
    }
}

Markup Markup::fittingBoxHeightToText(int pageRotation) const
{
    if (!carriesTextBox() || points.size() < 2 || !text || text->isEmpty())
        return *this;
    const int r = ((pageRotation % 360) + 360) % 360;
    const bool turned = r == 90 || r == 270;
    const PageRect box = textBox();
    const double displayWidth = turned ? box.height : box.width;
    const double wrapWidth = std::max(displayWidth - 2 * MarkupText::textBoxMargin, 20.0);
    const double h = MarkupText::attributedText(*text, fontSize.value_or(defaultCalloutFontSize), std::nullopt, style)
                         .suggestedSize(wrapWidth)
                         .height();
    const double height = std::ceil(h + 2) + 2 * MarkupText::textBoxMargin;

    // The displayed top edge stays: for each rotation the edge of the page box that shows
    // at the top of the screen.
    PageRect fitted = box;
    switch (r) {
    case 90:
        fitted.width = height;
        break;
    case 180:
        fitted.height = height;
        break;
    case 270:
        fitted.x = box.x + box.width - height;
        fitted.width = height;
        break;
    default:
        fitted.y = box.y + box.height - height;
        fitted.height = height;
        break;
    }
    return settingBox(fitted);
}

Markup Markup::fittingBoxToText(int pageRotation) const
{
    if (!carriesTextBox() || points.size() < 2 || !text || text->isEmpty())
        return *this;
    const double size = fontSize.value_or(defaultCalloutFontSize);
    // One measure serves both sides: at its natural width no line wraps, so the text is as
    // high as it is on unbounded lines.
    const QSizeF unwrapped = MarkupText::attributedText(*text, size, std::nullopt, style).suggestedSize();
    const double natural = MarkupText::naturalWidth(unwrapped.width());
    const double h = unwrapped.height();
    return settingDisplaySize(natural + 2 * MarkupText::textBoxMargin,
                              std::ceil(h + 2) + 2 * MarkupText::textBoxMargin, pageRotation);
}

Markup Markup::settingDisplaySize(double width, double height, int pageRotation) const
{
    const int r = ((pageRotation % 360) + 360) % 360;
    const PageRect box = textBox();
    const double maxX = box.x + box.width;
    const double maxY = box.y + box.height;
    PageRect sized;
    switch (r) {
    case 90:
        sized = {box.x, box.y, height, width};
        break;
    case 180:
        sized = {maxX - width, box.y, width, height};
        break;
    case 270:
        sized = {maxX - height, maxY - width, height, width};
        break;
    default:
        sized = {box.x, maxY - height, width, height};
        break;
    }
    return settingBox(sized);
}

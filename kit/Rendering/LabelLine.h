#pragma once

#include "MarkupModel/MarkupStyle.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

// One line of label text (backed labels, line text, badges, watermarks): its font, its
// measures in points and its drawing, with the same font rule as MarkupText (Helvetica
// set in Liberation Sans, laid out at MarkupText's reference size and scaled), so a label
// measures and draws the same on every target.
//
// bounds() is the line's typographic box in the renderer's y-up space with the baseline
// origin at (0, 0): (0, −descent, width, ascent + descent). glyphBounds() is the tight box
// of the glyph outlines in the same space.
struct LabelLine
{
    QString text;
    QFont font; // at MarkupText::referencePixelSize
    double fontSize = 12;
    // The line as laid out once by make(), with its measures at the reference size; shared
    // by copies, read only.
    std::shared_ptr<const QTextLayout> layout;
    double referenceWidth = 0;
    double referenceAscent = 0;
    double referenceDescent = 0;

    // fontName "Helvetica" (or a PostScript name such as "Helvetica-Bold"); bold and italic
    // as given. Never underlined.
    static LabelLine make(const QString& text, double fontSize, const QString& fontName = QStringLiteral("Helvetica"),
                          bool bold = false, bool italic = false);
    // The style's font name, bold and italic; not underlined.
    static LabelLine make(const QString& text, double fontSize, const std::optional<MarkupStyle>& style);

    // bounds().height() of any line made with these, whatever its text: the height is the
    // font's, so nothing is laid out.
    static double lineHeight(double fontSize, const QString& fontName = QStringLiteral("Helvetica"));

    double width() const;
    double ascent() const;
    double descent() const;
    QRectF bounds() const;
    QRectF glyphBounds() const;

    // Draws the line with its baseline origin at origin (y-up space, the painter's current
    // coordinates), in color, upright: the text is flipped locally.
    void draw(QPainter& painter, QPointF origin, const QColor& color) const;

    bool operator==(const LabelLine& other) const
    {
        return text == other.text && font == other.font && fontSize == other.fontSize;
    }
};

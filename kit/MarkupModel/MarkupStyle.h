#pragma once

#include "CornerStyle.h"
#include "Hatch.h"
#include "LineEnding.h"
#include "LinePattern.h"
#include "LineText.h"
#include "MarkupColor.h"
#include "MarkupTextAlignment.h"
#include "TextLayout/TextFace.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <optional>

// The appearance of one markup: its ink, line width and opacity, and optional refinements.
// Every length is in page points. Each optional field is absent unless set; what absence
// means is given per field. A default style is opaque black ink, 1 point wide, fully
// opaque, with every optional field absent.
struct MarkupStyle
{
    MarkupColor color;                                   // the ink: strokes, and text without textColor
    double lineWidth = 1;                                // stroke width
    double opacity = 1;                                  // of the whole markup, 0 to 1
    std::optional<LinePattern> linePattern;              // absent: solid
    std::optional<MarkupColor> fill;                     // of a closed shape; absent: none
    std::optional<Hatch> hatch;                          // pattern in a closed shape; absent: none
    std::optional<LineEnding> startEnding;               // at the first point; absent: none
    std::optional<LineEnding> endEnding;                 // at the last point; absent: the kind's default
    std::optional<MarkupColor> borderColor;              // frame around a text box; absent: none
    std::optional<QString> fontName;                     // absent: the renderer's default font
    std::optional<bool> textBold;                        // absent counts as false
    std::optional<bool> textItalic;                      // absent counts as false
    std::optional<bool> textUnderline;                   // absent counts as false
    std::optional<MarkupColor> textColor;                // absent: the text takes color
    std::optional<CornerStyle> corner;                   // absent: sharp corners
    std::optional<MarkupTextAlignment> textAlignment;    // absent: the renderer's default
    std::optional<LineText> lineText;                    // words along a line; absent: none
    std::optional<double> cloudArc;                      // scallop size of a cloud; absent: 12

    // JSON: an object keyed by field name; "color", "lineWidth" and "opacity" are required,
    // every other key is written only when present and reads as absent when missing or null.
    QJsonObject toJson() const;
    static MarkupStyle fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const MarkupStyle&) const = default;

    // The face its text is set in, so that text layout can measure and draw it.
    operator TextFace() const;
};

size_t qHash(const MarkupStyle& style, size_t seed = 0) noexcept;

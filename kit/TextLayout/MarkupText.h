#pragma once

#include "MarkupTextLayout.h"
#include "TextFace.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>

// Markup text as it is measured, fitted and drawn: the text of text boxes, callouts, cloud
// notes and legends, table cells and labels. One font rule and one line layout serve every
// use, so a box fitted to its text shows the text exactly as measured.
//
// Fonts are named by the face (fontName, bold, italic, underline; a markup style converts
// to one) or are the default "Helvetica". Helvetica is set in Liberation Sans, which has the same advance widths, so
// that boxes fit the same on every machine. Text is laid out at one reference size and
// scaled: every measure is exactly proportional to the font size and free of hinting.
//
// Needs a QGuiApplication (Qt's font database).
struct MarkupText
{
    // One line of the text (the text is split at "\n"), with the indent of its wrapped
    // continuation lines: the width of its list prefix, 0 without one.
    struct Paragraph
    {
        QString text;
        double headIndent = 0; // points

        bool operator==(const Paragraph&) const = default;
    };

    QFont font; // at referencePixelSize
    double fontSize = 12;
    std::optional<QColor> color;                  // absent when only measured
    std::optional<TextFace::Alignment> alignment; // absent: left
    QList<Paragraph> paragraphs;

    static constexpr const char* defaultFontName = "Helvetica";
    // The inner margin of text boxes, page points.
    static constexpr double textBoxMargin = 3;
    // The pixel size at which text is laid out before scaling to its point size. At 256
    // the advances of a font of 2048 units to the em (Liberation Sans among them) are exact
    // in Qt's 1/64-pixel units, and Qt keeps glyph metrics cached; at much larger sizes it
    // loads every glyph from the font again on each layout, three times as slow.
    static constexpr int referencePixelSize = 256;

    // The face's font (its fontName, or Helvetica) with its bold, italic and underline, at
    // the reference size.
    static QFont fontFor(const std::optional<TextFace>& face);
    // The face's font without underline, as labels and list prefixes are measured.
    static QFont plainFontFor(std::optional<TextFace> face);
    // The family that sets a font name here: Liberation Sans for Helvetica and its
    // PostScript names; any other name as given.
    static QString familyFor(const QString& fontName);

    // The text with its font, colour, alignment and list indents. An empty text is laid
    // out as a single space.
    static MarkupText attributedText(const QString& text, double fontSize,
                                     const std::optional<QColor>& color = std::nullopt,
                                     const std::optional<TextFace>& face = std::nullopt);

    // The lines wrapped at wrapWidth points (at word boundaries, inside a word that does
    // not fit); one line per paragraph when absent or not finite. With a finite visible
    // height (points), only what can show is laid out: the lines stop after the first that
    // ends below it, and text far beyond what such lines can hold is not set, so that a
    // huge text in a small box costs no more than the box shows.
    MarkupTextLayout layout(std::optional<double> wrapWidth = std::nullopt,
                            std::optional<double> visibleHeight = std::nullopt) const;

    // How layout() sets lines for a wrap width and visible height, in reference units.
    struct Setting
    {
        QTextOption option;
        double scale = 1;
        double width = 0;             // of a line
        bool bounded = false;         // by the visible height:
        double bottom = 0;            // no line starts below it
        double visibleCharacters = 0; // a paragraph longer is cut to this many characters
    };
    Setting setting(std::optional<double> wrapWidth, std::optional<double> visibleHeight) const;
    // One paragraph set as layout() sets it from y (reference units, the top of its first
    // line); y is left at the top of the line that would follow. Null when the paragraph
    // starts below the setting's bottom.
    std::unique_ptr<QTextLayout> layoutParagraph(const Paragraph& paragraph, const Setting& setting, double& y) const;
    // A line of text (no "\n") as a paragraph of attributedText() with that font size and face.
    static Paragraph paragraphFor(const QString& line, double fontSize, const std::optional<TextFace>& face);
    // The size the laid-out text needs, points.
    QSizeF suggestedSize(std::optional<double> wrapWidth = std::nullopt) const
    {
        return wrapWidth ? layout(wrapWidth).size() : unwrappedSize();
    }
    // The size of the text on unbounded lines, as layout() gives it. Each paragraph is
    // measured once per thread, font and alignment and then remembered, so a text that
    // changes a line at a time (a legend after each edit) costs the changed lines only.
    QSizeF unwrappedSize() const;

    // ceil(h + 2), h the height of the text (measured without colour) wrapped at wrapWidth.
    static double textHeight(const QString& text, double fontSize, double wrapWidth,
                             const std::optional<TextFace>& face = std::nullopt);
    // max(ceil(w + 2), 20), w the width of the text on unbounded lines: the room a
    // one-line label or a text fitted to its natural size takes.
    static double textNaturalWidth(const QString& text, double fontSize,
                                   const std::optional<TextFace>& face = std::nullopt);
    // The same room for a text already measured w wide.
    static double naturalWidth(double w) { return std::max(std::ceil(w + 2), 20.0); }

    bool operator==(const MarkupText&) const = default;
};

#pragma once

// Sheets of markups for the tests of the text, table, measurement and catalogue kinds, on
// top of the rendering tests' support: a sheet drawn as the canvas shows it (display
// orientation, white paper) and the same sheet written onto a PDF page (raw page space,
// /Rotate) through the PDF paint device and read back. Sheets join the rendering table as
// cases (sheetCase), which compares them with committed reference images and through PDF.

#include "RenderCases.h"
#include "RenderTestSupport.h"
#include "Rendering/MarkupRenderer.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>

using rendertest::compare;
using rendertest::Difference;
using rendertest::kScale;
using rendertest::matchesReference;
using rendertest::mupdfRender;
using rendertest::popplerRender;

struct Sheet
{
    QSizeF size{200, 150}; // page points, unrotated
    int rotation = 0;
    QList<Markup> markups;
};

Q_DECLARE_METATYPE(Sheet)
Q_DECLARE_METATYPE(Markup)

inline QRectF boxOf(const Sheet& sheet)
{
    return QRectF(QPointF(0, 0), sheet.size);
}

inline void drawMarkups(QPainter& painter, const Sheet& sheet)
{
    for (const Markup& markup : sheet.markups)
        MarkupRenderer::draw(painter, markup, sheet.rotation);
}

// Any drawing in page space, on white, as the sheet is displayed.
inline QImage raster(const Sheet& sheet, const std::function<void(QPainter&)>& draw)
{
    return rendertest::raster(boxOf(sheet), sheet.rotation, [&draw](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    });
}

inline QImage raster(const Sheet& sheet)
{
    return raster(sheet, [&sheet](QPainter& painter) { drawMarkups(painter, sheet); });
}

// Any drawing written onto a PDF page of the sheet (its raw space, with its rotation).
inline QByteArray pdfBytes(const Sheet& sheet, const std::function<void(QPainter&)>& draw)
{
    return rendertest::pdfPage(boxOf(sheet), sheet.rotation, draw);
}

inline QByteArray pdfBytes(const Sheet& sheet)
{
    return pdfBytes(sheet, [&sheet](QPainter& painter) { drawMarkups(painter, sheet); });
}

// A sheet as a case of the rendering table (RenderCases.h), drawn as the canvas shows it:
// its reference image, and, when throughPdf, the same drawing through a PDF page held to
// the raster at the reference scale. Poppler rasterises glyph outlines a shade heavier or
// lighter than Qt: on sheets with much small text a few per cent of the pixels differ
// along glyph edges.
inline rendercases::Case sheetCase(const QString& name, const Sheet& sheet, bool throughPdf,
                                   const std::function<void(QPainter&, const Sheet&)>& draw = drawMarkups,
                                   bool reference = true)
{
    rendercases::PdfCheck check;
    check.compared = throughPdf;
    check.scale = kScale;
    check.tolerance = 40;
    check.halvings = 1;
    check.mean = 3;
    check.mupdfShare = 0.01;
    check.popplerShare = 0.03;
    const rendertest::Scene scene = [sheet, draw](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, sheet);
    };
    return rendercases::Case{name, sheet.rotation, scene, boxOf(sheet), reference, check};
}

// Whether a drawing written onto the sheet's PDF page and rendered back (by MuPDF, or by
// poppler) matches its raster drawing.
inline bool pdfMatchesRaster(const QString& name, const Sheet& sheet, const std::function<void(QPainter&)>& draw,
                             bool poppler, QString* message)
{
    const QImage expected = raster(sheet, draw);
    const QByteArray bytes = pdfBytes(sheet, draw);
    const QImage actual = poppler ? popplerRender(bytes) : mupdfRender(bytes);
    rendertest::keep(name, actual);
    const Difference d = compare(expected, actual, 40, 1);
    // Poppler rasterises glyph outlines a shade heavier or lighter than Qt: on sheets with
    // much small text a few per cent of the pixels differ along glyph edges.
    const bool matches = !actual.isNull() && d.mean < 3 && d.differingShare < (poppler ? 0.03 : 0.01);
    if (message)
        *message = actual.isNull() ? QStringLiteral("%1: the PDF could not be rendered").arg(name)
                                   : QStringLiteral("%1: %2").arg(name, d.describe());
    return matches;
}

inline bool pdfMatchesRaster(const QString& name, const Sheet& sheet, bool poppler, QString* message)
{
    return pdfMatchesRaster(
        name, sheet, [&sheet](QPainter& painter) { drawMarkups(painter, sheet); }, poppler, message);
}

// Counts the pixels that are not (nearly) white.
inline qint64 inkedPixels(const QImage& image, const QRect& within = QRect())
{
    const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
    qint64 count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::min({qRed(p), qGreen(p), qBlue(p)}) < 200)
                ++count;
        }
    }
    return count;
}

// The pixel of a page-space point on the raster of sheet.
inline QPoint pixelOf(const Sheet& sheet, QPointF pagePoint)
{
    return rendertest::pageToImage(boxOf(sheet), sheet.rotation, kScale).map(pagePoint).toPoint();
}

// Markups to draw: a style of colour, width and opacity.
inline MarkupStyle style(const MarkupColor& color, double lineWidth = 1.5)
{
    MarkupStyle s;
    s.color = color;
    s.lineWidth = lineWidth;
    s.opacity = 1;
    return s;
}

inline Markup markup(MarkupKind kind, const QList<PagePoint>& points, const MarkupStyle& style)
{
    Markup m;
    m.kind = kind;
    m.points = points;
    m.style = style;
    return m;
}

inline const MarkupColor red{0.85, 0.1, 0.1, 1};
inline const MarkupColor blue{0.1, 0.25, 0.8, 1};
inline const MarkupColor green{0.1, 0.55, 0.2, 1};
inline const MarkupColor black{0, 0, 0, 1};
inline const MarkupColor yellow{1, 0.9, 0.3, 1};

#pragma once

// Drawing markups into images for the renderer's tests: a sheet of markups drawn as the
// canvas shows it (display orientation, white paper), compared with committed reference
// images, and the same sheet written through the PDF paint device and read back.
//
// Reference images live in reference/ beside the tests. With AMBRELITH_UPDATE_REFERENCES
// set, a missing or differing reference is written instead of failing (look at it before
// committing it). With AMBRELITH_TEST_OUTPUT naming a folder, every compared image is kept
// there too.

#include "MarkupModel/Markup.h"
#include "MarkupModel/PageSpace.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPaintDevice.h"
#include "Rendering/MarkupRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

// Pixels per page point of every comparison.
constexpr double kScale = 2.0;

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

// Page space to the upright sheet (y up, origin at its lower-left corner).
inline QTransform pageToUpright(const Sheet& sheet)
{
    return PageSpace::rawToExportTransform(sheet.rotation, boxOf(sheet));
}

inline QSizeF uprightSize(const Sheet& sheet)
{
    return PageSpace::exportedSize(sheet.rotation, boxOf(sheet));
}

inline void drawMarkups(QPainter& painter, const Sheet& sheet)
{
    for (const Markup& markup : sheet.markups)
        MarkupRenderer::draw(painter, markup, sheet.rotation);
}

// Any drawing in page space, on white, as the sheet is displayed.
inline QImage raster(const Sheet& sheet, const std::function<void(QPainter&)>& draw)
{
    const QSizeF size = uprightSize(sheet);
    QImage image(int(std::ceil(size.width() * kScale)), int(std::ceil(size.height() * kScale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform toImage(kScale, 0, 0, -kScale, 0, size.height() * kScale);
    painter.setTransform(pageToUpright(sheet) * toImage);
    draw(painter);
    return image;
}

inline QImage raster(const Sheet& sheet)
{
    return raster(sheet, [&sheet](QPainter& painter) { drawMarkups(painter, sheet); });
}

// The sheet's markups written as a new PDF page (upright) through the PDF paint device;
// the file's bytes.
inline QByteArray pdfBytes(const Sheet& sheet, QByteArray* content = nullptr)
{
    PdfDocument document = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(document, uprightSize(sheet));
    {
        QPainter painter(device.get());
        painter.setTransform(pageToUpright(sheet));
        drawMarkups(painter, sheet);
    }
    if (content)
        *content = device->content();
    return document.toBytes({});
}

inline QImage mupdfRender(const QByteArray& pdf)
{
    return PdfDocument::openBytes(pdf, QStringLiteral("markups.pdf")).page(0).render(kScale);
}

// Renders the first page with poppler's pdftoppm, a reader independent of MuPDF.
inline QImage popplerRender(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    const QString output = dir.filePath(QStringLiteral("out"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(72 * kScale),
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), input, output});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QImage(output + QStringLiteral(".png"));
}

struct Difference
{
    double mean = 255;         // mean of the largest channel difference per pixel
    double differingShare = 1; // share of pixels differing by more than the tolerance

    QString describe() const
    {
        return QStringLiteral("mean difference %1, share differing %2").arg(mean).arg(differingShare);
    }
};

// Compares two images after halving them halvings times (which evens out anti-aliasing),
// over the area both cover; images of different sizes differ entirely.
inline Difference compare(const QImage& a, const QImage& b, int tolerance = 40, int halvings = 1)
{
    Difference result;
    if (a.isNull() || b.isNull() || std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1)
        return result;
    const int w = std::min(a.width(), b.width());
    const int h = std::min(a.height(), b.height());
    auto prepare = [&](const QImage& image) {
        QImage prepared = image.copy(0, 0, w, h).convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < halvings && prepared.width() > 1 && prepared.height() > 1; ++i)
            prepared = prepared.scaled(prepared.width() / 2, prepared.height() / 2, Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
        return prepared;
    };
    const QImage x = prepare(a);
    const QImage y = prepare(b);
    double sum = 0;
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col]))});
            sum += d;
            differing += d > tolerance;
        }
    }
    const double count = double(x.width()) * x.height();
    result.mean = sum / count;
    result.differingShare = double(differing) / count;
    return result;
}

inline void keep(const QString& name, const QImage& image)
{
    const QString folder = qEnvironmentVariable("AMBRELITH_TEST_OUTPUT");
    if (folder.isEmpty() || image.isNull())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

inline QString referencePath(const QString& name)
{
    return QStringLiteral(AMBRELITH_TEST_SOURCE_DIR "/reference/") + name + QStringLiteral(".png");
}

// Whether image matches the committed reference image name (within a small tolerance:
// the text rasteriser and anti-aliasing may differ by a shade between machines).
inline bool matchesReference(const QString& name, const QImage& image, QString* message)
{
    keep(name, image);
    const QImage reference(referencePath(name));
    const Difference d = compare(reference, image);
    const bool matches = !reference.isNull() && d.mean < 1.0 && d.differingShare < 0.003;
    if (!matches && qEnvironmentVariableIsSet("AMBRELITH_UPDATE_REFERENCES")) {
        QDir().mkpath(QStringLiteral(AMBRELITH_TEST_SOURCE_DIR "/reference"));
        if (image.convertToFormat(QImage::Format_RGB32).save(referencePath(name)))
            return true;
    }
    if (message) {
        *message = reference.isNull() ? QStringLiteral("no reference image %1").arg(referencePath(name))
                                      : QStringLiteral("%1 differs from its reference: %2").arg(name, d.describe());
    }
    return matches;
}

// Whether the sheet drawn through the PDF device and rendered back (by MuPDF, or by
// poppler) matches the raster drawing.
inline bool pdfMatchesRaster(const QString& name, const Sheet& sheet, bool poppler, QString* message)
{
    const QImage expected = raster(sheet);
    const QByteArray bytes = pdfBytes(sheet);
    const QImage actual = poppler ? popplerRender(bytes) : mupdfRender(bytes);
    keep(name + (poppler ? QStringLiteral("-poppler") : QStringLiteral("-mupdf")), actual);
    const Difference d = compare(expected, actual);
    // Poppler rasterises glyph outlines a shade heavier or lighter than Qt: on sheets with
    // much small text a few per cent of the pixels differ along glyph edges.
    const bool matches = !actual.isNull() && d.mean < 3 && d.differingShare < (poppler ? 0.03 : 0.01);
    if (message)
        *message = actual.isNull() ? QStringLiteral("%1: the PDF could not be rendered").arg(name)
                                   : QStringLiteral("%1: %2").arg(name, d.describe());
    return matches;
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

// The pixel rectangle of a page-space point on the raster of sheet.
inline QPoint pixelOf(const Sheet& sheet, QPointF pagePoint)
{
    const QSizeF size = uprightSize(sheet);
    const QTransform toImage(kScale, 0, 0, -kScale, 0, size.height() * kScale);
    return (pageToUpright(sheet) * toImage).map(pagePoint).toPoint();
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

#pragma once

// Helpers of the rendering tests: drawing scenes in page space into images (as the canvas
// does) and into PDF pages (as export does), reading PDF pages back with MuPDF and with
// poppler's pdftoppm, comparing images and checking them against committed references.

#include "MarkupModel/Markup.h"
#include "MarkupModel/PageSpace.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPaintDevice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace rendertest {

using Scene = std::function<void(QPainter&)>;

// Pixels per point of the reference images.
constexpr double kScale = 2.0;

// Raw page space to a y-down image of the page as displayed (its rotation applied).
inline QTransform pageToImage(const QRectF& box, int rotation, double scale)
{
    const QSizeF shown = PageSpace::exportedSize(rotation, box);
    return PageSpace::rawToExportTransform(rotation, box) * QTransform::fromScale(scale, -scale) *
           QTransform::fromTranslate(0, shown.height() * scale);
}

// Draws scene (in raw page space, y up) on white, the page shown with its rotation.
inline QImage raster(const QRectF& box, int rotation, const Scene& scene, double scale = kScale)
{
    const QSizeF shown = PageSpace::exportedSize(rotation, box);
    QImage image(int(std::ceil(shown.width() * scale)), int(std::ceil(shown.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(pageToImage(box, rotation, scale));
    scene(painter);
    painter.end();
    return image;
}

// A new PDF page of the box's size with /Rotate rotation, scene drawn into it through the
// PDF paint device (whose space is the page's raw user space). Returns the document bytes.
inline QByteArray pdfPage(const QRectF& box, int rotation, const Scene& scene, QByteArray* content = nullptr)
{
    PdfDocument document = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(document, box.size());
    {
        QPainter painter(device.get());
        painter.translate(-box.x(), -box.y());
        scene(painter);
    }
    if (content)
        *content = device->content();
    if (rotation != 0) {
        PdfObject page = device->object();
        page.putInt("Rotate", rotation);
    }
    return document.toBytes({});
}

// Renders the first page of a PDF with MuPDF at scale (no annotations: the page's content).
inline QImage mupdfRender(const QByteArray& pdf, double scale = kScale)
{
    const PdfDocument document = PdfDocument::openBytes(pdf, QStringLiteral("test.pdf"));
    return document.page(0).render(scale);
}

// Renders the first page of a PDF with poppler, a reader independent of MuPDF.
inline QImage popplerRender(const QByteArray& pdf, double scale = kScale)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    const QString output = dir.filePath(QStringLiteral("out"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(72 * scale), QStringLiteral("-f"),
                                               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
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
        return QStringLiteral("mean %1, differing %2 %").arg(mean, 0, 'f', 3).arg(differingShare * 100, 0, 'f', 3);
    }
};

// Compares two images on white, after halving them halvings times (which evens out
// differences of anti-aliasing between renderers).
inline Difference compare(const QImage& a, const QImage& b, int tolerance = 40, int halvings = 0)
{
    Difference result;
    if (a.isNull() || b.isNull())
        return result;
    const int w = std::min(a.width(), b.width());
    const int h = std::min(a.height(), b.height());
    if (w < 2 || h < 2 || std::abs(a.width() - b.width()) > 2 || std::abs(a.height() - b.height()) > 2)
        return result;
    auto prepare = [&](const QImage& image) {
        QImage flat(w, h, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        for (int i = 0; i < halvings && flat.width() > 1 && flat.height() > 1; ++i)
            flat = flat.scaled(flat.width() / 2, flat.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return flat;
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

// Share of pixels that are not (near) white: how much was drawn.
inline double inkShare(const QImage& image)
{
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            ink += std::min({qRed(p[col]), qGreen(p[col]), qBlue(p[col])}) < 235;
    }
    return double(ink) / std::max<qint64>(1, qint64(x.width()) * x.height());
}

// Keeps an image for a person to look at when AMBRELITH_TEST_OUTPUT names a folder.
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

// Compares image with the committed reference image of that name. With
// AMBRELITH_UPDATE_REFERENCES set, writes the reference instead (look at it before
// committing it).
inline bool matchesReference(const QString& name, const QImage& image, QString* why)
{
    const QString path = referencePath(name);
    if (qEnvironmentVariableIsSet("AMBRELITH_UPDATE_REFERENCES")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.save(path)) {
            *why = QStringLiteral("could not write ") + path;
            return false;
        }
        return true;
    }
    const QImage reference(path);
    if (reference.isNull()) {
        *why = QStringLiteral("no reference image ") + path;
        return false;
    }
    if (reference.size() != image.size()) {
        *why = QStringLiteral("size differs from ") + path;
        return false;
    }
    const Difference d = compare(image, reference, 48);
    keep(name, image);
    if (d.mean > 1.0 || d.differingShare > 0.004) {
        *why = name + QStringLiteral(": ") + d.describe();
        return false;
    }
    return true;
}

} // namespace rendertest

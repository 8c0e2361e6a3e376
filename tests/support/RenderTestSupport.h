#pragma once

// Helpers of the rendering tests: drawing scenes in page space into images (as the canvas
// does) and into PDF pages (as export does), reading PDF pages back with MuPDF and with
// poppler's pdftoppm, comparing images and checking them against committed references.

#include "MarkupModel/Markup.h"
#include "MarkupModel/PageSpace.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPaintDevice.h"

#include "ImageComparison.h"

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
    return imagetest::popplerRender(pdf, 0, scale);
}

using imagetest::compare;
using imagetest::Difference;
using imagetest::inkShare;
using imagetest::keep;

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

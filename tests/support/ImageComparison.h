#pragma once

// The one image comparison of the tests: pages read back with poppler's pdftoppm (a reader
// independent of MuPDF), two images compared on white, and images kept for a person to look
// at. A comparison that cannot be made (an image missing, sizes apart) reads as the largest
// difference, never as a match.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace imagetest {

// Renders page index of a PDF with poppler at scale pixels per point; null when pdftoppm
// cannot read it.
inline QImage popplerRender(const QByteArray& pdf, int index, double scale)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    const QString output = dir.filePath(QStringLiteral("out"));
    const QString page = QString::number(index + 1);
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(72 * scale), QStringLiteral("-f"), page, QStringLiteral("-l"),
                   page, QStringLiteral("-png"), QStringLiteral("-singlefile"), input, output});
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

} // namespace imagetest

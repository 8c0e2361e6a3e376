#pragma once

// Fixtures of the snip tests: small PDFs written object by object, a sheet with known
// shapes, what a payload holds, and images in memory.

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPaintDevice.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>

#include <optional>
#include <vector>

namespace sniptest {

// A PDF of the given objects (numbered from 1; object 1 is the catalog) with a correct
// cross-reference table. A stream object is given as its dictionary and its data.
struct PdfObjectText
{
    QByteArray dictionary;
    std::optional<QByteArray> stream;
};

inline QByteArray pdfFromObjects(const QList<PdfObjectText>& objects)
{
    QByteArray out = "%PDF-1.7\n";
    std::vector<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n";
        if (objects[i].stream) {
            QByteArray dict = objects[i].dictionary;
            dict.chop(2); // ">>"
            out += dict + " /Length " + QByteArray::number(objects[i].stream->size()) + " >>\nstream\n" +
                   *objects[i].stream + "\nendstream";
        } else {
            out += objects[i].dictionary;
        }
        out += "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A one-page PDF of mediaBox whose content is the given operators, with extra resources
// and catalog entries.
inline QByteArray onePagePdf(const QByteArray& mediaBox, const QByteArray& content,
                             const QByteArray& resources = "<< >>", const QByteArray& catalogExtra = "",
                             const QList<PdfObjectText>& more = {})
{
    QList<PdfObjectText> objects{
        {"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>", std::nullopt},
        {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", std::nullopt},
        {"<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Contents 4 0 R /Resources " + resources + " >>",
         std::nullopt},
        {"<< >>", content},
    };
    objects += more;
    return pdfFromObjects(objects);
}

// The first image of a payload's page resources: its pixel size; invalid without one.
inline QSize payloadImageSize(const QByteArray& payload)
{
    const PdfDocument document = PdfDocument::openBytes(payload, QStringLiteral("payload.pdf"));
    const PdfObject xobjects = document.page(0).object().get("Resources").get("XObject");
    for (const QByteArray& key : xobjects.keys()) {
        const PdfObject item = xobjects.get(key.constData());
        if (item.name("Subtype") == QByteArray("Image"))
            return QSize(int(item.number("Width").value_or(0)), int(item.number("Height").value_or(0)));
    }
    return {};
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A JPEG with an EXIF block stating the orientation (1 to 8) right after its start marker.
inline QByteArray withExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                                          // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);                        // Orientation, SHORT, 1
    tiff += char(0) + QByteArray(1, char(orientation)) + QByteArray(2, '\0'); // value, padded
    tiff += QByteArray(4, '\0');                                              // no next directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(body.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((length >> 8) & 0xFF);
    segment += char(length & 0xFF);
    segment += body;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Noise, so that compression cannot make the image small.
inline QImage noise(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = alpha ? qRgba(state >> 24, state >> 16, state >> 8, 128 + (state & 0x7F))
                            : qRgb(state >> 24, state >> 16, state >> 8);
        }
    }
    return image;
}

} // namespace sniptest

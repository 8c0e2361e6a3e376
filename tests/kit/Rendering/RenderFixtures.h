#pragma once

// Markups, snips and sheets the rendering tests and the benchmark draw.

#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPaintDevice.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace renderfixtures {

inline MarkupColor rgb(double r, double g, double b, double a = 1)
{
    return {r, g, b, a};
}

inline MarkupStyle style(MarkupColor color, double lineWidth = 1.5, double opacity = 1)
{
    MarkupStyle s;
    s.color = color;
    s.lineWidth = lineWidth;
    s.opacity = opacity;
    return s;
}

inline Markup markup(MarkupKind kind, QList<PagePoint> points, MarkupStyle s = style(rgb(0.1, 0.2, 0.7)))
{
    Markup m;
    m.kind = kind;
    m.points = std::move(points);
    m.style = std::move(s);
    return m;
}

// A one-page PDF of 100 × 50 points as a snip carries it: white paper, a black frame, an
// "F" that shows turning and mirroring, and a red disc.
inline QByteArray snipPdf()
{
    PdfDocument document = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(document, QSizeF(100, 50));
    {
        QPainter p(device.get());
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(0, 0, 100, 50), Qt::white);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 2, 96, 46));
        QPainterPath f; // y up: the F stands upright on the page
        f.moveTo(15, 10);
        f.lineTo(15, 40);
        f.lineTo(35, 40);
        f.moveTo(15, 27);
        f.lineTo(29, 27);
        p.setPen(QPen(Qt::black, 3));
        p.drawPath(f);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QPointF(70, 25), 12, 12);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(45, 8), QPointF(95, 45));
    }
    return document.toBytes({});
}

// A sheet of 160 × 100 points: a grey grid and a green diagonal, on no paper.
inline PdfDocument sheetDocument()
{
    PdfDocument document = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(document, QSizeF(160, 100));
    {
        QPainter p(device.get());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(150, 150, 150), 0.8));
        for (int x = 0; x <= 160; x += 10)
            p.drawLine(QPointF(x, 0), QPointF(x, 100));
        for (int y = 0; y <= 100; y += 10)
            p.drawLine(QPointF(0, y), QPointF(160, y));
        p.setPen(QPen(QColor(0, 140, 60), 3));
        p.drawLine(QPointF(0, 0), QPointF(160, 100));
    }
    return document;
}

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small image with a direction: red at the top left, blue at the bottom right.
inline QImage orientedImage()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(QColor(250, 220, 60));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 12, 8), QColor(220, 30, 30));
    p.fillRect(QRect(28, 12, 12, 8), QColor(30, 60, 220));
    return image;
}

} // namespace renderfixtures

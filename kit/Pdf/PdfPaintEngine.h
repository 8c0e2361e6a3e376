#pragma once

#include "PdfPaintDevice.h"

#include <QByteArray>
#include <QList>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

class PdfObject;
class PdfPage;

// The paint engine of PdfPaintDevice: turns QPainter's drawing into PDF content-stream
// operators. Pen, brush, transform, opacity and composition mode are read from the
// painter's state at each drawing call; the clip is kept here, in device coordinates, as
// the list of paths whose intersection it is (PDF clips only ever intersect, so a
// replaced or widened clip closes the q/Q group that held the old one).
class PdfPaintEngine : public QPaintEngine
{
public:
    explicit PdfPaintEngine(PdfPaintDevice* device);

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;

    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawRects(const QRectF* rects, int rectCount) override;
    void drawLines(const QLineF* lines, int lineCount) override;
    void drawEllipse(const QRectF& rect) override;
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override;
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    Type type() const override { return QPaintEngine::User; }

    // Draws source as a form XObject under the painter's current state (PdfPaintDevice::drawPage).
    void drawPage(const PdfPage& source, PdfPaintDevice::PageFraming framing);
    // Draws an annotation's appearance (PdfPaintDevice::drawAnnotation).
    void drawAnnotation(const PdfPage& page, const PdfObject& annotation);
    // Collects what follows into a transparency group until endGroup, which draws it under
    // the painter's current state; false when no group is open or it could not be written.
    void beginGroup();
    bool endGroup();

private:
    // Draws the form resource name under the current state with matrix (form space to
    // device space) at alpha.
    void drawForm(const QByteArray& name, const QTransform& matrix, double alpha);

    struct Clip
    {
        QPainterPath path; // device coordinates
    };

    // The output of the stream a group interrupts, taken up again when the group ends.
    struct OuterStream
    {
        QByteArray out;
        bool clipGroupOpen = false;
    };

    // Takes a clip that QPainter has not handed over yet, since it does so only when it
    // next draws.
    void takePendingClip();

    void applyClip(const QPaintEngineState& state);
    // Opens the q/Q group holding the current clip when it changed since the last drawing.
    void prepareClip();
    void fillPath(const QPainterPath& path, const QBrush& brush);
    void strokePath(const QPainterPath& path, const QPen& pen);
    // Writes "/GSn gs" for the alpha (of fills and strokes alike) and the current
    // composition mode when they are not the defaults. Returns false when the drawing
    // would be invisible or its state could not be made.
    bool writeGraphicsState(double alpha);
    void writeMatrix(const QTransform& m);
    void writePath(const QPainterPath& path);
    void writeNumber(double value, int decimals = 4);
    void writeColor(const QColor& color, const char* op);

    PdfPaintDevice* m_device;
    QByteArray m_out;
    QList<Clip> m_clips;
    QList<OuterStream> m_outerStreams;
    bool m_clipEnabled = false;
    bool m_clipDirty = false;
    bool m_clipGroupOpen = false;
    bool m_failed = false;
};

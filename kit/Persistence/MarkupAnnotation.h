#pragma once

#include "MarkupCarrier.h"

#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

// The carrier of every markup kind but text highlights: a Square annotation whose
// rectangle is the markup's renderBounds. Other readers see it through the appearance
// stream written when the drawing is saved; here the canvas draws the markup itself.
class MarkupAnnotation : public MarkupCarrier
{
public:
    // A new annotation in document, on no page, rectangle bounds until the first write of
    // the markup; the second form uses the markup's renderBounds, and stores storedJson
    // (the markup's JSON as read from a file) when given instead of encoding the markup, in
    // the object of replacing when given (see KitAnnotation).
    MarkupAnnotation(const PdfDocument& document, const Markup& markup, const QRectF& bounds);
    MarkupAnnotation(const PdfDocument& document, Markup markup, const QByteArray& storedJson = QByteArray(),
                     const PdfObject& replacing = PdfObject());

    Markup markup() const override { return *m_markup; }
    const Markup& storedMarkup() const override { return *m_markup; }
    std::shared_ptr<const Markup> sharedMarkup() const override { return m_markup; }
    QRectF renderBounds() const override;
    // Stores the markup, rewrites "/MarkupData", then moves the rectangle to its renderBounds.
    void setMarkup(const Markup& markup) override;
    bool suppressesRendering() const override { return m_suppressesRendering; }
    void setSuppressesRendering(bool suppresses) override { m_suppressesRendering = suppresses; }

    // The draw-debug switch: on when the environment holds AMBRELITH_DRAW_DEBUG, whatever its
    // value. Read once per process.
    static bool drawDebugEnabled();
    // The line printed for each drawing of an annotation while the switch is on:
    // "DRAWDEBUG kind=line ctm=[a:1.0 b:0.0 c:0.0 d:1.0 tx:-100.0 ty:-200.0]
    //  clip=(100.0, 200.0, 50.0, 40.0) bounds=(100.0, 200.0, 50.0, 40.0)" (one line).
    static QString drawDebugLine(MarkupKind kind, const QTransform& ctm, const QRectF& clip, const QRectF& bounds);
    // A number in the shortest decimal form that reads back as the same double, always with
    // a fraction or an exponent: 1.0, -612.0, 0.5, 0.0001, 1e-05; beyond 2^54 as 1e+20.
    static QString debugNumber(double value);

private:
    // A markup with its renderBounds, measured once for both the rectangle and the carrier.
    struct Measured
    {
        explicit Measured(Markup from) : markup(std::move(from)), bounds(markup.renderBounds().qRectF()) {}
        Markup markup;
        QRectF bounds;
    };
    MarkupAnnotation(const PdfDocument& document, Measured measured, const QByteArray& storedJson,
                     const PdfObject& replacing);

    std::shared_ptr<const Markup> m_markup; // never null
    // Measured on first use for a carrier made with a rectangle of its own.
    mutable std::optional<QRectF> m_renderBounds;
    bool m_suppressesRendering = false;
};

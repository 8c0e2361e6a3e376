#pragma once

#include "MarkupCarrier.h"

// The carrier of a text highlight: a standard Highlight annotation, so that every PDF
// reader shows it over the page's text. Besides "/MarkupData" it keeps the highlight's own
// entries in step with the markup: /C and /CA from the style's colour and opacity, /Rect
// from renderBounds and one quadrilateral per highlighted run in /QuadPoints (PDF user
// space). Those entries are never read back; the markup is read from "/MarkupData" alone.
// It has no drawing of its own: suppressesRendering is kept for the interface only.
class TextHighlightAnnotation : public MarkupCarrier
{
public:
    // storedJson: the markup's JSON as read from a file, stored instead of encoding it again;
    // replacing: the file's annotation whose object it takes over (see KitAnnotation).
    TextHighlightAnnotation(const PdfDocument& document, Markup markup, const QByteArray& storedJson = QByteArray(),
                            const PdfObject& replacing = PdfObject());

    Markup markup() const override { return m_markup; }
    const Markup& storedMarkup() const override { return m_markup; }
    // A copy: nothing draws highlights on other threads.
    std::shared_ptr<const Markup> sharedMarkup() const override { return std::make_shared<const Markup>(m_markup); }
    // A highlight measures no text.
    QRectF renderBounds() const override { return m_markup.renderBounds().qRectF(); }
    void setMarkup(const Markup& markup) override;
    bool suppressesRendering() const override { return m_suppressesRendering; }
    void setSuppressesRendering(bool suppresses) override { m_suppressesRendering = suppresses; }

private:
    // Writes "/MarkupData", the colour, the rectangle and the quadrilaterals, in that order.
    void sync(const QByteArray& storedJson = QByteArray());
    // The colour, opacity, rectangle and quads from the markup.
    void syncAppearanceKeys();

    Markup m_markup;
    bool m_suppressesRendering = false;
};

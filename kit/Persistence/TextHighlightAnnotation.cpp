/*
 * Keeps a Highlight annotation's dictionary in step with its markup: the constructor and setMarkup
 * write "/MarkupData", then syncAppearanceKeys derives /C, /CA, /Rect and /QuadPoints from
 * m_markup.
 */
#include "TextHighlightAnnotation.h"

TextHighlightAnnotation::TextHighlightAnnotation(const PdfDocument& document, Markup markup,
                                                 const QByteArray& storedJson, const PdfObject& replacing)
    : MarkupCarrier(document, "Highlight", markup.renderBounds().qRectF(), replacing,
                    {markupDataAnnotationKey, "C", "CA", "QuadPoints", "AP", "F"}),
      m_markup(std::move(markup))
{
    sync(storedJson);
}

void TextHighlightAnnotation::setMarkup(const Markup& markup)
{
    writeMarkupData(markup);
    m_markup = markup;
    // Runs after m_markup is assigned, because it reads only m_markup.
    syncAppearanceKeys();
}

void TextHighlightAnnotation::sync(const QByteArray& storedJson)
{
    writeMarkupData(m_markup, storedJson);
    syncAppearanceKeys();
}

void TextHighlightAnnotation::syncAppearanceKeys()
{
    const MarkupColor& color = m_markup.style.color;
    PdfObject rgb = m_document.newArray();
    rgb.appendNumber(color.red);
    rgb.appendNumber(color.green);
    rgb.appendNumber(color.blue);
    m_dictionary.put("C", rgb);
    // Alpha and opacity combine into one value: alpha 0.8 and opacity 0.5 give 0.4.
    m_dictionary.putNumber("CA", color.alpha * m_markup.style.opacity);

    setBounds(m_markup.renderBounds().qRectF());

    // Four corners per run, in the order readers expect: upper left, upper right, lower
    // left, lower right (y upwards).
    PdfObject quads = m_document.newArray();
    for (const PageRect& run : m_markup.textHighlightRects()) {
        const double left = run.x, right = run.x + run.width;
        const double bottom = run.y, top = run.y + run.height;
        // A run at x 10, y 20, width 30, height 5 appends 10 25 40 25 10 20 40 20.
        for (const double v : {left, top, right, top, left, bottom, right, bottom})
            quads.appendNumber(v);
    }
    m_dictionary.put("QuadPoints", quads);
}

#include "MarkupCarrier.h"

#include "AnnotationJson.h"
#include "MarkupAnnotation.h"
#include "TextHighlightAnnotation.h"

#include <exception>

std::shared_ptr<MarkupCarrier> MarkupCarrier::makeAnnotation(const Markup& markup, const PdfDocument& document)
{
    if (markup.kind == MarkupKind::textHighlight)
        return std::make_shared<TextHighlightAnnotation>(document, markup);
    return std::make_shared<MarkupAnnotation>(document, markup);
}

std::optional<Markup> MarkupCarrier::markupFrom(const PdfObject& annotation)
{
    const std::optional<QByteArray> json = AnnotationJson::read(annotation, markupDataAnnotationKey);
    if (!json)
        return std::nullopt;
    try {
        return Markup::decode(*json);
    } catch (const std::exception&) {
        // Not a markup, or a newer format: the annotation stays another program's.
        return std::nullopt;
    }
}

void MarkupCarrier::writeMarkupData(const Markup& markup)
{
    QByteArray json;
    try {
        json = markup.encodedJSON();
    } catch (const JsonError&) {
        return;
    }
    AnnotationJson::write(m_dictionary, markupDataAnnotationKey, json);
}

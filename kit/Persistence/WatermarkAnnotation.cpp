/*
 * Keeps a watermark record and its JSON in the annotation's dictionary in step. The constructor
 * hides the box, then writes the record. setSpec rewrites the entry, then stores the record.
 * specFrom reads the entry back, and any decoding error there yields nothing.
 */
#include "WatermarkAnnotation.h"

#include "AnnotationJson.h"

#include <exception>

WatermarkAnnotation::WatermarkAnnotation(const PdfDocument& document, const WatermarkSpec& spec, const QRectF& pageBox)
    : KitAnnotation(document, "Square", pageBox), m_spec(spec)
{
    makeInvisibleBox();
    writeSpec(m_spec);
}

void WatermarkAnnotation::setSpec(const WatermarkSpec& spec)
{
    writeSpec(spec);
    m_spec = spec;
}

void WatermarkAnnotation::writeSpec(const WatermarkSpec& spec)
{
    QByteArray json;
    try {
        json = spec.encodedJSON();
    } catch (const JsonError&) {
        // A record that fails to encode leaves the stored entry untouched, yet setSpec still keeps
        // the new record in m_spec.
        return;
    }
    AnnotationJson::write(m_dictionary, watermarkAnnotationKey, json);
}

std::optional<WatermarkSpec> WatermarkAnnotation::specFrom(const PdfObject& annotation)
{
    const std::optional<QByteArray> json = AnnotationJson::read(annotation, watermarkAnnotationKey);
    if (!json)
        return std::nullopt;
    try {
        return WatermarkSpec::decode(*json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

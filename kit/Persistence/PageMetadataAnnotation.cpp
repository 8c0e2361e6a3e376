/*
 * Keeps a sheet's PageMetadata as JSON under the annotation's "AmbrelithPageData" entry. The
 * constructor sets up the invisible box and then writes the record, setMetadata replaces and
 * rewrites it, and metadataFrom reads any annotation back.
 */
#include "PageMetadataAnnotation.h"

#include "AnnotationJson.h"

#include <exception>

PageMetadataAnnotation::PageMetadataAnnotation(const PdfDocument& document, const PageMetadata& metadata)
    : KitAnnotation(document, "Square", QRectF(0, 0, 1, 1)), m_metadata(metadata)
{
    makeInvisibleBox();
    writeMetadata();
}

void PageMetadataAnnotation::setMetadata(const PageMetadata& metadata)
{
    m_metadata = metadata;
    writeMetadata();
}

void PageMetadataAnnotation::writeMetadata()
{
    QByteArray json;
    try {
        json = m_metadata.encodedJSON();
    } catch (const JsonError&) {
        // Leaving the old entry untouched means m_metadata and the stored JSON can then differ.
        return;
    }
    AnnotationJson::write(m_dictionary, pageMetadataAnnotationKey, json);
}

std::optional<PageMetadata> PageMetadataAnnotation::metadataFrom(const PdfObject& annotation)
{
    const std::optional<QByteArray> json = AnnotationJson::read(annotation, pageMetadataAnnotationKey);
    if (!json)
        return std::nullopt;
    try {
        return PageMetadata::decode(*json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

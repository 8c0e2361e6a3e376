#pragma once

#include "KitAnnotation.h"
#include "Measurement/PageMetadata.h"

#include <optional>

// A sheet's calibrations and label, kept in the PDF as an invisible Square of (0, 0, 1, 1)
// with a clear colour and no border, whose "/AmbrelithPageData" holds the record's JSON.
// It never draws. Writing a new record never moves it.
class PageMetadataAnnotation : public KitAnnotation
{
public:
    static constexpr const char* pageMetadataAnnotationKey = "AmbrelithPageData";

    PageMetadataAnnotation(const PdfDocument& document, const PageMetadata& metadata);

    PageMetadata metadata() const { return m_metadata; }
    // Stores the record and rewrites its JSON; an unencodable record keeps the old entry.
    void setMetadata(const PageMetadata& metadata);

    // The record that any annotation holds under "/AmbrelithPageData", whatever its version;
    // nothing when the entry is missing, not a string, too long or not the record's JSON.
    static std::optional<PageMetadata> metadataFrom(const PdfObject& annotation);

private:
    void writeMetadata();

    PageMetadata m_metadata;
};

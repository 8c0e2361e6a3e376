#pragma once

#include "KitAnnotation.h"
#include "MarkupModel/Watermark.h"

#include <optional>

// A sheet's watermark, kept in the PDF as a Square over the page's media box with a clear
// colour and no border, whose "/AmbrelithWatermark" holds the watermark record's JSON. The watermark
// itself is drawn by the watermark renderer unless suppressesRendering is on (while a
// canvas draws it). Writing a new watermark never moves it.
class WatermarkAnnotation : public KitAnnotation
{
public:
    static constexpr const char* watermarkAnnotationKey = "AmbrelithWatermark";

    // pageBox: the page's media box, in PDF user space.
    WatermarkAnnotation(const PdfDocument& document, const WatermarkSpec& spec, const QRectF& pageBox);

    WatermarkSpec spec() const { return m_spec; }
    // Stores the watermark record and rewrites its JSON; an unencodable record keeps the old entry.
    void setSpec(const WatermarkSpec& spec);

    bool suppressesRendering() const { return m_suppressesRendering; }
    void setSuppressesRendering(bool suppresses) { m_suppressesRendering = suppresses; }

    // The watermark that any annotation holds under "/AmbrelithWatermark", whatever its version;
    // nothing when the entry is missing, not a string, too long or not a watermark record's JSON.
    static std::optional<WatermarkSpec> specFrom(const PdfObject& annotation);

private:
    void writeSpec(const WatermarkSpec& spec);

    WatermarkSpec m_spec;
    bool m_suppressesRendering = false;
};

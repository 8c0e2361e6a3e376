#pragma once

#include "KitAnnotation.h"
#include "MarkupModel/Markup.h"

#include <memory>
#include <optional>

// An annotation that carries one markup: the markup's JSON under "/MarkupData" and the
// markup's renderBounds as its rectangle. Writing the markup brings the dictionary and the
// rectangle up to date. suppressesRendering says whether the annotation's own drawing is
// off (while a canvas draws the markups itself); it is a flag for the drawing code and
// changes nothing in the file.
class MarkupCarrier : public KitAnnotation
{
public:
    // The dictionary key holding the markup's JSON.
    static constexpr const char* markupDataAnnotationKey = "MarkupData";

    virtual Markup markup() const = 0;
    virtual void setMarkup(const Markup& markup) = 0;
    virtual bool suppressesRendering() const = 0;
    virtual void setSuppressesRendering(bool suppresses) = 0;

    // A new carrier for the markup in document, on no page yet and not suppressed: a
    // TextHighlightAnnotation for a text highlight, a MarkupAnnotation for every other kind.
    static std::shared_ptr<MarkupCarrier> makeAnnotation(const Markup& markup, const PdfDocument& document);

    // The markup that any annotation carries under "/MarkupData", decoded and migrated;
    // nothing when there is no entry, it is not a string (a number, a name, an array...),
    // too long, not a markup's JSON, or written by a newer format. The annotation's subtype
    // and rectangle are not looked at. Failures are not reported.
    static std::optional<Markup> markupFrom(const PdfObject& annotation);

protected:
    using KitAnnotation::KitAnnotation;

    // Writes the markup's JSON under "/MarkupData"; when the markup cannot be encoded the
    // entry keeps what it held (none, on a new annotation).
    void writeMarkupData(const Markup& markup);
};

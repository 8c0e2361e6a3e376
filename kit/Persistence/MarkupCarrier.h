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
    // The markup as stored, without a copy; valid until the carrier's markup changes.
    virtual const Markup& storedMarkup() const = 0;
    // The markup as stored, shared: it stays as it is when the carrier's markup changes,
    // so a reader (a thread drawing it, say) may keep it without copying it.
    virtual std::shared_ptr<const Markup> sharedMarkup() const = 0;
    // The stored markup's renderBounds, measured once for each change of the markup (text
    // kinds measure their text, which a busy sheet's paint should not do a thousand times).
    virtual QRectF renderBounds() const = 0;
    virtual void setMarkup(const Markup& markup) = 0;
    virtual bool suppressesRendering() const = 0;
    virtual void setSuppressesRendering(bool suppresses) = 0;

    // A new carrier for the markup in document, on no page yet and not suppressed: a
    // TextHighlightAnnotation for a text highlight, a MarkupAnnotation for every other kind.
    // storedJson, when given, is the markup's JSON as read from a file, stored as it is
    // instead of encoding the markup again (see markupAndStoredJsonFrom); replacing is the
    // file's annotation whose object the carrier takes over (see KitAnnotation).
    static std::shared_ptr<MarkupCarrier> makeAnnotation(Markup markup, const PdfDocument& document,
                                                         const QByteArray& storedJson = QByteArray(),
                                                         const PdfObject& replacing = PdfObject());

    // The markup that any annotation carries under "/MarkupData", decoded and migrated;
    // nothing when there is no entry, it is not a string (a number, a name, an array...),
    // too long, beyond what decoding may allocate (MarkupLimits), not a markup's JSON, or
    // written by a newer format. The annotation's subtype
    // and rectangle are not looked at. Failures are not reported.
    static std::optional<Markup> markupFrom(const PdfObject& annotation);

    struct StoredMarkup
    {
        Markup markup;
        // The stored JSON when it can be kept as it is: plain printable ASCII holding a
        // record of the current format, so that it decodes to the same markup. Empty when
        // the markup has to be encoded afresh (migrated, or stored in another form).
        QByteArray storedJson;
    };
    // markupFrom, also giving the stored text when it can be kept: opening a drawing then
    // spares encoding every markup again.
    static std::optional<StoredMarkup> markupAndStoredJsonFrom(const PdfObject& annotation);
    // The decoding step alone, from the UTF-8 JSON read under "/MarkupData"; never throws.
    static std::optional<StoredMarkup> decodeStored(const QByteArray& json);

protected:
    using KitAnnotation::KitAnnotation;

    // Writes the markup's JSON under "/MarkupData" (storedJson when given); when the markup
    // cannot be encoded the entry keeps what it held (none, on a new annotation). Throws
    // AnnotationJson::TooLong, changing nothing, for a record too long to be read back.
    void writeMarkupData(const Markup& markup, const QByteArray& storedJson = QByteArray());
};

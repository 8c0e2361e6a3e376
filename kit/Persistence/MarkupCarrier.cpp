#include "MarkupCarrier.h"

#include "AnnotationJson.h"
#include "MarkupAnnotation.h"
#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/MarkupLimits.h"
#include "MarkupModel/MarkupSchema.h"
#include "StoredPoints.h"
#include "TextHighlightAnnotation.h"

#include <exception>

std::shared_ptr<MarkupCarrier> MarkupCarrier::makeAnnotation(Markup markup, const PdfDocument& document,
                                                             const QByteArray& storedJson, const PdfObject& replacing)
{
    if (markup.kind == MarkupKind::textHighlight)
        return std::make_shared<TextHighlightAnnotation>(document, std::move(markup), storedJson, replacing);
    return std::make_shared<MarkupAnnotation>(document, std::move(markup), storedJson, replacing);
}

std::optional<Markup> MarkupCarrier::markupFrom(const PdfObject& annotation)
{
    std::optional<StoredMarkup> stored = markupAndStoredJsonFrom(annotation);
    if (!stored)
        return std::nullopt;
    return std::move(stored->markup);
}

std::optional<MarkupCarrier::StoredMarkup> MarkupCarrier::markupAndStoredJsonFrom(const PdfObject& annotation)
{
    const std::optional<QByteArray> json = AnnotationJson::read(annotation, markupDataAnnotationKey);
    if (!json)
        return std::nullopt;
    return decodeStored(*json);
}

std::optional<MarkupCarrier::StoredMarkup> MarkupCarrier::decodeStored(const QByteArray& json)
{
    if (json.isEmpty())
        return std::nullopt;
    // A record beyond what decoding may allocate stays as it is (see MarkupLimits).
    if (MarkupLimits::excess(json))
        return std::nullopt;
    try {
        // Markup::decode, in its two steps, to learn whether the record was migrated. A
        // failure is not reported, so the reader need not track where it failed.
        // A long record's points are read straight from its text (its parsed form would
        // take many times their memory).
        std::optional<StoredPoints::Split> split;
        if (json.size() >= 64 * 1024)
            split = StoredPoints::split(json);
        const QJsonObject object = CanonicalJson::parseObject(split ? split->rest : json);
        CanonicalJson::UntrackedPaths fast;
        std::optional<StoredMarkup> result(std::in_place, StoredMarkup{Markup::fromJson(object), {}});
        if (split)
            result->markup.points = std::move(split->points);
        if (result->markup.schemaVersion != MarkupSchema::current)
            result->markup = MarkupSchema::migrate(result->markup);
        else if (AnnotationJson::isPlainAscii(json))
            result->storedJson = json;
        return result;
    } catch (...) {
        // Not a markup, or a newer format: the annotation stays another program's.
        return std::nullopt;
    }
}

void MarkupCarrier::writeMarkupData(const Markup& markup, const QByteArray& storedJson)
{
    if (!storedJson.isEmpty()) {
        // A dictionary taken over from the file may hold these very bytes already.
        if (!m_dictionary.holdsBytes(markupDataAnnotationKey, storedJson))
            AnnotationJson::write(m_dictionary, markupDataAnnotationKey, storedJson);
        return;
    }
    QByteArray json;
    try {
        json = markup.encodedJSON();
    } catch (const JsonError&) {
        return;
    }
    AnnotationJson::write(m_dictionary, markupDataAnnotationKey, json);
}

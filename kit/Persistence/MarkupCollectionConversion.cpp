/*
 * Turns a third-party annotation on a page into a kit markup: the foreign PDF object, and its
 * popup if that popup lies on the same page, are taken off the page and replaced by a
 * MarkupCarrier. convertForeignAnnotation checks and converts the annotation, then
 * performConvertForeign swaps the objects. performConvertForeign and performRestoreForeign
 * register each other as their undo step, so undo and redo alternate between the two states. The
 * same annotation and popup objects are kept in the undo closures and put back as they were.
 */
#include "MarkupCollection.h"

#include "ForeignConversion.h"
#include "KitAnnotation.h"
#include "PageMetadataAnnotation.h"
#include "Pdf/PdfError.h"
#include "WatermarkAnnotation.h"

#include <exception>

namespace {

// The popup the annotation names, when it lies on the page too.
PdfObject popupOf(const PdfObject& annotation, const PdfPage& page)
{
    const PdfObject popup = annotation.get("Popup");
    if (popup.isNull())
        return {};
    // The popup counts only when this page's own annotation list holds the same object (sameAs); a
    // popup named on another page gives a null result.
    for (const PdfObject& entry : page.annotations()) {
        if (entry.sameAs(popup))
            return entry;
    }
    return {};
}

bool lies(const PdfObject& annotation, const PdfPage& page)
{
    // The match is by object identity, so an equal-looking copy on the page does not count.
    for (const PdfObject& entry : page.annotations()) {
        if (entry.sameAs(annotation))
            return true;
    }
    return false;
}

} // namespace

std::optional<Markup> MarkupCollection::convertForeignAnnotation(const PdfObject& annotation, int pageIndex,
                                                                 const QString& actionName)
{
    // Null objects and the kit's own annotations are refused before any work; only foreign
    // annotations convert.
    if (annotation.isNull() || isKitAnnotation(annotation))
        return std::nullopt;
    const std::optional<PdfPage> page = pageAt(pageIndex);
    if (!page || !lies(annotation, *page))
        return std::nullopt;
    std::optional<Markup> markup;
    // Any std::exception from the conversion leaves markup empty, so the caller gets nullopt and
    // the page, action name and undo stack stay untouched.
    try {
        markup = ForeignConversion::markup(annotation, *page, pageIndex);
    } catch (const std::exception&) {
    }
    if (!markup)
        return std::nullopt;
    setActionName(actionName);
    // The popup is looked up while the annotation is still on the page. A popup named but not on
    // this page is passed as null and stays where it is.
    performConvertForeign(annotation, popupOf(annotation, *page), *markup, pageIndex);
    return markup;
}

void MarkupCollection::performConvertForeign(const PdfObject& annotation, const PdfObject& popup, const Markup& markup,
                                             int pageIndex)
{
    std::optional<PdfPage> page = pageAt(pageIndex);
    if (!page)
        return;
    // The popup is passed in rather than looked up, so a redo removes the same popup object that
    // the first conversion removed.
    page->removeAnnotation(annotation);
    // A popup belongs to its annotation: it would be left floating over nothing.
    if (!popup.isNull())
        page->removeAnnotation(popup);
    std::shared_ptr<MarkupCarrier> carrier = MarkupCarrier::makeAnnotation(markup, m_document);
    carrier->setSuppressesRendering(m_hidesAnnotations);
    carrier->addToPage(*page);
    file(carrier);
    m_annotationsByID.insert(markup.id, carrier);

    // The closure holds the original PDF objects, so the restore appends those objects themselves
    // and not rebuilt ones.
    registerUndo([annotation, popup, markup, pageIndex](MarkupCollection& collection) {
        collection.performRestoreForeign(annotation, popup, markup, pageIndex);
    });
    notifyChanged(pageIndex, {markup.renderBounds()});
}

void MarkupCollection::performRestoreForeign(const PdfObject& annotation, const PdfObject& popup, const Markup& markup,
                                             int pageIndex)
{
    // Reached as undo. With no carrier under the id, that part is skipped, but the foreign objects
    // are still appended.
    if (const std::shared_ptr<MarkupCarrier> carrier = m_annotationsByID.value(markup.id)) {
        carrier->removeFromPage();
        unfile(*carrier);
        m_annotationsByID.remove(markup.id);
    }
    if (std::optional<PdfPage> page = pageAt(pageIndex)) {
        page->appendAnnotation(annotation);
        if (!popup.isNull())
            page->appendAnnotation(popup);
        // This runs again after the foreign objects are back on the page, so they follow the
        // current suppression state.
        applyForeignSuppression();
    }
    // The conversion is registered as this step's inverse, so redo converts the annotation again.
    registerUndo([annotation, popup, markup, pageIndex](MarkupCollection& collection) {
        collection.performConvertForeign(annotation, popup, markup, pageIndex);
    });
    notifyChanged(pageIndex, {markup.renderBounds()});
}

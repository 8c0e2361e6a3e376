#include "KitAnnotation.h"

namespace {

PdfObject emptiedOrNew(const PdfDocument& document, const PdfObject& replacing)
{
    if (!replacing.isIndirect() || !replacing.isDict())
        return document.addDictionary();
    PdfObject dictionary = replacing;
    dictionary.removeAllKeys();
    return dictionary;
}

} // namespace

KitAnnotation::KitAnnotation(const PdfDocument& document, const char* subtype, const QRectF& bounds,
                             const PdfObject& replacing)
    : m_document(document), m_dictionary(emptiedOrNew(document, replacing))
{
    m_dictionary.putName("Type", "Annot");
    m_dictionary.putName("Subtype", subtype);
    m_dictionary.putRect("Rect", bounds);
}

KitAnnotation::~KitAnnotation() = default;

QRectF KitAnnotation::bounds() const
{
    return m_dictionary.rect("Rect").value_or(QRectF());
}

void KitAnnotation::setBounds(const QRectF& bounds)
{
    m_dictionary.putRect("Rect", bounds);
}

void KitAnnotation::addToPage(const PdfPage& page)
{
    if (!m_page.isNull())
        removeFromPage();
    PdfPage target = page;
    target.appendAnnotation(m_dictionary);
    m_page = page;
}

void KitAnnotation::removeFromPage()
{
    if (m_page.isNull())
        return;
    m_page.removeAnnotation(m_dictionary);
    m_dictionary.remove("P");
    m_page = PdfPage();
}

void KitAnnotation::invalidateAppearance()
{
    m_dictionary.remove("AP");
}

void KitAnnotation::makeInvisibleBox()
{
    m_dictionary.put("C", m_document.newArray());
    PdfObject border = m_document.newArray();
    border.appendNumber(0);
    border.appendNumber(0);
    border.appendNumber(0);
    m_dictionary.put("Border", border);
}

#include "KitAnnotation.h"

namespace {

bool holdsOnly(const PdfObject& dictionary, const char* subtype, std::initializer_list<const char*> ownKeys)
{
    if (dictionary.name("Subtype") != QByteArray(subtype))
        return false;
    for (const QByteArray& key : dictionary.keys()) {
        bool known = key == "Type" || key == "Subtype" || key == "Rect" || key == "P";
        for (const char* own : ownKeys)
            known = known || key == own;
        if (!known)
            return false;
    }
    return true;
}

PdfObject reusedOrNew(const PdfDocument& document, const char* subtype, const PdfObject& replacing,
                      std::initializer_list<const char*> ownKeys)
{
    if (!replacing.isIndirect() || !replacing.isDict())
        return document.addDictionary();
    PdfObject dictionary = replacing;
    if (!holdsOnly(dictionary, subtype, ownKeys))
        dictionary.removeAllKeys();
    return dictionary;
}

} // namespace

KitAnnotation::KitAnnotation(const PdfDocument& document, const char* subtype, const QRectF& bounds,
                             const PdfObject& replacing, std::initializer_list<const char*> ownKeys)
    : m_document(document), m_dictionary(reusedOrNew(document, subtype, replacing, ownKeys))
{
    if (m_dictionary.name("Type") != QByteArray("Annot"))
        m_dictionary.putName("Type", "Annot");
    if (m_dictionary.name("Subtype") != QByteArray(subtype))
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

void KitAnnotation::settleOnPage(const PdfPage& page)
{
    m_dictionary.put("P", page.object());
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

void KitAnnotation::makeInvisibleBox()
{
    m_dictionary.put("C", m_document.newArray());
    PdfObject border = m_document.newArray();
    border.appendNumber(0);
    border.appendNumber(0);
    border.appendNumber(0);
    m_dictionary.put("Border", border);
}

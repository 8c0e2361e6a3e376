/*
 * Wraps one annotation dictionary that this program writes. The constructor chooses the
 * dictionary: it either takes over a replaced indirect object or adds a new one. It then writes
 * /Type, /Subtype and /Rect only where they differ, so a reused object that already matches is
 * left untouched. Page membership changes only through addToPage and removeFromPage, which edit
 * the page's /Annots and keep m_page in step. settleOnPage only records a place the dictionary
 * already holds.
 */
#include "KitAnnotation.h"

#include <QVarLengthArray>

namespace {

// True only when the subtype matches and no key lies outside the four common ones plus ownKeys.
bool holdsOnly(const PdfObject& dictionary, const char* subtype, std::initializer_list<const char*> ownKeys)
{
    if (!dictionary.holdsName("Subtype", subtype))
        return false;
    QVarLengthArray<const char*, 16> known{"Type", "Subtype", "Rect", "P"};
    known.append(ownKeys.begin(), qsizetype(ownKeys.size()));
    return dictionary.holdsOnlyKeys(std::span<const char* const>(known.constData(), std::size_t(known.size())));
}

PdfObject reusedOrNew(const PdfDocument& document, const char* subtype, const PdfObject& replacing,
                      std::initializer_list<const char*> ownKeys)
{
    // A direct object or a non-dictionary cannot be taken over, so a fresh dictionary is added
    // instead.
    if (!replacing.isIndirect() || !replacing.isDict())
        return document.addDictionary();
    PdfObject dictionary = replacing;
    // Emptied so that entries of another kind of annotation do not survive into this one.
    if (!holdsOnly(dictionary, subtype, ownKeys))
        dictionary.removeAllKeys();
    return dictionary;
}

} // namespace

KitAnnotation::KitAnnotation(const PdfDocument& document, const char* subtype, const QRectF& bounds,
                             const PdfObject& replacing, std::initializer_list<const char*> ownKeys)
    : m_document(document), m_dictionary(reusedOrNew(document, subtype, replacing, ownKeys))
{
    if (!m_dictionary.holdsName("Type", "Annot"))
        m_dictionary.putName("Type", "Annot");
    if (!m_dictionary.holdsName("Subtype", subtype))
        m_dictionary.putName("Subtype", subtype);
    if (!m_dictionary.holdsRect("Rect", bounds))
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

void KitAnnotation::addToPage(const PdfPage& page, int position)
{
    // Leaving the old page first keeps the annotation on one page at most.
    if (!m_page.isNull())
        removeFromPage();
    PdfPage target = page;
    target.insertAnnotation(position, m_dictionary);
    m_page = page;
}

void KitAnnotation::settleOnPage(const PdfPage& page)
{
    // A drawing saved here already names its page: writing it again would only mark the
    // object changed.
    if (!m_dictionary.get("P").sameAs(page.object()))
        m_dictionary.put("P", page.object());
    m_page = page;
}

void KitAnnotation::removeFromPage()
{
    if (m_page.isNull())
        return;
    m_page.removeAnnotation(m_dictionary);
    // Dropped so that a detached dictionary names no page.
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

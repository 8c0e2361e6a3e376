/*
 * Wraps a MuPDF pdf_obj in a value type that holds one reference to it. Copies take a new
 * reference, moves hand theirs over, and the destructor drops it, all through the calling thread's
 * context. Reads run inside pdfguard::attempt, so a MuPDF error reads as an empty object, false or
 * nullopt. Writes go through write(), which throws PdfError and counts toward PdfFaults' injected
 * failures. Raw pointers come in by keep, which adds a reference, or by adopt, which takes over
 * one the caller already holds; shallowCopy uses adopt.
 */
#include "PdfObject.h"

#include "PdfContext.h"
#include "PdfGuard.h"

#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using pdfguard::ctx;

// Every write uses Kind::Other and the fixed message given as what, with MuPDF's own message added
// in parentheses when there is one.
template <typename F>
void write(const char* what, F&& block)
{
    pdfguard::run(ctx(), PdfError::Kind::Other, QString::fromLatin1(what), std::forward<F>(block));
}

} // namespace

// Both wrappers then point at the same pdf_obj, and each holds its own reference, which its
// destructor releases.
PdfObject::PdfObject(const PdfObject& other) : m_obj(pdf_keep_obj(ctx(), other.m_obj)) {}

// Leaves other empty, so that only this wrapper releases the reference it carried.
PdfObject::PdfObject(PdfObject&& other) noexcept : m_obj(other.m_obj) { other.m_obj = nullptr; }

// Copy-and-swap: the by-value parameter already holds its own reference, and after the swap it
// carries the old pointer out to be dropped when it goes out of scope. Self-assignment therefore
// works too.
PdfObject& PdfObject::operator=(PdfObject other) noexcept
{
    std::swap(m_obj, other.m_obj);
    return *this;
}

PdfObject::~PdfObject() { pdf_drop_obj(ctx(), m_obj); }

PdfObject PdfObject::keep(pdf_obj* raw)
{
    PdfObject o;
    o.m_obj = pdf_keep_obj(ctx(), raw);
    return o;
}

PdfObject PdfObject::adopt(pdf_obj* raw)
{
    PdfObject o;
    // No keep here: the caller's reference becomes the one this wrapper drops, as with the new
    // dictionary that pdf_copy_dict returns.
    o.m_obj = raw;
    return o;
}

// True both for an empty wrapper and for the PDF null object, whereas the other is* tests are
// false for an empty wrapper.
bool PdfObject::isNull() const { return !m_obj || pdf_is_null(ctx(), m_obj); }
bool PdfObject::isDict() const { return m_obj && pdf_is_dict(ctx(), m_obj); }
bool PdfObject::isArray() const { return m_obj && pdf_is_array(ctx(), m_obj); }
bool PdfObject::isName() const { return m_obj && pdf_is_name(ctx(), m_obj); }
bool PdfObject::isString() const { return m_obj && pdf_is_string(ctx(), m_obj); }
bool PdfObject::isNumber() const { return m_obj && pdf_is_number(ctx(), m_obj); }
bool PdfObject::isIndirect() const { return m_obj && pdf_is_indirect(ctx(), m_obj); }
int PdfObject::objectNumber() const { return isIndirect() ? pdf_to_num(ctx(), m_obj) : 0; }

// Two references compare by object number alone. Otherwise both sides are resolved and compared by
// pointer, so a reference and the object it points at are the same, but two distinct dictionaries
// with equal entries are not.
bool PdfObject::sameAs(const PdfObject& other) const
{
    if (isIndirect() && other.isIndirect())
        return objectNumber() == other.objectNumber();
    if (!m_obj || !other.m_obj)
        return m_obj == other.m_obj;
    return pdf_resolve_indirect(ctx(), m_obj) == pdf_resolve_indirect(ctx(), other.m_obj);
}

PdfObject PdfObject::get(const char* key) const
{
    if (!m_obj)
        return {};
    pdf_obj* found = nullptr;
    // A missing key and a failed lookup both leave found null, so the result is an empty object
    // either way.
    pdfguard::attempt(ctx(), [&] { found = pdf_dict_gets(ctx(), m_obj, key); });
    return keep(found);
}

PdfObject PdfObject::getInheritable(const char* key) const
{
    if (!m_obj)
        return {};
    pdf_obj* found = nullptr;
    pdfguard::attempt(ctx(), [&] {
        // Walk /Parent by hand with a depth limit: a looping page tree must not hang us.
        pdf_obj* node = m_obj;
        // The node itself is depth 0, so a /Rotate found on the page's grandparent is found at
        // depth 2. The walk ends at the first hit, at a node without /Parent, or after 64 nodes.
        for (int depth = 0; node && depth < 64 && !found; ++depth) {
            found = pdf_dict_gets(ctx(), node, key);
            node = pdf_dict_get(ctx(), node, PDF_NAME(Parent));
        }
    });
    return keep(found);
}

std::optional<QString> PdfObject::textString(const char* key) const { return get(key).toTextString(); }
std::optional<QByteArray> PdfObject::name(const char* key) const { return get(key).toName(); }
std::optional<double> PdfObject::number(const char* key) const { return get(key).toNumber(); }
std::optional<QRectF> PdfObject::rect(const char* key) const { return get(key).toRect(); }

bool PdfObject::holdsName(const char* key, const char* name) const
{
    if (!m_obj)
        return false;
    bool holds = false;
    pdfguard::attempt(ctx(), [&] {
        pdf_obj* found = pdf_dict_gets(ctx(), m_obj, key);
        // Only a name counts: a string holding the same text reads as not held, so the caller
        // writes the name anew.
        holds = pdf_is_name(ctx(), found) && std::strcmp(pdf_to_name(ctx(), found), name) == 0;
    });
    return holds;
}

bool PdfObject::holdsBytes(const char* key, const QByteArray& bytes) const
{
    if (!m_obj)
        return false;
    bool holds = false;
    pdfguard::attempt(ctx(), [&] {
        pdf_obj* found = pdf_dict_gets(ctx(), m_obj, key);
        if (!pdf_is_string(ctx(), found))
            return;
        size_t size = 0;
        const char* data = pdf_to_string(ctx(), found, &size);
        // An empty string matches an empty QByteArray without calling memcmp.
        holds = data && size == size_t(bytes.size()) && (size == 0 || std::memcmp(data, bytes.constData(), size) == 0);
    });
    return holds;
}

bool PdfObject::holdsRect(const char* key, const QRectF& r) const
{
    if (!m_obj)
        return false;
    // Compared as floats because putRect stores floats. For example, 0.1 as a double differs from
    // the stored value, but both become the same float.
    const float wanted[4] = {float(r.left()), float(r.top()), float(r.right()), float(r.bottom())};
    bool holds = false;
    pdfguard::attempt(ctx(), [&] {
        pdf_obj* found = pdf_dict_gets(ctx(), m_obj, key);
        // Corners are not normalised: a rect stored as right, bottom, left, top reads as not held,
        // although toRect would return the same QRectF.
        if (!pdf_is_array(ctx(), found) || pdf_array_len(ctx(), found) != 4)
            return;
        for (int i = 0; i < 4; ++i) {
            pdf_obj* number = pdf_array_get(ctx(), found, i);
            if (!pdf_is_number(ctx(), number) || pdf_to_real(ctx(), number) != wanted[i])
                return;
        }
        holds = true;
    });
    return holds;
}

bool PdfObject::holdsOnlyKeys(std::span<const char* const> allowed) const
{
    if (!isDict())
        return false;
    // An empty dictionary holds only allowed keys; a key that is not a name is compared as an
    // empty string.
    bool holds = true;
    pdfguard::attempt(ctx(), [&] {
        const int n = pdf_dict_len(ctx(), m_obj);
        for (int i = 0; i < n && holds; ++i) {
            pdf_obj* k = pdf_dict_get_key(ctx(), m_obj, i);
            const char* name = pdf_is_name(ctx(), k) ? pdf_to_name(ctx(), k) : "";
            holds = std::any_of(allowed.begin(), allowed.end(),
                                [&](const char* key) { return std::strcmp(key, name) == 0; });
        }
    });
    return holds;
}

QList<QByteArray> PdfObject::keys() const
{
    QList<QByteArray> result;
    if (!isDict())
        return result;
    int n = pdf_dict_len(ctx(), m_obj);
    for (int i = 0; i < n; ++i) {
        pdf_obj* k = pdf_dict_get_key(ctx(), m_obj, i);
        if (pdf_is_name(ctx(), k))
            result.append(QByteArray(pdf_to_name(ctx(), k)));
    }
    return result;
}

void PdfObject::put(const char* key, const PdfObject& value)
{
    // The dictionary takes its own reference to value, whereas the _drop variants below hand the
    // new object's only reference to the dictionary.
    write("Could not change a PDF dictionary", [&] { pdf_dict_puts(ctx(), m_obj, key, value.m_obj); });
}

void PdfObject::putName(const char* key, const char* value)
{
    write("Could not change a PDF dictionary", [&] {
        pdf_obj* n = pdf_new_name(ctx(), value);
        pdf_dict_puts_drop(ctx(), m_obj, key, n);
    });
}

void PdfObject::putNumber(const char* key, double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Non-finite values become 0, and the value is stored as a float, so a double loses precision
    // beyond single precision.
    write("Could not change a PDF dictionary",
          [&] { pdf_dict_puts_drop(ctx(), m_obj, key, pdf_new_real(ctx(), float(value))); });
}

void PdfObject::putInt(const char* key, int value)
{
    write("Could not change a PDF dictionary",
          [&] { pdf_dict_puts_drop(ctx(), m_obj, key, pdf_new_int(ctx(), value)); });
}

void PdfObject::putBool(const char* key, bool value)
{
    write("Could not change a PDF dictionary",
          [&] { pdf_dict_puts(ctx(), m_obj, key, value ? PDF_TRUE : PDF_FALSE); });
}

void PdfObject::putTextString(const char* key, const QString& value)
{
    // The UTF-8 bytes are made outside the guarded block: a QByteArray has a destructor, which
    // MuPDF's longjmp would skip.
    const QByteArray utf8 = value.toUtf8();
    const char* s = utf8.constData();
    write("Could not change a PDF dictionary",
          [&] { pdf_dict_puts_drop(ctx(), m_obj, key, pdf_new_text_string(ctx(), s)); });
}

void PdfObject::putString(const char* key, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    // The size is passed explicitly, so zero bytes inside the data are kept.
    const size_t size = size_t(bytes.size());
    write("Could not change a PDF dictionary",
          [&] { pdf_dict_puts_drop(ctx(), m_obj, key, pdf_new_string(ctx(), data, size)); });
}

void PdfObject::putRect(const char* key, const QRectF& r)
{
    fz_rect fr = fz_make_rect(float(r.left()), float(r.top()), float(r.right()), float(r.bottom()));
    // The new array must belong to the dictionary's document: MuPDF needs it to edit the array later.
    write("Could not change a PDF dictionary", [&] {
        pdf_document* doc = pdf_get_bound_document(ctx(), m_obj);
        pdf_dict_puts_drop(ctx(), m_obj, key, pdf_new_rect(ctx(), doc, fr));
    });
}

void PdfObject::remove(const char* key)
{
    write("Could not change a PDF dictionary", [&] { pdf_dict_dels(ctx(), m_obj, key); });
}

void PdfObject::removeAllKeys()
{
    // Deletes the last key by key until none is left, so no index is reused after the dictionary
    // shrinks.
    if (!isDict())
        return;
    write("Could not change a PDF dictionary", [&] {
        while (pdf_dict_len(ctx(), m_obj) > 0)
            pdf_dict_del(ctx(), m_obj, pdf_dict_get_key(ctx(), m_obj, pdf_dict_len(ctx(), m_obj) - 1));
    });
}

PdfObject PdfObject::shallowCopy() const
{
    if (!isDict())
        return {};
    pdf_obj* copy = nullptr;
    pdf_obj* source = m_obj;
    write("Could not copy a PDF dictionary", [&] { copy = pdf_copy_dict(ctx(), source); });
    // pdf_copy_dict returns a reference the caller owns, hence adopt rather than keep.
    return adopt(copy);
}

void PdfObject::assignEntries(const PdfObject& other)
{
    if (!isDict() || !other.isDict())
        return;
    // Used to undo a half-done change: it runs unguarded by injected faults, and whatever
    // MuPDF cannot restore stays as it is.
    pdf_obj* target = m_obj;
    pdf_obj* source = other.m_obj;
    pdfguard::attempt(ctx(), [&] {
        // Clears the target first, then puts each source entry; the values are shared with source,
        // not copied.
        while (pdf_dict_len(ctx(), target) > 0)
            pdf_dict_del(ctx(), target, pdf_dict_get_key(ctx(), target, pdf_dict_len(ctx(), target) - 1));
        const int n = pdf_dict_len(ctx(), source);
        for (int i = 0; i < n; ++i)
            pdf_dict_put(ctx(), target, pdf_dict_get_key(ctx(), source, i), pdf_dict_get_val(ctx(), source, i));
    });
}

int PdfObject::size() const { return isArray() ? pdf_array_len(ctx(), m_obj) : 0; }

PdfObject PdfObject::at(int index) const
{
    // size() is 0 for anything that is not an array, so every index of a non-array returns empty.
    if (index < 0 || index >= size())
        return {};
    // Keep the reference itself (not its target), so that indirect objects stay identifiable.
    return keep(pdf_array_get(ctx(), pdf_resolve_indirect(ctx(), m_obj), index));
}

void PdfObject::append(const PdfObject& value)
{
    write("Could not change a PDF array", [&] { pdf_array_push(ctx(), m_obj, value.m_obj); });
}

void PdfObject::appendNumber(double value)
{
    if (!std::isfinite(value))
        value = 0;
    write("Could not change a PDF array",
          [&] { pdf_array_push_drop(ctx(), m_obj, pdf_new_real(ctx(), float(value))); });
}

void PdfObject::appendInt(int value)
{
    write("Could not change a PDF array", [&] { pdf_array_push_drop(ctx(), m_obj, pdf_new_int(ctx(), value)); });
}

void PdfObject::appendName(const char* value)
{
    write("Could not change a PDF array", [&] { pdf_array_push_drop(ctx(), m_obj, pdf_new_name(ctx(), value)); });
}

void PdfObject::insert(int index, const PdfObject& value)
{
    // The index is passed to MuPDF unchecked, unlike removeAt, which ignores an index out of
    // range.
    write("Could not change a PDF array", [&] { pdf_array_insert(ctx(), m_obj, value.m_obj, index); });
}

void PdfObject::removeAt(int index)
{
    if (index < 0 || index >= size())
        return;
    write("Could not change a PDF array", [&] { pdf_array_delete(ctx(), m_obj, index); });
}

qsizetype PdfObject::stringLength() const
{
    return isString() ? qsizetype(pdf_to_str_len(ctx(), m_obj)) : 0;
}

std::optional<QByteArray> PdfObject::toBytes() const
{
    if (!isString())
        return std::nullopt;
    size_t size = 0;
    const char* data = nullptr;
    // A failed read and a null pointer both give nullopt; the QByteArray copies exactly size
    // bytes, zeros included.
    if (!pdfguard::attempt(ctx(), [&] { data = pdf_to_string(ctx(), m_obj, &size); }) || !data)
        return std::nullopt;
    return QByteArray(data, qsizetype(size));
}

std::optional<QString> PdfObject::toTextString() const
{
    if (!isString())
        return std::nullopt;
    const char* text = nullptr;
    // pdf_to_text_string decodes PDFDocEncoding, UTF-16 (either byte order) and UTF-8 with BOM.
    if (!pdfguard::attempt(ctx(), [&] { text = pdf_to_text_string(ctx(), m_obj); }) || !text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

std::optional<QByteArray> PdfObject::toName() const
{
    if (!isName())
        return std::nullopt;
    // Read without a guard: the type was checked just above.
    return QByteArray(pdf_to_name(ctx(), m_obj));
}

std::optional<double> PdfObject::toNumber() const
{
    if (!isNumber())
        return std::nullopt;
    // Integers count as numbers too and come back through the float that pdf_to_real returns.
    return double(pdf_to_real(ctx(), m_obj));
}

std::optional<QRectF> PdfObject::toRect() const
{
    // Example: [10 20 0 5] becomes the rectangle from (0,5) to (10,20); any entry that is not a
    // finite number gives nullopt.
    if (!isArray() || size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        auto n = at(i).toNumber();
        if (!n || !std::isfinite(*n))
            return std::nullopt;
        v[i] = *n;
    }
    // Normalised: a PDF rectangle may name any two opposite corners.
    return QRectF(QPointF(std::min(v[0], v[2]), std::min(v[1], v[3])),
                  QPointF(std::max(v[0], v[2]), std::max(v[1], v[3])));
}

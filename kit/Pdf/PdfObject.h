#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <span>

struct pdf_obj;
struct pdf_document;

// A kept reference to one PDF object (dictionary, array, name, number, string or an
// indirect reference). Reads never throw: a missing key or a wrong type reads as
// absent. Writes go to the object in place; they throw PdfError only when MuPDF fails.
// Only for use on the thread that owns the document (the main thread).
class PdfObject
{
public:
    PdfObject() = default;
    PdfObject(const PdfObject& other);
    PdfObject(PdfObject&& other) noexcept;
    PdfObject& operator=(PdfObject other) noexcept;
    ~PdfObject();

    // Takes a new reference to raw (which may be null).
    static PdfObject keep(pdf_obj* raw);
    // Adopts a reference the caller already holds.
    static PdfObject adopt(pdf_obj* raw);

    bool isNull() const;
    bool isDict() const;
    bool isArray() const;
    bool isName() const;
    bool isString() const;
    bool isNumber() const;
    bool isIndirect() const;
    // Object number of an indirect reference (0 for a direct object).
    int objectNumber() const;
    // The same object: same indirect number, or the same direct object.
    bool sameAs(const PdfObject& other) const;

    // Dictionary access.
    PdfObject get(const char* key) const;
    // Looks the key up here and then up the /Parent chain (for inheritable page keys).
    PdfObject getInheritable(const char* key) const;
    std::optional<QString> textString(const char* key) const;
    std::optional<QByteArray> name(const char* key) const;
    std::optional<double> number(const char* key) const;
    std::optional<QRectF> rect(const char* key) const;
    QList<QByteArray> keys() const;
    // Whether the dictionary already holds what a write would put there: reading a drawing
    // back, most entries are found as they would be written, and leaving them saves MuPDF
    // the new objects.
    bool holdsName(const char* key, const char* name) const;
    bool holdsBytes(const char* key, const QByteArray& bytes) const;
    // The four numbers putRect would write, in its order.
    bool holdsRect(const char* key, const QRectF& rect) const;
    // No key of the dictionary is outside the list.
    bool holdsOnlyKeys(std::span<const char* const> allowed) const;
    void put(const char* key, const PdfObject& value);
    void putName(const char* key, const char* name);
    void putNumber(const char* key, double value);
    void putInt(const char* key, int value);
    void putBool(const char* key, bool value);
    void putTextString(const char* key, const QString& value);
    // A string of exactly these bytes (no text encoding applied).
    void putString(const char* key, const QByteArray& bytes);
    void putRect(const char* key, const QRectF& rect);
    void remove(const char* key);
    // Removes every key of a dictionary.
    void removeAllKeys();
    // A new direct dictionary holding the same entries (the values themselves shared).
    PdfObject shallowCopy() const;
    // Makes a dictionary hold exactly the entries of other, in place.
    void assignEntries(const PdfObject& other);

    // Array access.
    int size() const;
    PdfObject at(int index) const;
    void append(const PdfObject& value);
    void insert(int index, const PdfObject& value);
    void appendNumber(double value);
    void appendInt(int value);
    void appendName(const char* name);
    void removeAt(int index);

    // Scalar values of this object itself.
    // The byte length of a string (0 for anything else), known without decoding it.
    qsizetype stringLength() const;
    // The bytes of a string as stored, without any text decoding.
    std::optional<QByteArray> toBytes() const;
    std::optional<QString> toTextString() const;
    std::optional<QByteArray> toName() const;
    std::optional<double> toNumber() const;
    std::optional<QRectF> toRect() const;

    pdf_obj* raw() const { return m_obj; }

private:
    pdf_obj* m_obj = nullptr;
};

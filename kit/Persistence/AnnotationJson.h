#pragma once

#include "Pdf/PdfObject.h"

#include <QByteArray>

#include <QString>

#include <optional>
#include <stdexcept>

// How the program's records are kept in an annotation dictionary: the record's JSON as a
// PDF string under one key. The string is written with every character outside printable
// ASCII as a \u escape, so that it stays a compact literal string (MuPDF would write any
// byte above 0x7F as UTF-16 hex, four bytes per JSON byte); decoding gives the same record.
class AnnotationJson
{
public:
    // Strings longer than this are not read: no record of ours comes near it, and decoding
    // one would only cost memory.
    static constexpr qsizetype maximumLength = 64 * 1024 * 1024;

    // The UTF-8 bytes of the text string under key, read in any form of PDF text string
    // (PDFDocEncoding, UTF-16 with either byte order mark, UTF-8 with its mark). Nothing
    // when there is no entry, the value is not a string, or it is longer than maximumLength.
    static std::optional<QByteArray> read(const PdfObject& annotation, const char* key);

    // A record that, stored, would be longer than maximumLength: it could not be read back.
    class TooLong : public std::runtime_error
    {
    public:
        explicit TooLong(qsizetype length);
        qsizetype length() const { return m_length; }
        // "… is too large to keep in the drawing (70 MB; at most 64 MB)." for what.
        QString description(const QString& what) const;

    private:
        qsizetype m_length;
    };

    // Stores the record's UTF-8 JSON under key, escaped to ASCII. Throws TooLong, with the
    // entry unchanged, when the stored string would be longer than maximumLength.
    static void write(PdfObject& annotation, const char* key, const QByteArray& json);

    // JSON text with every character from U+007F up written as \uXXXX (UTF-16 units, so a
    // character beyond the basic plane becomes a surrogate pair). Only valid for JSON, where
    // such characters can stand only inside strings.
    static QByteArray escapedToAscii(const QByteArray& json);
    // Whether every byte is printable ASCII (0x20 to 0x7E): such text is stored unchanged.
    static bool isPlainAscii(const QByteArray& json);

    AnnotationJson() = delete;
};

#pragma once

#include "JsonError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// The one JSON form of every record the program stores inside drawings and in its library
// files (markups, page metadata, watermarks, tools, details): one writer and the reading
// rules shared by all of them. Numbers never follow the locale.
//
// Writing: compact (no white space), the keys of every object in ascending code-point
// order, "/" not escaped, integers and whole numbers without a fraction ("2"), every other
// number in the shortest form that reads back as the same double, UUIDs in upper case,
// bytes as padded Base64 without line breaks. A NaN or infinite number cannot be written:
// the whole write fails, so a caller never stores a record with a null in place of a
// number.
//
// Reading: records use JsonObjectReader, whose rules are: a missing or null required key
// fails, a value of the wrong JSON type fails, unknown keys are ignored, and a nested
// record that fails fails the record that holds it.
class CanonicalJson
{
public:
    // Throws JsonError (NotEncodable) when a number is NaN or infinite, naming its path.
    static QByteArray write(const QJsonValue& value);
    static QByteArray write(const QJsonObject& object);
    static QByteArray write(const QJsonArray& array);

    // Parses bytes that must hold exactly one JSON object. Throws JsonError (Malformed).
    static QJsonObject parseObject(const QByteArray& bytes);

    // A UUID as 36 characters: upper-case hexadecimal digits in groups of 8-4-4-4-12.
    static QString uuidText(const QUuid& uuid);
    // Reads exactly that form, in either letter case; anything else (braces, missing
    // hyphens, other lengths) gives nothing.
    static std::optional<QUuid> uuidFromText(QStringView text);

    // Standard Base64 with "=" padding and no line breaks.
    static QString base64Text(const QByteArray& bytes);
    // Reads exactly that form: a length that is a multiple of 4, the standard alphabet, and
    // at most two "=" at the end. Anything else (white space, missing padding) gives nothing.
    static std::optional<QByteArray> bytesFromBase64(QStringView text);

    // Reading single values; each throws JsonError naming path. A null is a wrong type
    // here: the object reader turns a null under a key into a missing key first.
    static double readDouble(const QJsonValue& value, const QString& path);
    // A number without a fraction that fits a signed 64-bit integer.
    static qint64 readInteger(const QJsonValue& value, const QString& path);
    static bool readBool(const QJsonValue& value, const QString& path);
    static QString readString(const QJsonValue& value, const QString& path);
    static QUuid readUuid(const QJsonValue& value, const QString& path);
    static QByteArray readBytes(const QJsonValue& value, const QString& path);
    static QJsonObject readObject(const QJsonValue& value, const QString& path);
    static QJsonArray readArray(const QJsonValue& value, const QString& path);

    // Paths for error messages: "style" + "color" gives "style.color"; "points" + 3 gives
    // "points[3]".
    static QString keyPath(const QString& path, const QString& key);
    static QString indexPath(const QString& path, qsizetype index);

    // While one of these lives on a thread, reads build no paths (every path is empty).
    // Building them costs a good part of a decode, and they only serve error messages: a
    // reader decodes without them first and again with them only when that fails.
    class UntrackedPaths
    {
    public:
        UntrackedPaths();
        ~UntrackedPaths();
        UntrackedPaths(const UntrackedPaths&) = delete;
        UntrackedPaths& operator=(const UntrackedPaths&) = delete;

    private:
        bool m_previous;
    };
};

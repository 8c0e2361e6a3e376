/*
 * Writes JSON in one fixed byte form and reads typed values with checks that name where each value
 * sits. write recurses through writeValue, which sorts object keys by their UTF-8 bytes, escapes
 * strings in writeString, writes integers exactly and other numbers in shortest round-trip form. A
 * non-finite or undefined value raises a JsonError. Each read function checks the type and throws
 * WrongType or InvalidValue with a path built by keyPath and indexPath; an UntrackedPaths object
 * switches path building off for its thread while it lives. UUIDs and Base64 are accepted only in
 * strict text forms.
 */
#include "CanonicalJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace {

void writeString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void writeNumber(QByteArray& out, const QJsonValue& value, const QString& path)
{
    // Qt keeps whole numbers that fit 64 bits as integers; everything else is a double.
    const QVariant number = value.toVariant();
    char buffer[64];
    // An integer is written digit for digit, so values beyond 2^53 keep their exact value.
    if (number.typeId() == QMetaType::LongLong) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number.toLongLong());
        out.append(buffer, result.ptr - buffer);
        return;
    }
    const double d = number.toDouble();
    // NaN and infinities have no JSON form, so they are refused instead of being written.
    if (!std::isfinite(d)) {
        throw JsonError(JsonError::Kind::NotEncodable, path,
                        QStringLiteral("a number that is not finite cannot be written as JSON"));
    }
    // Shortest form that reads back as the same double; whole values come out without a
    // fraction. std::to_chars never looks at the locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, result.ptr - buffer);
}

void writeValue(QByteArray& out, const QJsonValue& value, const QString& path)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out.append("null");
        return;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Double:
        writeNumber(out, value, path);
        return;
    case QJsonValue::String:
        writeString(out, value.toString());
        return;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out.append('[');
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out.append(',');
            writeValue(out, array.at(i), CanonicalJson::indexPath(path, i));
        }
        out.append(']');
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // Each key is held both as UTF-8, which is the sort key, and as the original string, which
        // serves the lookup and the path.
        std::vector<std::pair<QByteArray, QString>> keys;
        keys.reserve(object.size());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            keys.emplace_back(it.key().toUtf8(), it.key());
        // UTF-8 byte order is code-point order.
        std::sort(keys.begin(), keys.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        out.append('{');
        bool first = true;
        for (const auto& [utf8, key] : keys) {
            if (!first)
                out.append(',');
            first = false;
            writeString(out, key);
            out.append(':');
            writeValue(out, object.value(key), CanonicalJson::keyPath(path, key));
        }
        out.append('}');
        return;
    }
    case QJsonValue::Undefined:
        break;
    }
    // Only Undefined reaches here, because every other type returned above.
    throw JsonError(JsonError::Kind::NotEncodable, path,
                    QStringLiteral("an undefined value cannot be written as JSON"));
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The value of each character of the standard Base64 alphabet; -1 for every other one.
constexpr std::array<qint8, 128> kBase64Values = [] {
    // The table starts at -1 everywhere and sets exactly the 64 alphabet characters, so '=' and
    // every other character stay -1.
    std::array<qint8, 128> values{};
    values.fill(-1);
    for (int i = 0; i < 26; ++i) {
        values['A' + i] = qint8(i);
        values['a' + i] = qint8(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        values['0' + i] = qint8(52 + i);
    values['+'] = 62;
    values['/'] = 63;
    return values;
}();

// A character's Base64 value, or -1 (any character outside ASCII included).
inline int base64Value(char16_t c)
{
    return c < 128 ? kBase64Values[c] : -1;
}

// The twelve bits of every pair of ASCII characters (first << 7 | second) that are both
// Base64 digits; -1 for any other pair. Half as many look-ups per group of four.
const std::array<qint16, 128 * 128>& base64PairValues()
{
    // Built once on first use, with 16384 entries of 16 bits. Example: 'T' is 19 and 'W' is 22, so
    // that pair holds 19 << 6 | 22 = 1238.
    static const std::array<qint16, 128 * 128> values = [] {
        std::array<qint16, 128 * 128> pairs{};
        for (int first = 0; first < 128; ++first) {
            for (int second = 0; second < 128; ++second) {
                const int a = kBase64Values[first], b = kBase64Values[second];
                pairs[first << 7 | second] = (a < 0 || b < 0) ? qint16(-1) : qint16(a << 6 | b);
            }
        }
        return pairs;
    }();
    return values;
}

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void wrongType(const QJsonValue& value, const QString& path, const char* expected)
{
    // The message names both types, e.g. "expected a number, found a string".
    throw JsonError(JsonError::Kind::WrongType, path,
                    QStringLiteral("expected %1, found %2")
                        .arg(QString::fromLatin1(expected), typeName(value)));
}

} // namespace

QByteArray CanonicalJson::write(const QJsonValue& value)
{
    QByteArray out;
    writeValue(out, value, QString());
    return out;
}

QByteArray CanonicalJson::write(const QJsonObject& object)
{
    return write(QJsonValue(object));
}

QByteArray CanonicalJson::write(const QJsonArray& array)
{
    return write(QJsonValue(array));
}

QJsonObject CanonicalJson::parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The message carries Qt's parse error text and the byte offset where parsing stopped.
    if (error.error != QJsonParseError::NoError) {
        throw JsonError(JsonError::Kind::Malformed, QString(),
                        QStringLiteral("not JSON (%1 at offset %2)")
                            .arg(error.errorString())
                            .arg(error.offset));
    }
    if (!document.isObject())
        throw JsonError(JsonError::Kind::Malformed, QString(), QStringLiteral("not a JSON object"));
    return document.object();
}

QString CanonicalJson::uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> CanonicalJson::uuidFromText(QStringView text)
{
    // Only the 36-character hyphenated form passes, in either letter case, so braced and other
    // forms are refused before QUuid parses the text.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString CanonicalJson::base64Text(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> CanonicalJson::bytesFromBase64(QStringView text)
{
    // One pass that checks and decodes together, four characters to three bytes straight into
    // the result: snips make this the bulk of reading a detail library.
    const qsizetype size = text.size();
    // Unpadded text of the wrong length fails here; whitespace and line breaks fail the character
    // checks below.
    if (size % 4 != 0)
        return std::nullopt;
    if (size == 0)
        return QByteArray();
    qsizetype padding = 0;
    // At most two trailing '=' count as padding; a third leaves '=' inside its group, which has no
    // value and rejects the text.
    while (padding < 2 && text[size - 1 - padding] == u'=')
        ++padding;
    // Example: eight characters ending in one '=' give one whole group and a last group of two
    // bytes, so the result is 3 + 2 = 5 bytes.
    const qsizetype whole = size / 4 - (padding ? 1 : 0); // groups of four digits
    QByteArray bytes(whole * 3 + (padding ? 3 - padding : 0), Qt::Uninitialized);
    char* out = bytes.data();
    const char16_t* in = text.utf16();
    const std::array<qint16, 128 * 128>& pairs = base64PairValues();
    // A '=' anywhere before the last group looks up -1 in the pair table and rejects the text.
    for (qsizetype group = 0; group < whole; ++group, in += 4) {
        // One test keeps every character of the group inside the table.
        if ((in[0] | in[1] | in[2] | in[3]) >= 128)
            return std::nullopt;
        const int high = pairs[in[0] << 7 | in[1]], low = pairs[in[2] << 7 | in[3]];
        // A value of -1 sets the sign bit, so the OR is negative when either pair failed.
        if ((high | low) < 0)
            return std::nullopt;
        // high holds the first twelve of the 24 bits and low the last twelve; each char cast below
        // keeps the low eight bits of its shift.
        const quint32 v = quint32(high) << 12 | quint32(low);
        out[0] = char(v >> 16);
        out[1] = char(v >> 8);
        out[2] = char(v);
        out += 3;
    }
    if (padding) {
        // The last group: two digits and "==", or three and "=".
        const int a = base64Value(in[0]), b = base64Value(in[1]);
        // With two padding characters the third digit is absent and counts as 0.
        const int c = padding == 1 ? base64Value(in[2]) : 0;
        if ((a | b | c) < 0)
            return std::nullopt;
        const quint32 v = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6;
        out[0] = char(v >> 16);
        // The second byte exists only with one '='; two '=' give a single byte.
        if (padding == 1)
            out[1] = char(v >> 8);
    }
    return bytes;
}

double CanonicalJson::readDouble(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        wrongType(value, path, "a number");
    const QVariant number = value.toVariant();
    // A whole number beyond 2^53 may round on the way to double.
    if (number.typeId() == QMetaType::LongLong)
        return static_cast<double>(number.toLongLong());
    return number.toDouble();
}

qint64 CanonicalJson::readInteger(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        wrongType(value, path, "an integer");
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong();
    // Qt keeps every whole number that fits 64 bits as an integer, so a double here has a
    // fraction or lies outside the range.
    wrongType(value, path, "an integer");
}

bool CanonicalJson::readBool(const QJsonValue& value, const QString& path)
{
    if (!value.isBool())
        wrongType(value, path, "a Boolean");
    return value.toBool();
}

QString CanonicalJson::readString(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        wrongType(value, path, "a string");
    return value.toString();
}

QUuid CanonicalJson::readUuid(const QJsonValue& value, const QString& path)
{
    // Reading the string first reports a non-string as WrongType before any UUID check.
    const QString text = readString(value, path);
    const auto uuid = uuidFromText(text);
    if (!uuid) {
        throw JsonError(JsonError::Kind::InvalidValue, path,
                        QStringLiteral("\"%1\" is not a UUID").arg(text));
    }
    return *uuid;
}

QByteArray CanonicalJson::readBytes(const QJsonValue& value, const QString& path)
{
    const QString text = readString(value, path);
    auto bytes = bytesFromBase64(text);
    if (!bytes)
        throw JsonError(JsonError::Kind::InvalidValue, path, QStringLiteral("not Base64 text"));
    // Moves the bytes out of the optional instead of copying them.
    return std::move(*bytes);
}

QJsonObject CanonicalJson::readObject(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        wrongType(value, path, "an object");
    return value.toObject();
}

QJsonArray CanonicalJson::readArray(const QJsonValue& value, const QString& path)
{
    if (!value.isArray())
        wrongType(value, path, "an array");
    return value.toArray();
}

namespace {
// Each thread starts out tracking paths; the flag is never shared between threads.
thread_local bool t_tracksPaths = true;
}

// Saving the previous value lets nested UntrackedPaths objects restore the outer state in turn.
CanonicalJson::UntrackedPaths::UntrackedPaths() : m_previous(t_tracksPaths) { t_tracksPaths = false; }

CanonicalJson::UntrackedPaths::~UntrackedPaths() { t_tracksPaths = m_previous; }

QString CanonicalJson::keyPath(const QString& path, const QString& key)
{
    // While untracked, every path is empty, so errors carry no location but no path strings are
    // built.
    if (!t_tracksPaths)
        return QString();
    // Paths read like "items[2].id": a key at the root stands alone, and later keys follow a
    // point.
    return path.isEmpty() ? key : path + u'.' + key;
}

QString CanonicalJson::indexPath(const QString& path, qsizetype index)
{
    if (!t_tracksPaths)
        return QString();
    return path + u'[' + QString::number(index) + u']';
}

/*
 * Chooses, by type, how a field is written to and read from JSON. Full specialisations cover the
 * scalar types, and constrained partial specialisations cover stored enums, records, lists and
 * text-keyed maps; these recurse into JsonCoding of their element type. Each read leaves type
 * checking to CanonicalJson and passes the path down, so a nested failure names its own place.
 * JsonObjectWriter and JsonObjectReader reach every field through these two functions.
 */
#pragma once

#include "CanonicalJson.h"
#include "StoredEnum.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <concepts>

// How one type of field is written to and read from a JSON value: JsonCoding<T>::write
// and JsonCoding<T>::read(value, path). Read throws JsonError naming path. Covered:
// double, qint64, bool, QString, QUuid (upper-case text), QByteArray (Base64 text), stored
// enumerations (their case names), records (a toJson() member and a static
// fromJson(value, path)), lists and maps keyed by text of any of these.
template <typename T>
struct JsonCoding;

// A record with an object form of its own.
template <typename T>
concept JsonRecord = requires(const T& record, const QJsonValue& value, const QString& path) {
    { record.toJson() } -> std::same_as<QJsonObject>;
    { T::fromJson(value, path) } -> std::same_as<T>;
};

// Write wraps the number as given; readDouble does the type check and throws JsonError naming path
// on failure.
template <>
struct JsonCoding<double>
{
    static QJsonValue write(double value) { return QJsonValue(value); }
    static double read(const QJsonValue& value, const QString& path)
    {
        return CanonicalJson::readDouble(value, path);
    }
};

// Written as a JSON number; readInteger is where a non-integer, such as a number with a fraction,
// is refused as WrongType.
template <>
struct JsonCoding<qint64>
{
    static QJsonValue write(qint64 value) { return QJsonValue(value); }
    static qint64 read(const QJsonValue& value, const QString& path)
    {
        return CanonicalJson::readInteger(value, path);
    }
};

template <>
struct JsonCoding<bool>
{
    static QJsonValue write(bool value) { return QJsonValue(value); }
    static bool read(const QJsonValue& value, const QString& path)
    {
        return CanonicalJson::readBool(value, path);
    }
};

template <>
struct JsonCoding<QString>
{
    static QJsonValue write(const QString& value) { return QJsonValue(value); }
    static QString read(const QJsonValue& value, const QString& path)
    {
        return CanonicalJson::readString(value, path);
    }
};

// UUIDs are stored as text produced by uuidText, so each value has a single stored spelling.
template <>
struct JsonCoding<QUuid>
{
    static QJsonValue write(const QUuid& value) { return CanonicalJson::uuidText(value); }
    static QUuid read(const QJsonValue& value, const QString& path)
    {
        return CanonicalJson::readUuid(value, path);
    }
};

// Bytes are stored as Base64 text; readBytes turns text that is not Base64 into a JsonError.
template <>
struct JsonCoding<QByteArray>
{
    static QJsonValue write(const QByteArray& value) { return CanonicalJson::base64Text(value); }
    static QByteArray read(const QJsonValue& value, const QString& path)
    {
        return CanonicalJson::readBytes(value, path);
    }
};

// Enumerations are stored by case name, so the stored form does not depend on the cases' numeric
// values. A name with no matching case throws InvalidValue, quoting the name at path.
template <StoredEnum E>
struct JsonCoding<E>
{
    static QJsonValue write(E value) { return storedName(value); }
    static E read(const QJsonValue& value, const QString& path)
    {
        const QString name = CanonicalJson::readString(value, path);
        const auto result = enumFromStoredName<E>(name);
        if (!result) {
            throw JsonError(JsonError::Kind::InvalidValue, path,
                            QStringLiteral("\"%1\" is not a known name").arg(name));
        }
        return *result;
    }
};

// Any type with toJson() and a static fromJson(value, path) is coded as its own object, and
// fromJson builds the paths of its own keys from path.
template <JsonRecord T>
struct JsonCoding<T>
{
    static QJsonValue write(const T& value) { return value.toJson(); }
    static T read(const QJsonValue& value, const QString& path) { return T::fromJson(value, path); }
};

template <typename T>
struct JsonCoding<QList<T>>
{
    static QJsonValue write(const QList<T>& values)
    {
        QJsonArray array;
        for (const T& value : values)
            array.append(JsonCoding<T>::write(value));
        return array;
    }
    static QList<T> read(const QJsonValue& value, const QString& path)
    {
        const QJsonArray array = CanonicalJson::readArray(value, path);
        QList<T> values;
        // Reserving the array's size up front avoids regrowth while elements are appended.
        values.reserve(array.size());
        // Each element is read with an index path, so a failure inside element 3 of points is
        // named like points[3].y.
        for (qsizetype i = 0; i < array.size(); ++i)
            values.append(JsonCoding<T>::read(array.at(i), CanonicalJson::indexPath(path, i)));
        return values;
    }
};

// Only QString keys are covered, because JSON object keys are text. QMap keeps its keys sorted, so
// insertion order is not kept in either direction.
template <typename T>
struct JsonCoding<QMap<QString, T>>
{
    static QJsonValue write(const QMap<QString, T>& map)
    {
        QJsonObject object;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), JsonCoding<T>::write(it.value()));
        return object;
    }
    static QMap<QString, T> read(const QJsonValue& value, const QString& path)
    {
        const QJsonObject object = CanonicalJson::readObject(value, path);
        QMap<QString, T> map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), JsonCoding<T>::read(it.value(), CanonicalJson::keyPath(path, it.key())));
        return map;
    }
};

#pragma once

#include "JsonCoding.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reads the fields of one record from its JSON object, by the rules every stored record
// shares: keys match field names exactly; a required key that is missing or null throws
// JsonError (MissingKey); an optional key that is missing or null reads as absent; a value
// of the wrong type, or a nested record that fails, throws; keys nobody asks for are
// ignored.
class JsonObjectReader
{
public:
    // Throws JsonError (WrongType) unless value is an object.
    JsonObjectReader(const QJsonValue& value, const QString& path)
        : m_object(CanonicalJson::readObject(value, path)), m_path(path)
    {
    }
    JsonObjectReader(const QJsonObject& object, const QString& path)
        : m_object(object), m_path(path)
    {
    }

    const QJsonObject& object() const { return m_object; }
    const QString& path() const { return m_path; }

    // True when the key is present and not null.
    bool has(const QString& key) const
    {
        const QJsonValue value = m_object.value(key);
        return !value.isUndefined() && !value.isNull();
    }

    template <typename T>
    T required(const QString& key) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            throw JsonError(JsonError::Kind::MissingKey, CanonicalJson::keyPath(m_path, key),
                            QStringLiteral("required key is missing"));
        }
        return JsonCoding<T>::read(value, CanonicalJson::keyPath(m_path, key));
    }

    template <typename T>
    std::optional<T> optional(const QString& key) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return JsonCoding<T>::read(value, CanonicalJson::keyPath(m_path, key));
    }

private:
    QJsonObject m_object;
    QString m_path;
};

#pragma once

#include "JsonCoding.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Builds the JSON object of one record: required fields are always set, an absent optional
// field leaves no key behind (never a null). Key order is the canonical writer's business.
class JsonObjectWriter
{
public:
    template <typename T>
    JsonObjectWriter& set(const QString& key, const T& value)
    {
        m_object.insert(key, JsonCoding<T>::write(value));
        return *this;
    }

    template <typename T>
    JsonObjectWriter& set(const QString& key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(key, JsonCoding<T>::write(*value));
        return *this;
    }

    QJsonObject object() const { return m_object; }

private:
    QJsonObject m_object;
};

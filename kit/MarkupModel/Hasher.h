#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <type_traits>

// Feeds the fields of a value record, in field order, into one hash that agrees with the
// record's equality: numbers that compare equal (0 and -0) hash alike, an optional adds a
// presence mark before its value, and a map is hashed in key order, so the order in which
// its entries were inserted plays no part. Records take part through their own
// qHash(const T&, size_t), found by argument-dependent lookup.
class Hasher
{
public:
    explicit Hasher(size_t seed = 0) : m_value(seed) {}

    Hasher& add(double value)
    {
        // 0 and -0 are equal, so they must hash alike.
        return combine(::qHash(value == 0.0 ? 0.0 : value, 0));
    }
    Hasher& add(qint64 value) { return combine(::qHash(value, 0)); }
    Hasher& add(bool value) { return combine(value ? 0x5bd1e995u : 0x1b873593u); }
    Hasher& add(const QString& value) { return combine(::qHash(value, 0)); }
    Hasher& add(const QByteArray& value) { return combine(::qHash(value, 0)); }
    Hasher& add(const QUuid& value) { return combine(::qHash(value, 0)); }

    template <typename E>
        requires std::is_enum_v<E>
    Hasher& add(E value)
    {
        return add(static_cast<qint64>(value));
    }

    template <typename T>
    Hasher& add(const std::optional<T>& value)
    {
        add(value.has_value());
        if (value)
            add(*value);
        return *this;
    }

    template <typename T>
    Hasher& add(const QList<T>& values)
    {
        add(static_cast<qint64>(values.size()));
        for (const T& value : values)
            add(value);
        return *this;
    }

    template <typename K, typename V>
    Hasher& add(const QMap<K, V>& map)
    {
        add(static_cast<qint64>(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            add(it.key());
            add(it.value());
        }
        return *this;
    }

    // A nested record.
    template <typename T>
        requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
    Hasher& add(const T& value)
    {
        return combine(qHash(value, size_t(0)));
    }

    size_t value() const { return m_value; }

private:
    Hasher& combine(size_t hash)
    {
        m_value ^= hash + size_t(0x9e3779b97f4a7c15ull) + (m_value << 6) + (m_value >> 2);
        return *this;
    }

    size_t m_value;
};

#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>

// Every enumeration that is stored (in JSON, in settings) is written as the name of its
// case, letter case included. An enumeration takes part by specialising StoredEnumNames
// with one name per case, in case order; its cases must be declared without explicit
// values, so that case i has the value i.
template <typename E>
struct StoredEnumNames;

template <typename E>
concept StoredEnum = std::is_enum_v<E> && requires { StoredEnumNames<E>::names; };

template <StoredEnum E>
constexpr std::size_t storedEnumCount()
{
    return std::tuple_size_v<std::remove_cvref_t<decltype(StoredEnumNames<E>::names)>>;
}

// The stored name of a case (its raw value).
template <StoredEnum E>
QString storedName(E value)
{
    const auto index = static_cast<std::size_t>(value);
    if (index >= storedEnumCount<E>())
        return QString();
    return QString::fromLatin1(StoredEnumNames<E>::names[index]);
}

// The case whose stored name is exactly name; nothing for any other text.
template <StoredEnum E>
std::optional<E> enumFromStoredName(QStringView name)
{
    const auto& names = StoredEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Every case, in declaration order.
template <StoredEnum E>
constexpr std::array<E, storedEnumCount<E>()> allCases()
{
    std::array<E, storedEnumCount<E>()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

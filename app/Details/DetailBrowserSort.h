#pragma once

#include "DetailLibrary/DetailLibraryStore.h"

#include <QList>
#include <QString>

#include <optional>

// The orders of the detail library window. Names, companies and types compare as a file
// browser sorts names (any case, numbers by value); every order is stable, so details that
// compare equal keep the order they came in.
class DetailBrowserSort
{
public:
    enum Case { name, company, type, added, modified };

    static inline const QString settingsKey = QStringLiteral("detailBrowserSort");

    static const QList<Case>& all();
    // The stored text of a case ("name", "company", …); absent for any other text.
    static QString rawValue(Case sort);
    static std::optional<Case> fromRaw(const QString& raw);
    // The stored text read as a sort: an unknown text sorts by name.
    static Case resolved(const QString& raw) { return fromRaw(raw).value_or(name); }

    // "Sort by company" in the pop-up, "Company" at the head of its table column.
    static QString title(Case sort);
    static QString columnTitle(Case sort);

    static void sort(QList<DetailLibraryStore::Entry>& entries, Case sort);
};

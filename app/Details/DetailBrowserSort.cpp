/*
 * Names each sort order for storage and display, and sorts library entries by one. all() fixes the
 * order of the cases and is what fromRaw searches, so a case left out of it could never be read
 * back. The text orders use a locale collator that ignores case and compares digits by value; the
 * date orders put the newest first.
 */
#include "DetailBrowserSort.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

// Built once and shared by every call.
const QList<DetailBrowserSort::Case>& DetailBrowserSort::all()
{
    static const QList<Case> cases{name, company, type, added, modified};
    return cases;
}

QString DetailBrowserSort::rawValue(Case sort)
{
    switch (sort) {
    case name:
        return QStringLiteral("name");
    case company:
        return QStringLiteral("company");
    case type:
        return QStringLiteral("type");
    case added:
        return QStringLiteral("added");
    case modified:
        return QStringLiteral("modified");
    }
    return QString();
}

// Exact and case-sensitive: "Name" is not "name" and gives none, which resolved turns into sorting
// by name.
std::optional<DetailBrowserSort::Case> DetailBrowserSort::fromRaw(const QString& raw)
{
    for (Case sort : all()) {
        if (rawValue(sort) == raw)
            return sort;
    }
    return std::nullopt;
}

QString DetailBrowserSort::title(Case sort)
{
    switch (sort) {
    case name:
        return QStringLiteral("Sort by name");
    case company:
        return QStringLiteral("Sort by company");
    case type:
        return QStringLiteral("Sort by type");
    case added:
        return QStringLiteral("Sort by added, newest first");
    case modified:
        return QStringLiteral("Sort by modified, newest first");
    }
    return QString();
}

QString DetailBrowserSort::columnTitle(Case sort)
{
    switch (sort) {
    case name:
        return QStringLiteral("Name");
    case company:
        return QStringLiteral("Company");
    case type:
        return QStringLiteral("Type");
    case added:
        return QStringLiteral("Added");
    case modified:
        return QStringLiteral("Modified");
    }
    return QString();
}

// A fresh collator is built each call from the current locale; numeric mode puts "Detail 9" before
// "Detail 10".
void DetailBrowserSort::sort(QList<DetailLibraryStore::Entry>& entries, Case sort)
{
    using Entry = DetailLibraryStore::Entry;
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto byName = [&](const Entry& a, const Entry& b) {
        return collator.compare(a.record.name, b.record.name) < 0;
    };
    // Entries with the value come first, by the value and then by name; those without it last, by name.
    const auto byOptional = [&](const std::optional<QString> DetailRecord::*field) {
        // The field pointer is captured by value; the collator and byName by reference, so the
        // comparator is used only within this call.
        return [&, field](const Entry& a, const Entry& b) {
            const std::optional<QString>& x = a.record.*field;
            const std::optional<QString>& y = b.record.*field;
            // Returning x.has_value() puts a present value first: "Acme" sorts before an entry
            // with no company, whatever the names.
            if (x.has_value() != y.has_value())
                return x.has_value();
            if (x) {
                // Equal values, and two missing values, fall through to the name.
                if (const int order = collator.compare(*x, *y))
                    return order < 0;
            }
            return byName(a, b);
        };
    };
    // The modified time, or the capture time for a detail never modified.
    const auto lastChange = [](const Entry& e) { return e.record.modifiedAt.value_or(e.record.capturedAt); };
    switch (sort) {
    case name:
        std::stable_sort(entries.begin(), entries.end(), byName);
        break;
    case company:
        std::stable_sort(entries.begin(), entries.end(), byOptional(&DetailRecord::company));
        break;
    case type:
        std::stable_sort(entries.begin(), entries.end(), byOptional(&DetailRecord::detailType));
        break;
    case added:
        // Newest first; with stable_sort, entries captured at the same moment keep the order they
        // came in.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.record.capturedAt > b.record.capturedAt; });
        break;
    case modified:
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry& a, const Entry& b) { return lastChange(a) > lastChange(b); });
        break;
    }
}

/*
 * Lists vocabulary values and edits tag lists as pure functions on string lists. listed() drops
 * repeats with a set, keeping first occurrences, then passes the result to sort(), which orders it
 * with two locale collators. renamingTag() substitutes and drops repeats in one pass, while
 * removingTag() filters a copy.
 */
#include "DetailVocabulary.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>

void DetailVocabulary::sort(QStringList& values)
{
    QCollator ignoringCase{QLocale()};
    ignoringCase.setNumericMode(true);
    ignoringCase.setCaseSensitivity(Qt::CaseInsensitive);
    QCollator withCase{QLocale()};
    withCase.setNumericMode(true);
    withCase.setCaseSensitivity(Qt::CaseSensitive);
    std::stable_sort(values.begin(), values.end(), [&](const QString& a, const QString& b) {
        if (const int order = ignoringCase.compare(a, b))
            return order < 0;
        // Letter case breaks the tie in the locale's own order ("acme" before "Acme").
        if (const int order = withCase.compare(a, b))
            return order < 0;
        // When both collators find two values equal, they fall back to Qt's code-unit comparison,
        // so distinct strings never tie.
        return a < b;
    });
}

QStringList DetailVocabulary::listed(const QStringList& values, bool skipEmpty)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& value : values) {
        if ((skipEmpty && value.isEmpty()) || seen.contains(value))
            continue;
        seen.insert(value);
        distinct.append(value);
    }
    sort(distinct);
    return distinct;
}

std::optional<QString> DetailVocabulary::renameTarget(const QString& oldValue, const QString& newValue)
{
    const QString trimmed = newValue.trimmed();
    // Comparing after trimming makes a rename of "Acme" to " Acme " do nothing.
    if (trimmed.isEmpty() || trimmed == oldValue)
        return std::nullopt;
    return trimmed;
}

QStringList DetailVocabulary::renamingTag(const QStringList& tags, const QString& from, const QString& to)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& tag : tags) {
        const QString value = tag == from ? to : tag;
        // A renamed tag that collides with an earlier one is dropped: renaming c to a in [a, b, c]
        // gives [a, b].
        if (seen.contains(value))
            continue;
        seen.insert(value);
        result.append(value);
    }
    return result;
}

QStringList DetailVocabulary::removingTag(const QStringList& tags, const QString& tag)
{
    QStringList result = tags;
    result.removeAll(tag);
    return result;
}

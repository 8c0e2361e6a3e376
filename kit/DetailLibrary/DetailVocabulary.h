#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The pure rules of the detail library's vocabulary (companies, detail types, tags): how the
// values in use are listed, and how a tag list changes when a tag is renamed or removed.
// Values compare exactly: letter case, white space and accents count.
class DetailVocabulary
{
public:
    DetailVocabulary() = delete;

    // The distinct values, sorted as a file browser sorts names: letter case ignored except
    // to break ties, embedded numbers by value ("Type 9" before "Type 10"). Empty values
    // are dropped when skipEmpty is set (companies and types), kept otherwise (tags).
    static QStringList listed(const QStringList& values, bool skipEmpty);
    // The sort of listed(), in the current locale; stable for values that compare equal.
    static void sort(QStringList& values);

    // The new value of a rename, trimmed of white space and line breaks at both ends;
    // nothing when it is empty or equals the old value (the rename does nothing then).
    static std::optional<QString> renameTarget(const QString& oldValue, const QString& newValue);
    // Every occurrence of from replaced by to in place, then repeats dropped, the first
    // occurrence of each kept.
    static QStringList renamingTag(const QStringList& tags, const QString& from, const QString& to);
    // Every occurrence of tag removed, the others in order.
    static QStringList removingTag(const QStringList& tags, const QString& tag);
};

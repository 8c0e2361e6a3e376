/*
 * Converts between a DetailRecord and the four texts it is edited as, and provides the tag-text
 * helpers used by the editor's tag picker. Tags are parsed with their own trim, which cuts only
 * spaces and tabs.
 */
#include "DetailInfoDrafts.h"

namespace {

// Unlike QString::trimmed, only spaces and tabs are cut, e.g. "  red\t" gives "red" while a
// trailing newline is kept.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Returns the trimmed text, or nullopt when nothing is left, e.g. "  " gives nullopt.
std::optional<QString> present(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

DetailInfoDrafts DetailInfoDrafts::of(const DetailRecord& record)
{
    // Tags are joined with ", " so that parsedTags reads them back as the same list.
    return DetailInfoDrafts{record.name, record.company.value_or(QString()), record.detailType.value_or(QString()),
                            record.tags.join(QStringLiteral(", "))};
}

void DetailInfoDrafts::applyTo(DetailRecord& record) const
{
    // A name that trims to nothing leaves the record's current name unchanged.
    if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
        record.name = trimmed;
    record.company = present(company);
    record.detailType = present(type);
    record.tags = parsedTags(tags);
}

QStringList DetailInfoDrafts::parsedTags(const QString& text)
{
    QStringList tags;
    // Example: "red,, blue , " splits into "red", " blue ", " " and gives ["red", "blue"]; the
    // blank piece is dropped after trimming.
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        if (const QString tag = trimmedOfSpacesAndTabs(piece); !tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QStringList DetailInfoDrafts::tagCandidates(const QStringList& libraryTags, const QString& text)
{
    const QStringList typed = parsedTags(text);
    QStringList candidates;
    for (const QString& tag : libraryTags) {
        // QStringList::contains is case-sensitive by default, so "Red" stays a candidate when
        // "red" has been typed.
        if (!typed.contains(tag))
            candidates.append(tag);
    }
    return candidates;
}

QString DetailInfoDrafts::addingTag(const QString& text, const QString& tag)
{
    const QString base = trimmedOfSpacesAndTabs(text);
    // Example: "red " with "blue" gives "red, blue"; a blank text with "blue" gives "blue".
    return base.isEmpty() ? tag : base + QStringLiteral(", ") + tag;
}

/*
 * Builds a detail card's text lines as plain strings from its record. organisingLine and
 * originLine join whichever parts are present with " · " and give nothing when none are. stampLine
 * always gives the added date and appends the modified date when there is one. accessibleText
 * strings the name, organising line, folder, origin and tags together with commas for a screen
 * reader. Every date passes through dateText, which turns the record's seconds into local time in
 * the locale's short format.
 */
#include "DetailCard.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

QString DetailCard::dateText(double seconds)
{
    return QLocale().toString(DetailRecord::dateFromReferenceSeconds(seconds).toLocalTime(), QLocale::ShortFormat);
}

std::optional<QString> DetailCard::organisingLine(const DetailRecord& record)
{
    QStringList parts;
    for (const std::optional<QString>& part : {record.company, record.detailType}) {
        // A company or type set to an empty string counts as absent, so company "" with type
        // "Sill" gives just "Sill".
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> DetailCard::originLine(const DetailRecord& record)
{
    QStringList parts;
    for (const std::optional<QString>& part : {record.sourceDocumentName, record.sourceSheetLabel}) {
        // Unlike the organising line, only a missing part is dropped; an empty name or sheet label
        // is still joined.
        if (part)
            parts.append(*part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return QStringLiteral("from ") + parts.join(QStringLiteral(" · "));
}

QString DetailCard::stampLine(const DetailRecord& record)
{
    QString line = QStringLiteral("added ") + dateText(record.capturedAt);
    if (record.modifiedAt)
        line += QStringLiteral(" · modified ") + dateText(*record.modifiedAt);
    return line;
}

QString DetailCard::folderLabel(const DetailLibraryStore::Entry& entry, const QString& rootDirectory)
{
    const QFileInfo folder(QFileInfo(entry.fileURL).path());
    // Both paths are made absolute before comparing, so a root given as a relative path still
    // matches a file kept directly in it. A deeper file shows only its innermost folder's name.
    if (QFileInfo(folder.filePath()).absoluteFilePath() == QFileInfo(rootDirectory).absoluteFilePath())
        return QStringLiteral("Library");
    return folder.fileName();
}

QString DetailCard::tagsLine(const DetailRecord& record)
{
    return record.tags.join(QStringLiteral(" · "));
}

QString DetailCard::accessibleText(const DetailLibraryStore::Entry& entry, const QString& rootDirectory)
{
    QStringList lines{entry.record.name};
    if (const std::optional<QString> line = organisingLine(entry.record))
        lines.append(*line);
    lines.append(QStringLiteral("in ") + folderLabel(entry, rootDirectory));
    if (const std::optional<QString> line = originLine(entry.record))
        lines.append(*line);
    // Skipped without tags, so no bare "tags " entry appears.
    if (!entry.record.tags.isEmpty())
        lines.append(QStringLiteral("tags ") + tagsLine(entry.record));
    return lines.join(QStringLiteral(", "));
}

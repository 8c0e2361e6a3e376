#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/PageRect.h"
#include "ToolLibrary/SavedTool.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One detail of the detail library: a reusable drawing (markups in tool space) with its name,
// descriptive fields and search text. One detail file holds one record as canonical JSON.
// Dates are seconds since 2001-01-01 00:00:00 UTC, kept exactly as read so that a record read
// and written back is byte for byte the same.
struct DetailRecord
{
    qint64 schemaVersion = 1;
    QUuid id = QUuid::createUuid();
    QString name;
    QStringList tags;
    std::optional<QString> company;
    std::optional<QString> detailType;
    std::optional<QString> notes;
    QString extractedText;
    double capturedAt = 0;
    std::optional<double> modifiedAt;
    std::optional<QString> sourceDocumentName;
    std::optional<QString> sourceSheetLabel;
    QList<Markup> markups;

    // A new record from markups on a sheet: captured into tool space as a stamp would be,
    // its search text worked out from them and merged with additionalText.
    static DetailRecord capturing(const QString& name, const QList<Markup>& markups, int pageRotation,
                                  const std::optional<QString>& sourceDocumentName,
                                  const std::optional<QString>& sourceSheetLabel,
                                  const std::optional<QString>& additionalText, double capturedAt,
                                  const QStringList& tags);

    // The stamp that places this detail: its id and name, its markups, no prompt.
    SavedTool asTool() const;
    PageRect bounds() const { return SavedTool::combinedBounds(markups); }
    // The scale of the sheet the detail came from: the first snip source scale stored.
    std::optional<double> capturedMMPerPoint() const;
    // The uniform scale at which the detail reads at true size on a sheet of that scale.
    std::optional<double> trueScaleFactor(std::optional<double> destinationMMPerPoint) const;

    // Seconds since 2001-01-01 00:00:00 UTC, and back.
    static double referenceSeconds(const QDateTime& date);
    static QDateTime dateFromReferenceSeconds(double seconds);

    // The detail file's bytes: one line of canonical JSON. Throws JsonError (NotEncodable).
    QByteArray encoded() const;
    // Throws JsonError; does not migrate (DetailLibrarySchema::migrate does).
    static DetailRecord decode(const QByteArray& bytes);
    QJsonObject toJson() const;
    static DetailRecord fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const DetailRecord&) const = default;
};

size_t qHash(const DetailRecord& record, size_t seed = 0) noexcept;

// The detail record's format version and its migration.
class DetailLibrarySchema
{
public:
    DetailLibrarySchema() = delete;

    static constexpr qint64 current = 1;

    // The record in format 1 with every markup migrated. Throws MarkupSchema::MigrationError
    // for a newer record (supported 1) or the first markup that cannot be migrated.
    static DetailRecord migrate(const DetailRecord& record);
};

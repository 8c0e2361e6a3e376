#pragma once

#include "DetailLibrary/DetailRecord.h"

#include <QString>
#include <QStringList>

// The four texts a detail's name, company, type and tags are edited as (the card's info
// editor and a table row), and how they go back into the record: the name trimmed and kept
// when blank, company and type trimmed and removed when blank, the tags cut at commas and
// trimmed of spaces and tabs, empty pieces dropped, in typed order (a tag typed twice stays
// twice).
struct DetailInfoDrafts
{
    QString name;
    QString company;
    QString type;
    QString tags;

    static DetailInfoDrafts of(const DetailRecord& record);
    void applyTo(DetailRecord& record) const;

    static QStringList parsedTags(const QString& text);
    // The library's tags not typed yet, in the library's order.
    static QStringList tagCandidates(const QStringList& libraryTags, const QString& text);
    // The text with the tag added after ", " (or the tag alone for a blank text).
    static QString addingTag(const QString& text, const QString& tag);

    bool operator==(const DetailInfoDrafts&) const = default;
};

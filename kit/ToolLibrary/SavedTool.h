#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"
#include "ToolPlacementMode.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One tool of the tool library: markups to place again (a stamp) or a look to draw with (a
// style), kept in tool space: centred on the origin, on page 0, with the quarter turns of the
// sheet they came from taken out.
struct SavedTool
{
    // What placing a tool gives: fresh markups for the sheet, and the new id of the one whose
    // text the user types over at once.
    struct Placement
    {
        QList<Markup> markups;
        std::optional<QUuid> promptMarkupID;

        bool operator==(const Placement&) const = default;
    };

    QUuid id = QUuid::createUuid();
    QString name;
    ToolPlacementMode mode = ToolPlacementMode::stamp;
    QList<Markup> markups;
    std::optional<QUuid> promptMarkupID;

    // Captures markups as they stand on a sheet turned pageRotation degrees: centred on the
    // origin, page 0, the box kinds' turns taken relative to the sheet. The one text, callout
    // or cloud note with text among them becomes the prompt. A fresh id.
    static SavedTool capturing(const QString& name, ToolPlacementMode mode, const QList<Markup>& markups,
                               int pageRotation);

    // Fresh markups with the tool's centre at `at` on sheet pageIndex, sizes times scale, the
    // box kinds turned with the sheet. Two or more markups share one new group; pins and
    // instance links are not carried over.
    Placement placed(const PagePoint& at, qint64 pageIndex, double scale, int pageRotation) const;

    // The union of the page-space bounds of the markups (each one's geometry bounds turned
    // by its rotation); the zero rectangle for none.
    static PageRect combinedBounds(const QList<Markup>& markups);
    PageRect bounds() const { return combinedBounds(markups); }

    // Snips, symbols, rebar and sections: boxes whose content turns by quarter turns.
    static bool isQuarterTurnKind(MarkupKind kind);
    // A text, callout or cloud note whose text is present and not empty.
    static bool isPromptCandidate(const Markup& markup);

    // The record's object form; fromJson throws JsonError and does not migrate the markups.
    QJsonObject toJson() const;
    static SavedTool fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const SavedTool&) const = default;
};

size_t qHash(const SavedTool& tool, size_t seed = 0) noexcept;

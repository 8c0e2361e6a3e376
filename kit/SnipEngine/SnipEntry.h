#pragma once

#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One remembered snip: what a capture or an imported image produces, what the snip memory
// keeps, what the canvas arms for placing and what the detail library files.
struct SnipEntry
{
    QUuid id = QUuid::createUuid();                         // 1  the menus' items carry it
    QDateTime capturedAt = QDateTime::currentDateTimeUtc(); // 2  compared with the last markup copy
    QByteArray data;                                        // 3  the one-page PDF payload
    PageRect sourceRect;                                    // 4  captured region; an image: (0, 0, size)
    int sourceRotation = 0;                                 // 5  the source page's rotation, degrees
    std::optional<qint64> sourcePageIndex;                  // 6
    // 7  the id the source drawing got when it was opened (never an object's address, which a
    //    later drawing may get), and the generation of its page structure at the capture: a
    //    placement counts as from the same drawing only when both still match.
    std::optional<QUuid> sourceCollectionID;
    std::optional<quint64> sourcePageGeneration;
    std::optional<double> sourceMMPerPoint;        // 8  the source sheet's calibration
    std::optional<QList<PagePoint>> sourcePolygon; // 9  a polygon cut's vertices
    bool isImportedImage = false;                  // 10 came from outside the drawing
    QString label;                                 // 11 menu text
    QImage preview;                                // 12 menu thumbnail; null when none
    std::optional<QString> sourceText;             // 13 the sheet's text under the region
    std::optional<QString> sourceDocumentName;     // 14 the source file's name
    std::optional<QString> sourceSheetLabel;       // 15 the source sheet's title

    bool operator==(const SnipEntry&) const = default;
};

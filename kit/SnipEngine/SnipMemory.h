#pragma once

#include "SnipEntry.h"

#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupStyle.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The snip memory: the most recent captures and imported images, newest first, at most
// capacity; for the running process only. Also the pure parts of placing an entry, and the
// label and thumbnail every entry shows in menus. Main thread only.
class SnipMemory
{
public:
    static constexpr int capacity = 8;

    const QList<SnipEntry>& entries() const { return m_entries; }
    // The newest entry; absent while the memory is empty.
    std::optional<SnipEntry> latest() const;
    // Puts the entry first and lets the oldest beyond capacity go; no de-duplication. Records
    // the system clipboard's change count as an internal copy, so that an image already on it
    // no longer counts as newer.
    void remember(const SnipEntry& entry);
    // The entry with that id; absent when it is gone.
    std::optional<SnipEntry> entry(const QUuid& id) const;
    void clear();

    // "Sheet 3 · 60 × 40 mm": the 1-based sheet number and the region's paper size in whole
    // millimetres (truncated).
    static QString label(qint64 pageIndex, const QSizeF& sizeInPoints);
    // "Image · 254 × 169 mm", the same for an image at its placed size.
    static QString imageLabel(const QSizeF& sizeInPoints);
    // A thumbnail fitting 72 × 48 points (twice as many pixels, device pixel ratio 2) of the
    // payload on white, shown at the source page's rotation, with a grey frame; null when
    // the payload cannot be read or a side would be under a point.
    static QImage preview(const QByteArray& data, int sourceRotation);

    // An imported image as an entry: the wrapped bytes at their physical size, shrunk (by the
    // smaller of 1 and 0.6 × the page's shorter side over the image's longer side) when a page
    // is given. Absent with the reason when the bytes are no image that can be kept.
    static std::optional<SnipEntry> imageEntry(const QByteArray& imageBytes, const std::optional<QRectF>& pageMediaBox,
                                               QString* error = nullptr);

    // Where a placement goes and what it knows of that drawing.
    struct PlacementTarget
    {
        QUuid drawingID;            // the id the drawing got when it was opened
        quint64 pageGeneration = 0; // its page structure's present generation
        qint64 pageIndex = 0;       // the sheet placed on
        int pageRotation = 0;       // that sheet's rotation, degrees
        MarkupStyle style;          // the snip tool's style
        // The present calibration (millimetres per point) of a sheet of the drawing.
        std::function<std::optional<double>(qint64 pageIndex)> calibration;
    };

    // Whether the entry counts as captured from the target's drawing, as it is now.
    static bool comesFrom(const SnipEntry& entry, const PlacementTarget& target);
    // The scale of a placement dragged from anchor to end: 1 for a drag of at most
    // clickTolerance (page points), else the drag over half the source rectangle's diagonal
    // (the drag itself for a diagonal of 2 or less), never below 0.05.
    static double pasteScale(const SnipEntry& entry, const PagePoint& anchor, const PagePoint& end,
                             double clickTolerance);
    // The snip markup a placement adds, centred on anchor at scale. A snip from another
    // drawing (or from this one before its sheets changed) keeps its picture and its
    // millimetres per point but loses its link to the source sheet.
    static Markup placedMarkup(const SnipEntry& entry, const PagePoint& anchor, double scale,
                               const PlacementTarget& target);
    // "Paste image" for an imported image, else "Paste snip".
    static QString placementActionName(const SnipEntry& entry);

private:
    QList<SnipEntry> m_entries;
};

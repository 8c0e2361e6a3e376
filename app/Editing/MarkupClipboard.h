#pragma once

#include "MarkupModel/Markup.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

class MarkupCollection;

// The markup clipboard: what Copy and Cut took, for Paste in any open drawing and any pane
// of this process. It holds values, so later edits of the copied markups change nothing of
// it; nothing is written to the system clipboard, so what the user copied in another
// program stays there. Also the one rule by which a markup is made an independent copy and
// resized to the scale that governs the place it lands. Main thread only.
class MarkupClipboard : public QObject
{
    Q_OBJECT

public:
    static MarkupClipboard& shared();

    const QList<Markup>& markups() const { return m_markups; }
    bool hasMarkups() const { return !m_markups.isEmpty(); }
    // When the last copy was taken, for display; absent before the first.
    const std::optional<QDateTime>& copiedAt() const { return m_copiedAt; }
    // The last copy's place among the program's internal copies (markup copies and
    // remembered snips); 0 before the first.
    quint64 copySequence() const { return m_copySequence; }
    std::optional<int> sourcePageIndex() const { return m_sourcePageIndex; }
    // How often the present content was pasted back onto its source sheet of its drawing.
    qint64 samePageNudges() const { return m_samePageNudges; }

    // Replaces the content with value copies of markups taken from a sheet of a drawing and
    // records an internal copy (an image copied elsewhere before it is no longer newer). An
    // empty list changes nothing.
    void copy(const QList<Markup>& markups, int pageIndex, const std::shared_ptr<MarkupCollection>& collection);
    // Whether the content was copied from this drawing. The drawing is held weakly: once it
    // is closed no other drawing counts as it, even one that takes its place in memory.
    bool cameFrom(const MarkupCollection& collection) const;
    // The offset of a paste onto a sheet of a drawing: 12 page points more for each paste
    // back onto the source sheet of the source drawing (counted here), else 0 (not counted).
    double pasteOffset(const MarkupCollection& collection, int pageIndex);
    // Forgets the content (tests start from an empty clipboard).
    void clear();

    // The copy a paste, duplicate or copy to a sheet adds: a new id, a new group id shared by
    // the copies of one source group within one operation (groups maps old to new), no link
    // to an instance, unpinned, on pageIndex when one is given.
    static Markup independentCopy(const Markup& markup, QHash<QUuid, QUuid>& groups, std::optional<qint64> pageIndex);
    // A scale that can govern: a finite number of millimetres per page point above 0.
    static bool isUsableScale(const std::optional<double>& mmPerPoint);

signals:
    // The content changed.
    void changed();

private:
    MarkupClipboard() = default;

    QList<Markup> m_markups;
    std::optional<QDateTime> m_copiedAt;
    quint64 m_copySequence = 0;
    std::optional<int> m_sourcePageIndex;
    std::weak_ptr<MarkupCollection> m_source;
    qint64 m_samePageNudges = 0;
};

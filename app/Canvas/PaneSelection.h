#pragma once

#include "MarkupModel/Markup.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

class MarkupCollection;

// The markups selected in a pane. A selection may reach over sheets (a select-all before a
// sheet change, a paste on another sheet), so what the pane draws and edits is read per
// sheet: the selected markups of one sheet in drawing order, kept while nothing they depend
// on has changed, since every repaint of the handles asks for them.
class PaneSelection
{
public:
    // What the drawing was when the markups of a sheet were read: the count of changes the
    // pane has seen and the generation of its sheets. A pane that does not follow its
    // drawing's changes has none, and reads afresh each time.
    struct DrawingState
    {
        quint64 changes = 0;
        int pagesGeneration = 0;
        bool operator==(const DrawingState&) const = default;
    };

    const QSet<QUuid>& ids() const { return m_ids; }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype size() const { return m_ids.size(); }
    bool contains(const QUuid& id) const { return m_ids.contains(id); }
    // The one markup selected, when exactly one is.
    std::optional<QUuid> single() const;

    // Replaces the selection; false when it was that already.
    bool set(const QSet<QUuid>& ids);

    // The selected markups that the drawing still holds.
    QSet<QUuid> existingIn(const MarkupCollection& collection) const;
    bool containsPinned(const MarkupCollection& collection) const;
    // The selected markups of a sheet, in drawing order.
    QList<Markup> onSheet(const MarkupCollection& collection, int pageIndex,
                          const std::optional<DrawingState>& state) const;

private:
    QSet<QUuid> m_ids;
    struct SheetRead
    {
        DrawingState state;
        int pageIndex = -1;
        QSet<QUuid> ids;
        QList<Markup> markups;
    };
    mutable std::optional<SheetRead> m_lastRead;
};

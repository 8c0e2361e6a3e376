#pragma once

#include "Persistence/MarkupCollection.h"

#include <QList>
#include <QObject>

#include <memory>

// The change notices of one MarkupCollection as signals, and its call for the edits the
// panes still hold, so that any number of panes can follow one drawing. A pane connects
// with itself as the receiving context: the link ends when the pane goes, and the pane can
// end it earlier by disconnecting (a pane that shows another drawing, or closes,
// unsubscribes). Panes hear of a change in the order they subscribed.
//
// A feed lives as long as something holds it; the collection's handlers hold it weakly and
// do nothing once it is gone. One feed per collection at a time: asking again while the
// first is held gives the same feed.
class CollectionChangeFeed : public QObject
{
    Q_OBJECT

public:
    static std::shared_ptr<CollectionChangeFeed> forCollection(const std::shared_ptr<MarkupCollection>& collection);

signals:
    void changed(const QList<MarkupCollection::ChangedRegion>& regions);
    void pagesChanged();
    // The drawing is about to be written or handed on, or to close: a pane still holding an
    // edit (text being typed) puts it in now, and keeps it open or ends it as asked.
    void pendingEditsWanted(MarkupCollection::OpenEdits then);

private:
    CollectionChangeFeed() = default;
};

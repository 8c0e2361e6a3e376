/*
 * Hands out one change feed per live collection through a static list of weak pairs. The feed
 * installs the collection's three handlers, which turn its calls into the feed's signals for as
 * long as something holds the feed.
 */
#include "CollectionChangeFeed.h"

#include <utility>
#include <vector>

namespace {

struct FeedEntry
{
    std::weak_ptr<MarkupCollection> collection;
    std::weak_ptr<CollectionChangeFeed> feed;
};

std::vector<FeedEntry>& feeds()
{
    static std::vector<FeedEntry> entries;
    return entries;
}

} // namespace

std::shared_ptr<CollectionChangeFeed>
CollectionChangeFeed::forCollection(const std::shared_ptr<MarkupCollection>& collection)
{
    if (!collection)
        return nullptr;
    auto& entries = feeds();
    // Pairs whose collection or feed is gone are pruned first, so a dropped feed is replaced by a
    // new one.
    std::erase_if(entries, [](const FeedEntry& entry) { return entry.collection.expired() || entry.feed.expired(); });
    for (const FeedEntry& entry : entries) {
        if (entry.collection.lock() == collection)
            return entry.feed.lock();
    }
    // The constructor is private, so the feed is made here with new rather than with make_shared.
    std::shared_ptr<CollectionChangeFeed> feed(new CollectionChangeFeed);
    const std::weak_ptr<CollectionChangeFeed> weak = feed;
    // The feed is the collection's one handler; an earlier feed's handlers, which did
    // nothing any more, are replaced.
    collection->setOnChange([weak](const QList<MarkupCollection::ChangedRegion>& regions) {
        if (const auto feed = weak.lock())
            emit feed->changed(regions);
    });
    collection->setOnPagesChange([weak] {
        if (const auto feed = weak.lock())
            emit feed->pagesChanged();
    });
    collection->setOnPendingEdits([weak](MarkupCollection::OpenEdits then) {
        if (const auto feed = weak.lock())
            emit feed->pendingEditsWanted(then);
    });
    entries.push_back({collection, feed});
    return feed;
}

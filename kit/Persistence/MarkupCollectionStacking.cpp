/*
 * Reorders the markups drawn on one page. markupAnnotationsInDrawOrder gives a page's carriers,
 * and restacking computes a new id order from the old one. plan checks that the known ids share
 * one valid page and that the order would change; canRestack and restack both go through it.
 * performSetOrder puts the carriers back on the page in the new order and registers an undo step
 * that runs it again with the two orders swapped.
 */
#include "MarkupCollection.h"

QList<MarkupCarrier*> MarkupCollection::markupAnnotationsInDrawOrder(int pageIndex) const
{
    return pageAnnotations(pageIndex).carriers;
}

QList<Markup> MarkupCollection::markupsInDrawOrder(int pageIndex) const
{
    const QList<MarkupCarrier*> carriers = markupAnnotationsInDrawOrder(pageIndex);
    QList<Markup> result;
    result.reserve(carriers.size());
    for (const MarkupCarrier* carrier : carriers)
        result.append(carrier->markup());
    return result;
}

// Ids keep their relative order within each group, and ids in moving that are absent from order
// are ignored. Example: order [a,b,c,d] with moving {b} gives [a,c,d,b] for toFront and [b,a,c,d]
// for toBack.
QList<QUuid> MarkupCollection::restacking(const QList<QUuid>& order, const QSet<QUuid>& moving, StackingChange change)
{
    QList<QUuid> selected, others;
    for (const QUuid& id : order)
        (moving.contains(id) ? selected : others).append(id);
    // When every id moves or none does, no change can alter the order.
    if (selected.isEmpty() || others.isEmpty())
        return order;

    switch (change) {
    case StackingChange::toFront:
        return others + selected;
    case StackingChange::toBack:
        return selected + others;
    // Example: [a,b,c,d] with moving {b}: at i=2 nothing swaps, at i=1 b passes c, giving
    // [a,c,b,d].
    case StackingChange::forward: {
        // From the top down, so that a run of selected ids moves up one place as a block.
        QList<QUuid> result = order;
        for (qsizetype i = result.size() - 2; i >= 0; --i) {
            if (moving.contains(result[i]) && !moving.contains(result[i + 1]))
                result.swapItemsAt(i, i + 1);
        }
        return result;
    }
    case StackingChange::backward: {
        QList<QUuid> result = order;
        // From the bottom up, so that a run of selected ids moves down one place as a block:
        // [a,b,c] with moving {b,c} gives [b,a,c], then [b,c,a].
        for (qsizetype i = 1; i < result.size(); ++i) {
            if (moving.contains(result[i]) && !moving.contains(result[i - 1]))
                result.swapItemsAt(i, i - 1);
        }
        return result;
    }
    }
    return order;
}

std::optional<MarkupCollection::StackingPlan> MarkupCollection::plan(const QSet<QUuid>& ids,
                                                                     StackingChange change) const
{
    std::optional<qint64> pageIndex;
    // Ids with no carrier are skipped. Known ids on two pages, or no known id at all, give no
    // plan.
    for (const QUuid& id : ids) {
        const auto found = m_annotationsByID.constFind(id);
        if (found == m_annotationsByID.constEnd())
            continue;
        const qint64 index = (*found)->markup().pageIndex;
        if (pageIndex && *pageIndex != index)
            return std::nullopt;
        pageIndex = index;
    }
    if (!pageIndex || *pageIndex < 0 || *pageIndex >= m_document.pageCount())
        return std::nullopt;

    StackingPlan result;
    result.pageIndex = int(*pageIndex);
    for (const MarkupCarrier* carrier : markupAnnotationsInDrawOrder(result.pageIndex))
        result.previous.append(carrier->markup().id);
    result.target = restacking(result.previous, ids, change);
    // An unchanged order gives no plan, so canRestack is false and restack does nothing.
    if (result.target == result.previous)
        return std::nullopt;
    return result;
}

bool MarkupCollection::canRestack(const QSet<QUuid>& ids, StackingChange change) const
{
    return plan(ids, change).has_value();
}

void MarkupCollection::restack(const QSet<QUuid>& ids, StackingChange change, const QString& actionName)
{
    const std::optional<StackingPlan> planned = plan(ids, change);
    if (!planned)
        return;
    setActionName(actionName);
    performSetOrder(planned->target, planned->pageIndex, planned->previous);
}

void MarkupCollection::performSetOrder(const QList<QUuid>& order, int pageIndex, const QList<QUuid>& previous)
{
    const std::optional<PdfPage> page = pageAt(pageIndex);
    if (!page)
        return;
    // Only carriers filed under the ids and lying on this page take part; a duplicate id
    // read from the file is never moved.
    QList<std::shared_ptr<MarkupCarrier>> collected;
    for (const QUuid& id : order) {
        const std::shared_ptr<MarkupCarrier> carrier = m_annotationsByID.value(id);
        if (carrier && carrier->page() == *page && !collected.contains(carrier))
            collected.append(carrier);
    }
    // Every carrier is taken off before any is put back, and they return in the order of order.
    for (const auto& carrier : std::as_const(collected))
        carrier->removeFromPage();
    for (const auto& carrier : std::as_const(collected))
        carrier->addToPage(*page);

    // Undo swaps order and previous, so undoing registers the matching redo the same way.
    registerUndo([previous, pageIndex, order](MarkupCollection& collection) {
        collection.performSetOrder(previous, pageIndex, order);
    });
    QList<PageRect> regions;
    // Bounds are read after the move.
    for (const auto& carrier : std::as_const(collected))
        regions.append(carrier->markup().renderBounds());
    notifyChanged(pageIndex, regions);
}

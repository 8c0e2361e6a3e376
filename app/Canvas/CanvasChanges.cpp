// Change propagation: binding a pane to its views and to its drawing's change notices, and
// what each pane does after a change.
#include "CanvasController.h"

#include "CanvasMarkupLayer.h"
#include "CanvasSheetClient.h"
#include "CollectionChangeFeed.h"
#include "MarkupOverlayView.h"
#include "PaneTextEdit.h"
#include "SheetView/DrawingView.h"

#include "Measurement/MeasurementLegend.h"
#include "Pdf/PdfError.h"
#include "Persistence/UndoManager.h"
#include "ToolLibrary/SavedTool.h"

#include <QMap>

#include <utility>

namespace {

PdfPage sheetAt(const PdfDocument& document, int pageIndex)
{
    try {
        if (!document.isNull() && pageIndex >= 0 && pageIndex < document.pageCount())
            return document.page(pageIndex);
    } catch (const PdfError&) {
    }
    return PdfPage();
}

} // namespace

void CanvasController::attach(DrawingView* pdfView, MarkupOverlayView* overlay)
{
    m_pdfView = pdfView;
    m_overlay = overlay;
    if (pdfView) {
        pdfView->setClient(CanvasSheetClient::of(this));
        connect(pdfView, &DrawingView::currentPageChanged, this, [this, pdfView](int pageIndex) {
            if (m_pdfView == pdfView)
                rememberCurrentPage(pageIndex);
        });
        rememberCurrentPage(pdfView->currentPageIndex());
    }
    if (overlay)
        overlay->setCanvas(this);
    // The overlay draws the markups and other programs' annotations itself.
    m_collection->setHidesAnnotations(true);
    if (m_hasWiredCollection)
        return;
    m_hasWiredCollection = true;
    // Changes made while no feed was followed are not known: what was read is read again.
    m_sheetTextHighlights.clear();
    m_changeFeed = CollectionChangeFeed::forCollection(m_collection);
    // Connected with this controller as context: the link ends when the controller goes.
    m_feedConnections.append(
        connect(m_changeFeed.get(), &CollectionChangeFeed::changed, this, &CanvasController::invalidate));
    m_feedConnections.append(
        connect(m_changeFeed.get(), &CollectionChangeFeed::pagesChanged, this, &CanvasController::pagesDidChange));
    // Text still being typed here is written with the drawing, wherever the writing starts;
    // the user types on unless the drawing closes.
    m_feedConnections.append(connect(m_changeFeed.get(), &CollectionChangeFeed::pendingEditsWanted, this,
                                     [this](MarkupCollection::OpenEdits then) {
                                         if (!m_textSession)
                                             return;
                                         if (then == MarkupCollection::OpenEdits::end)
                                             m_textSession->commit();
                                         else
                                             m_textSession->store();
                                     }));
    if (UndoManager* undo = m_collection->undoManager()) {
        // An undo or redo of many changes is followed up once, inside its step.
        m_feedConnections.append(
            connect(undo, &UndoManager::replayStarting, this, &CanvasController::beginChangeBatch));
        m_feedConnections.append(connect(undo, &UndoManager::replayFinishing, this, &CanvasController::endChangeBatch));
        // The synchronisation of instance copies runs as the user's step closes, so that
        // what it writes is undone and redone with the edit that caused it; an undo or redo
        // brings every copy back at once and only refreshes what the copies were.
        m_feedConnections.append(connect(undo, &UndoManager::stepClosing, this, &CanvasController::fireInstanceSync));
        m_feedConnections.append(
            connect(undo, &UndoManager::stepReplayed, this, [this] { syncInstances(InstanceSyncMode::recordOnly); }));
    }
    syncInstances();
}

void CanvasController::unsubscribeFromCollection()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_feedConnections))
        disconnect(connection);
    m_feedConnections.clear();
    m_changeFeed.reset();
    // Attaching again (a pane shown again) subscribes afresh.
    m_hasWiredCollection = false;
}

void CanvasController::invalidate(const QList<MarkupCollection::ChangedRegion>& regions)
{
    ++m_collectionChanges;
    emit willChange();
    scheduleInstanceSync();
    QSet<int> pages;
    for (const MarkupCollection::ChangedRegion& region : regions) {
        pages.insert(region.pageIndex);
        markupLayer().invalidate(region.pageIndex, region.bounds.qRectF());
        m_sheetTextHighlights.remove(region.pageIndex);
    }
    if (m_changeBatchDepth > 0) {
        m_changeBatchPages.unite(pages);
    } else {
        syncLegends(pages);
        syncGroupFrames(pages);
    }
    // An undo or another edit may have made the picked table smaller than its pick.
    keepTableSelectionInGrid();
    if (m_pdfView) {
        for (const QRectF& rect : sheetRectsToRedisplay(regions))
            m_pdfView->viewport()->update(rect.toAlignedRect());
    }
    if (m_changeBatchDepth == 0)
        refreshChrome();
}

void CanvasController::beginChangeBatch()
{
    ++m_changeBatchDepth;
}

void CanvasController::inChangeBatch(const std::function<void()>& work)
{
    beginChangeBatch();
    try {
        work();
    } catch (...) {
        endChangeBatch();
        throw;
    }
    endChangeBatch();
}

void CanvasController::endChangeBatch()
{
    if (m_changeBatchDepth == 0 || --m_changeBatchDepth > 0)
        return;
    const QSet<int> pages = std::exchange(m_changeBatchPages, QSet<int>());
    if (pages.isEmpty())
        return;
    syncLegends(pages);
    syncGroupFrames(pages);
    refreshChrome();
}

QList<QRectF> CanvasController::sheetRectsToRedisplay(const QList<MarkupCollection::ChangedRegion>& regions) const
{
    QList<QRectF> rects;
    if (!m_pdfView || m_pdfView->document().isNull())
        return rects;
    const QList<int> visible = m_pdfView->visiblePages();
    for (const MarkupCollection::ChangedRegion& region : regions) {
        if (region.pageIndex < 0 || region.pageIndex >= m_pdfView->pageCount())
            continue;
        const bool onScreen =
            visible.isEmpty() ? region.pageIndex == m_pdfView->currentPageIndex() : visible.contains(region.pageIndex);
        if (!onScreen)
            continue;
        const QRectF view = m_pdfView->pageToView(region.pageIndex).mapRect(region.bounds.qRectF());
        rects.append(view.adjusted(-6, -6, 6, 6));
    }
    return rects;
}

void CanvasController::rememberCurrentPage(int pageIndex)
{
    if (!m_pdfView || pageIndex < 0 || pageIndex >= m_pdfView->pageCount())
        return;
    m_lastKnownPageIndex = pageIndex;
    m_lastKnownPage = sheetAt(m_pdfView->document(), pageIndex);
}

void CanvasController::scheduleInstanceSync()
{
    // What an undo or redo changes is already in step across the copies: the copies are
    // recorded once it has run (stepReplayed), nothing is written.
    if (isReplayingUndo())
        return;
    if (m_instanceSyncPending)
        return;
    m_instanceSyncPending = true;
    // With an undo manager the synchronisation runs as the step closes (stepClosing). The
    // call in the next turn is for changes that make no step (staged ones, or a drawing
    // without undo): one synchronisation however many changes arrive before it; posted
    // events are also delivered while a drag or a menu runs its own loop. With this
    // controller as context, nothing runs once it is gone.
    QMetaObject::invokeMethod(this, &CanvasController::fireInstanceSync, Qt::QueuedConnection);
}

bool CanvasController::isReplayingUndo() const
{
    const UndoManager* undo = m_collection->undoManager();
    return undo && (undo->isUndoing() || undo->isRedoing());
}

QString CanvasController::followUpActionName(const QString& fallback) const
{
    const UndoManager* undo = m_collection->undoManager();
    const QString pending = undo ? undo->pendingActionName() : QString();
    return pending.isEmpty() ? fallback : pending;
}

void CanvasController::fireInstanceSync()
{
    if (!m_instanceSyncPending)
        return;
    m_instanceSyncPending = false;
    syncInstances();
}

namespace {

// A value read off a sheet of the view; fallback without a view or sheet, or when the sheet
// cannot be read.
template <typename T, typename Read> T sheetValue(const DrawingView* view, int pageIndex, T fallback, Read read)
{
    if (!view || pageIndex < 0 || pageIndex >= view->pageCount())
        return fallback;
    try {
        return read(view->document().page(pageIndex));
    } catch (...) {
        return fallback;
    }
}

} // namespace

int CanvasController::pageRotation(int pageIndex) const
{
    return sheetValue(m_pdfView.data(), pageIndex, 0, [](const PdfPage& page) { return page.rotation(); });
}

double CanvasController::pageUserUnit(int pageIndex) const
{
    return sheetValue(m_pdfView.data(), pageIndex, 1.0, [](const PdfPage& page) { return page.userUnit(); });
}

void CanvasController::syncLegends(const QSet<int>& pages)
{
    if (m_syncingLegends)
        return;
    // Most sheets hold no legend: those are passed over without reading their markups.
    QSet<int> withLegend;
    m_collection->forEachMarkup([&](const Markup& markup) {
        if (markup.measurement && markup.measurement->type == MeasurementType::legend &&
            pages.contains(int(markup.pageIndex)))
            withLegend.insert(int(markup.pageIndex));
    });
    if (withLegend.isEmpty())
        return;
    m_syncingLegends = true;
    for (const int page : std::as_const(withLegend)) {
        const QList<Markup> markups = m_collection->markups(page);
        const QString legend = MeasurementLegend::text(markups);
        for (const Markup& markup : markups) {
            if (!markup.measurement || markup.measurement->type != MeasurementType::legend)
                continue;
            if (markup.text == legend)
                continue;
            Markup updated = markup;
            updated.text = legend;
            updated = updated.fittingBoxToText(pageRotation(page));
            m_collection->stage(updated);
        }
    }
    m_syncingLegends = false;
}

void CanvasController::syncGroupFrames(const QSet<int>& pages)
{
    if (m_syncingGroupFrames)
        return;
    m_syncingGroupFrames = true;
    const bool replaying = isReplayingUndo();
    // Frames follow the change that moved their group, inside its step and under its name.
    const QString removeName = followUpActionName(QStringLiteral("Remove group frame"));
    // Only grouped markups and frames matter: one pass picks them out of every page asked.
    QHash<int, QList<Markup>> grouped;
    m_collection->forEachMarkup([&](const Markup& markup) {
        if ((markup.groupID || markup.kind == MarkupKind::groupFrame) && pages.contains(int(markup.pageIndex)))
            grouped[int(markup.pageIndex)].append(markup);
    });
    for (auto entry = grouped.cbegin(); entry != grouped.cend(); ++entry) {
        const int page = entry.key();
        const QList<Markup>& markups = entry.value();
        QList<QUuid> groupOrder;
        QHash<QUuid, QList<Markup>> groups;
        for (const Markup& markup : markups) {
            if (markup.kind == MarkupKind::groupFrame && !markup.groupID) {
                if (!replaying)
                    m_collection->remove(markup.id, removeName);
                continue;
            }
            if (!markup.groupID)
                continue;
            if (!groups.contains(*markup.groupID))
                groupOrder.append(*markup.groupID);
            groups[*markup.groupID].append(markup);
        }
        for (const QUuid& group : std::as_const(groupOrder)) {
            QList<Markup> frames;
            QList<Markup> content;
            for (const Markup& markup : std::as_const(groups[group]))
                (markup.kind == MarkupKind::groupFrame ? frames : content).append(markup);
            const bool anyFramed = std::any_of(content.cbegin(), content.cend(),
                                               [](const Markup& m) { return m.groupFramed.value_or(false); });
            const bool anyInstanced =
                std::any_of(content.cbegin(), content.cend(), [](const Markup& m) { return m.instanceID.has_value(); });
            if (content.isEmpty() || !anyFramed || anyInstanced) {
                if (!replaying) {
                    for (const Markup& frame : std::as_const(frames))
                        m_collection->remove(frame.id, removeName);
                }
                continue;
            }
            if (!replaying) {
                for (qsizetype i = 1; i < frames.size(); ++i)
                    m_collection->remove(frames[i].id, removeName);
            }
            const PageRect bounds = SavedTool::combinedBounds(content);
            const QList<PagePoint> corners{{bounds.x - 10, bounds.y - 10},
                                           {bounds.x + bounds.width + 10, bounds.y + bounds.height + 10}};
            const Markup& first = content.first();
            if (!frames.isEmpty()) {
                Markup frame = frames.first();
                frame.points = corners;
                frame.groupName = first.groupName;
                frame.groupMMPerPoint = first.groupMMPerPoint;
                frame.groupFramed = first.groupFramed;
                frame.rotation.reset();
                if (frame != frames.first())
                    m_collection->stage(frame);
            } else if (!replaying) {
                Markup frame;
                frame.kind = MarkupKind::groupFrame;
                frame.groupID = group;
                frame.groupName = first.groupName;
                frame.groupMMPerPoint = first.groupMMPerPoint;
                frame.groupFramed = true;
                frame.pageIndex = page;
                frame.points = corners;
                frame.fontSize = 9;
                frame.style = MarkupStyle();
                frame.style.color = MarkupColor{0.25, 0.27, 0.3, 1};
                frame.style.lineWidth = 0.75;
                frame.style.opacity = 1;
                frame.style.fill = MarkupColor{1, 1, 1, 0.9};
                const QString frameName = followUpActionName(QStringLiteral("Frame group"));
                m_collection->add(frame, frameName);
                m_collection->restack({frame.id}, MarkupCollection::StackingChange::toBack, frameName);
            }
        }
    }
    m_syncingGroupFrames = false;
}

void CanvasController::pagesDidChange()
{
    if (const QSet<QUuid> kept = m_selection.existingIn(*m_collection); kept != m_selection.ids())
        select(kept);
    // Also an undo or redo of a sheet command: it moves sheets under an open search or
    // comparison just as the command did. A new sheet name or watermark moves none.
    if (m_collection->pageStructureGeneration() != m_sessionsPageStructure)
        endPageBoundSessions();
    QSet<int> allPages;
    if (m_pdfView) {
        // The view keeps an index, which may now name another sheet: it follows the sheet
        // it showed, or, when that sheet is gone, goes to the nearest index still there.
        const PdfPage shown = m_lastKnownPage;
        m_pdfView->reloadPages();
        const int count = m_pdfView->pageCount();
        if (count > 0) {
            int found = -1;
            if (!shown.isNull()) {
                for (int i = 0; i < count && found < 0; ++i) {
                    if (sheetAt(m_pdfView->document(), i) == shown)
                        found = i;
                }
            }
            const int current = m_pdfView->currentPageIndex();
            int wanted = current;
            if (found >= 0)
                wanted = found;
            else if (!shown.isNull() || current < 0 || current >= count)
                wanted = std::min(count - 1, m_lastKnownPageIndex);
            if (wanted != current)
                // The sheet moved or went: there is no view to keep in the history.
                m_pdfView->goToPage(wanted);
            rememberCurrentPage(m_pdfView->currentPageIndex());
        }
        for (int i = 0; i < count; ++i)
            allPages.insert(i);
    }
    emit willChange();
    ++m_pagesGeneration;
    // Sheets may have moved, turned or gone: the layer keeps nothing of before, nor do the
    // snip pictures drawn against them.
    markupLayer().clear();
    m_layerSnipPictures.clear();
    m_sheetTextHighlights.clear();
    syncLegends(allPages);
    syncGroupFrames(allPages);
    refreshChrome();
}

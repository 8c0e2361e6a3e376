/*
 * Builds the context-menu entries for a markup row of the markups list, and the per-sheet submenus
 * those entries use. items() first settles what the entries act on: the selection when the clicked
 * markup is in it, else the clicked markup's group pick. It then checks those markups for a pinned
 * one. Every edit action goes through one wrapper that checks the canvas still exists and, for an
 * unselected click, selects the pick before calling the canvas edit. Sheet lists and arrange
 * choices are worked out while building, so the menu shows the state at that moment.
 */
#include "MarkupRowMenu.h"

#include "Canvas/CanvasController.h"
#include "Navigation/SheetIndexer.h"
#include "Persistence/MarkupCollection.h"

#include <QObject>
#include <QPointer>

namespace {

// One Arrange choice: a title kept untranslated until the menu is built, and the stacking change
// it asks the collection for.
struct Stacking
{
    const char* title;
    MarkupCollection::StackingChange change;
};

// The Arrange submenu's order, front-most change first; a change the collection says cannot
// restack is skipped rather than greyed.
constexpr Stacking kStackings[] = {
    {QT_TRANSLATE_NOOP("MarkupRowMenu", "Bring to front"), MarkupCollection::StackingChange::toFront},
    {QT_TRANSLATE_NOOP("MarkupRowMenu", "Bring forward"), MarkupCollection::StackingChange::forward},
    {QT_TRANSLATE_NOOP("MarkupRowMenu", "Send backward"), MarkupCollection::StackingChange::backward},
    {QT_TRANSLATE_NOOP("MarkupRowMenu", "Send to back"), MarkupCollection::StackingChange::toBack},
};

// Lets the stacking titles, stored untranslated in kStackings, be translated when the menu is
// built.
QString tr(const char* text)
{
    return QObject::tr(text);
}

// Entries that only hold a submenu (Move, Copy, Arrange) are given an empty function here.
PullDownMenu::Item entry(const QString& title, const QString& symbol, std::function<void()> action)
{
    PullDownMenu::Item item;
    item.title = title;
    item.symbolName = symbol;
    item.action = std::move(action);
    return item;
}

} // namespace

// The page count is read once, so a sheet added after the menu is built has no entry.
QList<PullDownMenu::Item> MarkupRowMenu::sheetItems(CanvasController& canvas, const std::function<void(int)>& handler)
{
    QList<PullDownMenu::Item> items;
    const PdfDocument document = canvas.collection().document();
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        PullDownMenu::Item item;
        item.title = SheetIndexer::cheapSheetTitle(document, page);
        // The page is captured by value, so each item hands its own index.
        item.action = [handler, page] { handler(page); };
        items.append(item);
    }
    return items;
}

QList<PullDownMenu::Item> MarkupRowMenu::items(CanvasController& canvas, const Markup& clicked, const Hooks& hooks)
{
    const bool clickedSelected = canvas.selectedIDs().contains(clicked.id);
    const QList<Markup> targets = clickedSelected ? canvas.selectedMarkups() : QList<Markup>{clicked};
    // Counted over targets: with three selected markups and the clicked one among them the entries
    // read "3 markups"; a click on an unselected markup reads "markup".
    const QString noun = targets.size() < 2 ? tr("markup") : tr("%1 markups").arg(targets.size());
    // What the edits act on: the selection, or the clicked markup as a click picks it.
    const QSet<QUuid> pick = canvas.groupSelection(clicked);
    QList<Markup> actedOn = targets;
    // For an unselected click the acted-on set comes from the group pick, looked up in the
    // collection; ids not found there are skipped, and an empty result falls back to the clicked
    // markup so the pinned check still has something to judge.
    if (!clickedSelected) {
        actedOn.clear();
        for (const QUuid& id : pick)
            if (const std::optional<Markup> markup = canvas.collection().markup(id))
                actedOn.append(*markup);
        if (actedOn.isEmpty())
            actedOn = {clicked};
    }
    // One pinned markup among those acted on is enough to leave out Move, Arrange and Delete.
    bool nonePinned = true;
    QSet<QUuid> actedIDs;
    for (const Markup& markup : std::as_const(actedOn)) {
        nonePinned = nonePinned && !markup.pinned.value_or(false);
        actedIDs.insert(markup.id);
    }

    // The menu can outlive the canvas; the guard makes a late choice do nothing instead of
    // touching it.
    QPointer<CanvasController> guard(&canvas);
    // Every edit first puts what it acts on in the selection.
    const auto prepared = [guard, clickedSelected, pick](std::function<void(CanvasController&)> edit) {
        return [guard, clickedSelected, pick, edit] {
            if (!guard)
                return;
            if (!clickedSelected)
                guard->select(pick);
            edit(*guard);
        };
    };

    QList<PullDownMenu::Item> items;
    const Markup shown = clicked;
    // The clicked markup is copied into the action, so going to it uses its value as it was when
    // the menu was built.
    items.append(entry(tr("Go to markup"), QStringLiteral("scope"), [goTo = hooks.goTo, shown] {
        if (goTo)
            goTo(shown);
    }));
    // Renaming is judged on the clicked markup alone, not on the acted-on set.
    if (!clicked.pinned.value_or(false)) {
        items.append(entry(tr("Rename…"), QStringLiteral("pencil"), [rename = hooks.rename, id = clicked.id] {
            if (rename)
                rename(id);
        }));
    }
    items.append(PullDownMenu::Item::separator());
    items.append(entry(tr("Duplicate ") + noun, QStringLiteral("plus.square.on.square"),
                       prepared([](CanvasController& pane) { pane.duplicateSelection(); })));
    if (nonePinned) {
        PullDownMenu::Item move = entry(tr("Move %1 to sheet").arg(noun), QStringLiteral("arrow.right.square"), {});
        // Choosing a sheet runs the wrapped edit at once: the pick is selected first when needed,
        // then the selection moves to that page index.
        move.submenu = sheetItems(canvas, [prepared](int page) {
            prepared([page](CanvasController& pane) { pane.moveSelectionToSheet(page); })();
        });
        items.append(move);
    }
    PullDownMenu::Item copy = entry(tr("Copy %1 to sheet").arg(noun), QStringLiteral("doc.on.doc"), {});
    copy.submenu = sheetItems(canvas, [prepared](int page) {
        prepared([page](CanvasController& pane) { pane.copySelectionToSheet(page); })();
    });
    items.append(copy);

    // Arrange: only on the sheet shown, and only the changes that would change the order.
    QList<PullDownMenu::Item> stackings;
    const std::optional<int> current = canvas.currentPageIndex();
    // Every acted-on markup must sit on the current page; with no current page, or with a pinned
    // markup, no Arrange entries are made.
    bool onCurrentSheet = nonePinned && current.has_value();
    for (const Markup& markup : std::as_const(actedOn))
        onCurrentSheet = onCurrentSheet && markup.pageIndex == *current;
    if (onCurrentSheet) {
        for (const Stacking& stacking : kStackings) {
            if (!canvas.collection().canRestack(actedIDs, stacking.change))
                continue;
            PullDownMenu::Item item;
            item.title = tr(stacking.title);
            const MarkupCollection::StackingChange change = stacking.change;
            item.action = prepared([change](CanvasController& pane) { pane.restackSelection(change); });
            stackings.append(item);
        }
    }
    // An empty list, as for a single markup that no change would reorder, leaves out both the
    // separator and the Arrange entry.
    if (!stackings.isEmpty()) {
        items.append(PullDownMenu::Item::separator());
        PullDownMenu::Item arrange = entry(tr("Arrange"), QStringLiteral("square.3.layers.3d"), {});
        arrange.submenu = stackings;
        items.append(arrange);
    }
    if (nonePinned) {
        items.append(PullDownMenu::Item::separator());
        items.append(entry(tr("Delete ") + noun, QStringLiteral("trash"),
                           prepared([](CanvasController& pane) { pane.deleteSelection(); })));
    }
    return items;
}

/*
 * Builds the markups list: a model that sorts and filters the drawing's markups, a delegate that
 * draws them, and a view that shows them as rows or cards, with clicks turned into canvas calls.
 * Change reports from the drawing set pending flags and start a zero-interval single-shot timer,
 * so refreshNow reloads or refreshes the model once per turn of the event loop. The sort and grid
 * choices are only written to AppSettings, and applySettings runs when those keys change.
 * setCanvas keeps its feed and canvas connections in m_connections, dropping them before each swap
 * and in the destructor.
 */
#include "MarkupsListPanel.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CollectionChangeFeed.h"
#include "Foundation/AppSettings.h"
#include "MarkupActionsCluster.h"
#include "MarkupModel/StoredEnum.h"
#include "MarkupRowMenu.h"
#include "MarkupThumbnailCache.h"
#include "MarkupsListDelegate.h"
#include "MarkupsListModel.h"
#include "MarkupsListView.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/CellContextMenu.h"
#include "Widgets/FilterField.h"
#include "Widgets/PanelViewToggle.h"
#include "Widgets/PersistentScroller.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Reads the stored sort by name; a missing or unknown name falls back to sheet order.
MarkupListSort storedSort()
{
    return enumFromStoredName<MarkupListSort>(AppSettings::instance().value(MarkupsListPanel::sortKey).toString())
        .value_or(MarkupListSort::sheet);
}

} // namespace

MarkupsListPanel::MarkupsListPanel(QWidget* parent)
    : QWidget(parent), m_model(new MarkupsListModel(this)), m_delegate(new MarkupsListDelegate(m_model, this)),
      m_refresh(new QTimer(this))
{
    UtilityWindowStyle::applyDark(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);

    // The action bar: the markup actions, then the number selected when several are.
    m_actionBar = new QHBoxLayout;
    m_actionBar->setContentsMargins(2, 0, 2, 4);
    m_actionBar->setSpacing(1);
    m_actions = new MarkupActionsCluster(false, this);
    m_actionBar->addWidget(m_actions);
    m_actionBar->addStretch(1);
    m_selectedCount = new QLabel(this);
    m_selectedCount->setFont(UtilityWindowStyle::monospaceFont(10));
    m_selectedCount->setStyleSheet(QStringLiteral("color: %1;").arg(UtilityWindowStyle::grey(0.7).name()));
    m_selectedCount->hide();
    m_actionBar->addWidget(m_selectedCount);
    layout->addLayout(m_actionBar);

    m_filter = new FilterField(tr("Filter markups"), QMargins(6, 4, 6, 4), this);
    m_filter->lineEdit()->setAccessibleName(tr("Filter markups"));
    layout->addWidget(m_filter);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 4, 2, 4);
    header->setSpacing(4);
    m_sort = new BarPopUp(tr("Sort the list"), this);
    m_sort->setAccessibleName(tr("Sort the list"));
    header->addWidget(m_sort);
    m_toggle = new PanelViewToggle(this);
    header->addWidget(m_toggle);
    header->addStretch(1);
    m_count = new QLabel(this);
    m_count->setFont(UtilityWindowStyle::monospaceFont(10));
    m_count->setStyleSheet(QStringLiteral("color: %1;").arg(UtilityWindowStyle::secondaryText().name()));
    header->addWidget(m_count);
    layout->addLayout(header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.3));
    divider->setPalette(palette);
    layout->addWidget(divider);

    m_empty = new QLabel(this);
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 12, 0, 0);
    m_empty->setFont(UtilityWindowStyle::font(11));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(UtilityWindowStyle::secondaryText().name()));
    layout->addWidget(m_empty);

    m_view = new MarkupsListView(this);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_model);
    m_view->setAccessibleName(tr("Markups"));
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new PersistentScroller(m_view->viewport());
    QPalette listPalette = m_view->palette();
    listPalette.setColor(QPalette::Base, UtilityWindowStyle::grey(0.18));
    m_view->setPalette(listPalette);
    layout->addWidget(m_view, 1);

    // The delegate calls these at paint time, so a new selection needs only a repaint; with no
    // canvas nothing is selected and every page has rotation 0.
    m_delegate->isSelected = [this](const QUuid& id) { return m_canvas && m_canvas->selectedIDs().contains(id); };
    m_delegate->pageRotation = [this](int pageIndex) { return m_canvas ? m_canvas->pageRotation(pageIndex) : 0; };
    // The canvas stores typed labels; with no canvas an edit is dropped.
    m_model->onLabelEdited = [this](const QUuid& id, const QString& label) {
        if (m_canvas)
            m_canvas->setLabel(label, id);
    };

    m_contextMenu = new CellContextMenu(m_view);
    // Items are built each time the menu opens, from the row under the pointer; a header row, or
    // no canvas, gives an empty menu.
    m_contextMenu->setItemsProvider([this](const QModelIndex& cell) {
        const std::optional<QUuid> id = m_model->markupID(cell);
        const std::shared_ptr<const Markup> markup = id ? m_model->markup(*id) : nullptr;
        if (!m_canvas || !markup)
            return QList<PullDownMenu::Item>();
        MarkupRowMenu::Hooks hooks;
        // The hooks can run after the panel is gone, so they hold a QPointer and do nothing once
        // it is null.
        QPointer<MarkupsListPanel> self(this);
        hooks.goTo = [self](const Markup& target) {
            if (self)
                self->goTo(target.id);
        };
        hooks.rename = [self](const QUuid& target) {
            if (self)
                self->startNaming(target);
        };
        return MarkupRowMenu::items(*m_canvas, *markup, hooks);
    });
    // Clicks with modifiers go to handleRowClick for range and toggle selection.
    m_contextMenu->setOnModifiedClick([this](const QModelIndex& cell, Qt::KeyboardModifiers modifiers) {
        if (const std::optional<QUuid> id = m_model->markupID(cell))
            handleRowClick(*id, modifiers);
    });
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (const std::optional<QUuid> id = m_model->markupID(index))
            goTo(*id);
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const std::optional<QUuid> id = m_model->markupID(index))
            startNaming(*id);
    });
    // The count label depends on the query, so the counts are shown again right after the model
    // filters.
    connect(m_filter, &FilterField::textChanged, this, [this](const QString& text) {
        m_model->setQuery(text);
        showCounts();
    });
    // Only the setting is written; the AppSettings::changed handler below applies it to the view.
    connect(m_toggle, &PanelViewToggle::chosen, this,
            [](bool grid) { AppSettings::instance().setValue(gridKey, grid); });
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == sortKey || key == gridKey)
            applySettings();
    });
    // Thumbnails arrive later, and only the card view draws them, so the row view skips the
    // repaint.
    connect(&MarkupThumbnailCache::shared(), &MarkupThumbnailCache::imageReady, this, [this] {
        if (m_view->showsCards())
            m_view->viewport()->update();
    });

    // A single-shot timer with interval 0 gathers every change of one event-loop turn into one
    // refresh; start() on a running timer only starts it again.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &MarkupsListPanel::refreshNow);
    applySettings();
    showCounts();
}

MarkupsListPanel::~MarkupsListPanel()
{
    // Each lambda captures this, so the connections are cut before the panel's members go away.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
}

void MarkupsListPanel::setCanvas(CanvasController* canvas)
{
    // Returns early for the same canvas, except when both are null while the model still lists a
    // drawing (the QPointer goes null when the canvas dies), so that drawing is cleared.
    if (canvas == m_canvas && (canvas || !m_model->collection()))
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_canvas = canvas;
    m_actions->setCanvas(canvas);
    // The anchor belongs to the old drawing's list.
    m_anchorID.reset();
    if (!canvas) {
        m_feed.reset();
        m_model->setCollection(nullptr);
        showCounts();
        return;
    }
    m_feed = CollectionChangeFeed::forCollection(canvas->sharedCollection());
    // Content changes refresh only the markups that changed; pagesChanged asks for a full reload,
    // since sheet titles and indices may have changed.
    m_connections.append(connect(m_feed.get(), &CollectionChangeFeed::changed, this, [this] { scheduleRefresh(); }));
    m_connections.append(
        connect(m_feed.get(), &CollectionChangeFeed::pagesChanged, this, [this] { scheduleRefresh(true); }));
    // A change of the selection is painted, never rebuilt.
    m_connections.append(connect(canvas, &CanvasController::willChange, this, [this] { m_refresh->start(); }));
    m_connections.append(connect(canvas, &QObject::destroyed, this, [this] { setCanvas(nullptr); }));
    m_model->setCollection(canvas->sharedCollection());
    showCounts();
}

void MarkupsListPanel::scheduleRefresh(bool reload)
{
    // A pending reload stays pending when a plain change follows, because a reload covers a
    // refresh.
    m_reloadPending = m_reloadPending || reload;
    m_modelPending = true;
    m_refresh->start();
}

void MarkupsListPanel::refreshNow()
{
    // Stopping the timer lets callers run this directly without a second pass when the timer would
    // have fired.
    m_refresh->stop();
    if (m_reloadPending)
        m_model->reload();
    else if (m_modelPending)
        m_model->refresh();
    // Both flags are cleared only after the model has done its work.
    m_reloadPending = false;
    m_modelPending = false;
    showCounts();
    m_view->viewport()->update();
}

void MarkupsListPanel::applySettings()
{
    const MarkupListSort sort = storedSort();
    m_model->setSort(sort);
    QList<BarPopUp::Item> items;
    // Each choice writes the stored name; the check mark follows the current sort, and the menu is
    // rebuilt when the setting comes back through changed.
    for (const MarkupListSort order : allCases<MarkupListSort>())
        items.append(BarPopUp::Item::choice(displayName(order), order == sort,
                                            [order] { AppSettings::instance().setValue(sortKey, storedName(order)); }));
    m_sort->setItems(items);
    const bool grid = AppSettings::instance().value(gridKey).toBool();
    m_toggle->setGrid(grid);
    // The view is switched only when the mode differs.
    if (grid != m_view->showsCards())
        m_view->setShowsCards(grid);
    showCounts();
}

void MarkupsListPanel::showCounts()
{
    m_count->setText(m_model->countText());
    const bool nothing = m_model->listedIDs().isEmpty();
    // Whether the drawing has no markups or the filter hid them all picks the text: total 0 gives
    // "No markups yet"; 41 in total with none listed gives "Nothing matches".
    m_empty->setText(m_model->totalCount() == 0 ? tr("No markups yet") : tr("Nothing matches"));
    m_empty->setVisible(nothing);
    m_view->setVisible(!nothing);
    const int selected = m_canvas ? int(m_canvas->selectedMarkups().size()) : 0;
    // The number shows only from two selected markups; one selected shows nothing.
    m_selectedCount->setVisible(selected >= 2);
    m_selectedCount->setText(QString::number(selected));
    m_selectedCount->setToolTip(tr("%1 markups selected").arg(selected));
    m_selectedCount->setAccessibleName(tr("%1 markups selected").arg(selected));
}

void MarkupsListPanel::goTo(const QUuid& id)
{
    const std::shared_ptr<const Markup> markup = m_model->markup(id);
    if (!m_canvas || !markup)
        return;
    m_canvas->reveal(*markup);
    // The revealed markup becomes the anchor for a later Shift-click.
    m_anchorID = id;
}

void MarkupsListPanel::startNaming(const QUuid& id)
{
    const std::shared_ptr<const Markup> markup = m_model->markup(id);
    // Pinned markups are not named; indexOf gives an invalid index when the filter hides the
    // markup, which stops the edit too.
    if (!markup || markup->pinned.value_or(false))
        return;
    const QModelIndex index = m_model->indexOf(id);
    if (!index.isValid())
        return;
    m_view->scrollTo(index);
    m_view->edit(index);
}

void MarkupsListPanel::startAfresh()
{
    m_filter->setText(QString());
    m_anchorID.reset();
}

void MarkupsListPanel::handleRowClick(const QUuid& id, Qt::KeyboardModifiers modifiers)
{
    const std::shared_ptr<const Markup> markup = m_model->markup(id);
    if (!m_canvas || !markup)
        return;
    if (modifiers & Qt::ControlModifier) {
        // Ctrl toggles the markup's whole group and moves the anchor; Shift leaves the anchor
        // where it is.
        m_canvas->toggleSelection(m_canvas->groupSelection(*markup));
        m_anchorID = id;
        return;
    }
    // A click with neither modifier does nothing here.
    if (!(modifiers & Qt::ShiftModifier))
        return;
    const QList<QUuid>& rows = m_model->listedIDs();
    // With no anchor the first listed markup serves: rows A, B, C, D with no anchor and a
    // Shift-click on C select A through C.
    const std::optional<QUuid> anchor = m_anchorID       ? m_anchorID
                                        : rows.isEmpty() ? std::nullopt
                                                         : std::optional(rows.first());
    if (!anchor)
        return;
    const qsizetype from = rows.indexOf(*anchor);
    const qsizetype to = rows.indexOf(id);
    // An anchor that the filter hides or that was deleted cancels the range.
    if (from < 0 || to < 0)
        return;
    QSet<QUuid> ids;
    // The range is inclusive in either direction: anchor at index 3 and a click at index 1 cover
    // indices 1 to 3; each markup brings its group, and the union replaces the selection.
    for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
        if (const std::shared_ptr<const Markup> listed = m_model->markup(rows[i]))
            ids.unite(m_canvas->groupSelection(*listed));
    m_canvas->select(ids);
}

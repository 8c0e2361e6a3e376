/*
 * Builds the sheet column and routes its clicks, drags, renames and bar commands to a
 * SheetSidebarModel, a CanvasController and a jump callback set from outside. A SheetListModel
 * sits between the source model and the SheetListView and filters by the search text.
 * SheetCellDelegate asks the source model for thumbnails and reports typed names. Selection, its
 * anchor and sheet labels live in the source model, while edits go through the canvas's
 * collection. m_renaming holds the page object under rename, so a typed name still reaches its
 * sheet after the list reshuffles. refreshBar rebuilds every bar button from SheetCommands after
 * each selection, clipboard or model change.
 */
#include "SheetSidebar.h"

#include "SheetCellDelegate.h"
#include "SheetCommands.h"
#include "SheetListModel.h"
#include "SheetListView.h"
#include "SheetSidebarModel.h"
#include "SidebarResizeHandle.h"

#include "Canvas/CanvasController.h"
#include "Editing/SheetClipboard.h"
#include "Foundation/AppSettings.h"
#include "Navigation/SheetIndexer.h"
#include "Persistence/MarkupCollection.h"
#include "SheetView/ViewerStatus.h"
#include "Widgets/CellContextMenu.h"
#include "Widgets/PanelActionButton.h"
#include "Widgets/PullDownMenu.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Escape in the search field empties it.
class SearchEscape : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows the Escape, so the field never receives it. Every other event
        // passes on untouched.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            static_cast<QLineEdit*>(watched)->clear();
            return true;
        }
        return false;
    }
};

} // namespace

// The commands start with no canvas so that refreshBar can run before setCanvas, which replaces
// them.
SheetSidebar::SheetSidebar(QWidget* parent) : QWidget(parent), m_commands(std::make_unique<SheetCommands>(nullptr))
{
    UtilityWindowStyle::applyDark(this);
    auto* layout = new QVBoxLayout(this);
    // The right-hand margin is the grip's width, leaving room for the resize handle.
    layout->setContentsMargins(4, 4, SidebarResizeHandle::kGripWidth, 4);
    layout->setSpacing(3);

    // The action bar.
    auto* bar = new QHBoxLayout();
    bar->setSpacing(1);
    const auto addButton = [this, bar] {
        auto* button = new PanelActionButton(QString(), QString(), 22, 18, 11, this);
        bar->addWidget(button);
        m_barButtons.append(button);
        return button;
    };
    // Three buttons, the add pull-down, then four more. The seven buttons line up with the seven
    // entries of the order list in refreshBar, so the add menu sits after the third.
    for (int i = 0; i < 3; ++i)
        addButton();
    m_add = new PullDownMenu(this);
    bar->addWidget(m_add);
    for (int i = 0; i < 4; ++i)
        addButton();
    bar->addStretch(1);
    m_count = new QLabel(this);
    m_count->setFont(UtilityWindowStyle::monospaceFont(10));
    m_count->setStyleSheet(QStringLiteral("color: %1").arg(UtilityWindowStyle::grey(0.7).name()));
    bar->addWidget(m_count);
    layout->addLayout(bar);

    // The search row.
    auto* searchRow = new QHBoxLayout();
    searchRow->setSpacing(3);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("sheetSearchField"));
    m_search->setPlaceholderText(tr("Search sheets"));
    m_search->setAccessibleName(tr("Search sheets"));
    // The filter is parented to the field, so it is destroyed with it.
    m_search->installEventFilter(new SearchEscape(m_search));
    m_toggle = new PanelActionButton(QStringLiteral("list.bullet"), tr("Show sheets as a list"), 22, 18, 11, this);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_toggle);
    layout->addLayout(searchRow);

    // The sheets.
    m_listModel = new SheetListModel(this);
    m_list = new SheetListView(this);
    m_list->setAccessibleName(tr("Sheets"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, UtilityWindowStyle::grey(0.18));
    m_list->setPalette(palette);
    m_list->setModel(m_listModel);
    m_delegate = new SheetCellDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    // At the head of the column, in place of the sheets, while a query keeps none.
    m_noMatch = new QLabel(tr("No sheets match"), this);
    m_noMatch->setFont(UtilityWindowStyle::font(10));
    m_noMatch->setStyleSheet(QStringLiteral("color: %1;").arg(UtilityWindowStyle::grey(0.55).name()));
    m_noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noMatch->setContentsMargins(0, 6, 0, 6);
    m_noMatch->hide();
    layout->addWidget(m_noMatch);
    layout->addWidget(m_list, 1);
    m_contextMenu = new CellContextMenu(m_list);

    m_delegate->requestThumbnail = [this](int pageIndex) {
        if (m_model)
            m_model->requestThumbnail(pageIndex);
    };
    m_delegate->onRenameCommitted = [this](const QString& text) { commitRename(text); };
    // However the editor closes, nothing is under rename afterwards, so a late commitRename stores
    // nothing.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] { m_renaming.reset(); });
    // The sheets listed anew close the field: what was typed is stored on its sheet, right
    // after the list has settled.
    const auto storeTyped = [this] {
        auto* field = m_list->findChild<QLineEdit*>(QStringLiteral("sheetRenameField"));
        if (!field || !m_renaming)
            return;
        const PdfPage page = *m_renaming;
        const QString text = field->text();
        m_renaming.reset();
        QMetaObject::invokeMethod(
            this,
            [this, page, text] {
                m_renaming = page;
                commitRename(text);
            },
            Qt::QueuedConnection);
        m_list->setFocus();
    };
    connect(m_listModel, &QAbstractItemModel::modelAboutToBeReset, this, storeTyped);
    // So does a sheet being named that moves away from its field.
    connect(m_listModel, &QAbstractItemModel::dataChanged, this, [this, storeTyped] {
        // m_renamingAt is the index the rename began at. If the page object now reports another
        // index, the field sits over a different sheet.
        if (m_renaming && m_renaming->index() != m_renamingAt)
            storeTyped();
    });
    m_commands->beginRename = [this](int pageIndex) { beginRename(pageIndex); };
    // Cells carry their page index in a role because rows and page indices differ while the list
    // is filtered.
    const auto pageOf = [](const QModelIndex& cell) { return cell.data(SheetListModel::pageIndexRole).toInt(); };
    connect(m_list, &QAbstractItemView::clicked, this,
            [this, pageOf](const QModelIndex& cell) { handleClick(pageOf(cell), Qt::NoModifier); });
    m_contextMenu->setItemsProvider([this, pageOf](const QModelIndex& cell) {
        const int pageIndex = pageOf(cell);
        return m_model ? m_commands->menuItems(pageIndex, m_model->actionTargets(pageIndex))
                       : QList<PullDownMenu::Item>{};
    });
    m_contextMenu->setOnModifiedClick([this, pageOf](const QModelIndex& cell, Qt::KeyboardModifiers modifiers) {
        handleClick(pageOf(cell), modifiers);
    });
    m_list->onNameDoubleClicked = [this](int pageIndex) { beginRename(pageIndex); };
    m_list->onMenuButton = [this](int pageIndex, const QPoint& at) {
        if (!m_model)
            return;
        commitRename(QString());
        // At most one sheet menu is kept. m_menu is a QPointer, so it is already null if the last
        // menu closed and deleted itself.
        delete m_menu;
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("sheetMenu"));
        m_menu->setAttribute(Qt::WA_DeleteOnClose);
        PullDownMenu::fill(m_menu, m_commands->menuItems(pageIndex, m_model->actionTargets(pageIndex)));
        m_menu->popup(at);
    };
    m_list->onBeginDrag = [this](int pageIndex) { beginDrag(pageIndex); };
    m_list->onDrop = [this](int position) { dropSheets(position); };

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_listModel->setQuery(text);
        m_list->setDraggable(!m_listModel->isFiltering());
        // Called after setQuery, so rowCount reflects the new query.
        showNoMatch();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &SheetSidebar::returnPressed);
    // A source change can empty the filtered list without the query changing.
    connect(m_listModel, &QAbstractItemModel::modelReset, this, &SheetSidebar::showNoMatch);
    // Only the setting is written. applyPresentation runs from the AppSettings change handler
    // below, in every sidebar that listens.
    m_toggle->setAction([] {
        AppSettings& settings = AppSettings::instance();
        settings.setValue(showsListKey, !settings.boolReading(showsListKey));
    });
    // The bar is rebuilt whenever SheetClipboard reports a change.
    connect(&SheetClipboard::shared(), &SheetClipboard::changed, this, &SheetSidebar::refreshBar);

    new SidebarResizeHandle(this, widthKey, kDefaultWidth, +1, kMinimumWidth, kMaximumWidth);
    applyWidth();
    applyPresentation();
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == widthKey)
            applyWidth();
        else if (key == showsListKey)
            applyPresentation();
    });
    // The first bar is built with no model and no canvas, so its buttons start disabled.
    refreshBar();
}

SheetSidebar::~SheetSidebar() = default;

void SheetSidebar::applyWidth()
{
    setFixedWidth(qRound(SidebarResizeHandle::storedWidth(widthKey, kDefaultWidth)));
    // Lays the cells out again at once for the new width.
    m_list->doItemsLayout();
}

void SheetSidebar::applyPresentation()
{
    const bool showsList = AppSettings::instance().boolReading(showsListKey);
    m_list->setShowsList(showsList);
    m_toggle->setSymbolName(showsList ? QStringLiteral("square.grid.2x2") : QStringLiteral("list.bullet"));
    m_toggle->setHelp(showsList ? tr("Show sheet thumbnails") : tr("Show sheets as a list"));
}

void SheetSidebar::setModel(SheetSidebarModel* model)
{
    // Setting the same model again would otherwise drop a rename in progress.
    if (model == m_model)
        return;
    disconnect(m_modelConnection);
    m_model = model;
    // A pending rename belongs to the old model's document.
    m_renaming.reset();
    m_listModel->setSource(model);
    if (model) {
        // Held in m_modelConnection so it can be disconnected when the model is swapped.
        m_modelConnection = connect(model, &SheetSidebarModel::selectionChanged, this, &SheetSidebar::refreshBar);
        connect(model, &SheetSidebarModel::changed, this, &SheetSidebar::refreshBar, Qt::UniqueConnection);
    }
    markCurrent(true);
}

void SheetSidebar::showNoMatch()
{
    m_noMatch->setVisible(m_listModel->isFiltering() && m_listModel->rowCount() == 0);
}

void SheetSidebar::setStatus(ViewerStatus* status)
{
    if (status == m_status)
        return;
    disconnect(m_statusConnection);
    m_status = status;
    if (status)
        m_statusConnection = connect(status, &ViewerStatus::changed, this, [this] { markCurrent(true); });
    markCurrent(true);
}

void SheetSidebar::setCanvas(CanvasController* canvas)
{
    if (canvas == m_canvas)
        return;
    m_canvas = canvas;
    // A fresh SheetCommands has no beginRename, so the handler is carried across and the menu's
    // rename still opens the field.
    const std::function<void(int)> rename = m_commands->beginRename;
    m_commands = std::make_unique<SheetCommands>(canvas);
    m_commands->beginRename = rename;
    refreshBar();
}

QMenu* SheetSidebar::openMenu() const
{
    // The sheet menu is returned only while it shows. Otherwise the answer comes from the context
    // menu.
    if (m_menu && m_menu->isVisible())
        return m_menu;
    return m_contextMenu->openMenu();
}

int SheetSidebar::currentIndex() const
{
    // sheetNumber is 1-based: sheet 5 gives index 4. With no status the result is -1.
    return m_status ? m_status->sheetNumber() - 1 : -1;
}

void SheetSidebar::markCurrent(bool scroll)
{
    const int current = currentIndex();
    // The sheet shown is named at once, ahead of the labels still being read.
    if (m_model && current >= 0)
        m_model->label(current);
    m_listModel->setCurrent(current);
    if (scroll) {
        // rowOf gives -1 when the query hides the current sheet, and then nothing scrolls.
        const int row = m_listModel->rowOf(current);
        if (row >= 0)
            m_list->scrollTo(m_listModel->index(row), QAbstractItemView::EnsureVisible);
    }
    // The bar changes too, because actionTargets falls back to the current sheet.
    refreshBar();
}

void SheetSidebar::activate(int pageIndex)
{
    if (m_jump)
        m_jump(pageIndex);
}

void SheetSidebar::returnPressed()
{
    if (!m_model)
        return;
    const QString query = m_search->text();
    // The first sheet the filter keeps wins. Only when it keeps none is match tried over all
    // sheets.
    const QList<SheetInfo> kept = SheetIndexer::filter(query, m_model->sheets());
    std::optional<int> target;
    if (!kept.isEmpty())
        target = kept.first().pageIndex;
    else
        target = SheetIndexer::match(query, m_model->sheets(), int(m_model->sheets().size()));
    if (target)
        activate(*target);
}

void SheetSidebar::handleClick(int pageIndex, Qt::KeyboardModifiers modifiers)
{
    if (!m_model)
        return;
    // A name being edited is stored first; the field then closes as it loses the focus.
    if (auto* field = m_list->findChild<QLineEdit*>(QStringLiteral("sheetRenameField")); field && m_renaming) {
        commitRename(field->text());
        m_list->setFocus();
    }
    QSet<int> selected = m_model->selected();
    const std::optional<int> anchor = m_model->selectionAnchor();
    if (modifiers & Qt::ControlModifier) {
        // QSet::remove reports whether the page was selected. Removing leaves the anchor alone,
        // while adding a page moves the anchor to it.
        if (selected.remove(pageIndex)) {
            m_model->setSelected(selected);
        } else {
            selected.insert(pageIndex);
            m_model->setSelectionAnchor(pageIndex);
            m_model->setSelected(selected);
        }
    } else if ((modifiers & Qt::ShiftModifier) && anchor) {
        QSet<int> range;
        for (int i = std::min(*anchor, pageIndex); i <= std::max(*anchor, pageIndex); ++i)
            range.insert(i);
        m_model->setSelected(range);
    } else {
        // A plain click selects only this sheet, anchors there and shows it.
        m_model->setSelectionAnchor(pageIndex);
        m_model->setSelected({pageIndex});
        activate(pageIndex);
    }
}

void SheetSidebar::beginRename(int pageIndex)
{
    if (!m_model || pageIndex < 0 || pageIndex >= m_model->sheets().size())
        return;
    const int row = m_listModel->rowOf(pageIndex);
    // A sheet hidden by the query cannot be renamed.
    if (row < 0)
        return;
    try {
        // Any exception from page() ends the rename before it starts.
        m_renaming = m_model->document().page(pageIndex);
    } catch (...) {
        return;
    }
    m_renamingAt = pageIndex;
    const QModelIndex cell = m_listModel->index(row);
    m_list->scrollTo(cell);
    m_list->edit(cell);
    if (QWidget* field = m_list->indexWidget(cell))
        field->setFocus();
}

void SheetSidebar::commitRename(const QString& text)
{
    if (!m_renaming)
        return;
    const PdfPage page = *m_renaming;
    // Cleared first, so re-entrant calls from the closing editor or storeTyped find nothing to
    // store.
    m_renaming.reset();
    // The sheet may have moved since the name was begun: it is found by its page object;
    // one that went stores nothing.
    const int index = page.index();
    // The index is negative once the page has left its document. A canvas now showing another
    // document stores nothing either.
    if (!m_canvas || index < 0 || m_canvas->collection().document() != page.document())
        return;
    m_canvas->collection().renamePage(index, text, tr("Rename sheet"));
}

void SheetSidebar::beginDrag(int pageIndex)
{
    if (!m_model)
        return;
    commitRename(QString());
    // Dragging an unselected sheet makes it the whole selection. Dragging a selected one carries
    // the entire selection.
    if (!m_model->selected().contains(pageIndex)) {
        m_model->setSelectionAnchor(pageIndex);
        m_model->setSelected({pageIndex});
    }
}

void SheetSidebar::dropSheets(int position)
{
    if (!m_model || !m_canvas)
        return;
    // The selection is an unordered set, so it is sorted before moving.
    QList<int> moving(m_model->selected().cbegin(), m_model->selected().cend());
    std::sort(moving.begin(), moving.end());
    // Nothing moves if the canvas shows a different document from the model.
    if (moving.isEmpty() || m_canvas->collection().document() != m_model->document())
        return;
    m_canvas->prepareForPageChanges();
    m_canvas->collection().movePages(moving, position, moving.size() < 2 ? tr("Move sheet") : tr("Move sheets"));
    // The moved sheets are taken to sit together, starting at the drop position less those that
    // were above it. Example: moving 2 and 9 to position 5 gives below 1 and start 4, so 4 and 5
    // are selected.
    const int below = int(std::count_if(moving.begin(), moving.end(), [position](int i) { return i < position; }));
    const int start = position - below;
    QSet<int> placed;
    for (int i = 0; i < moving.size(); ++i)
        placed.insert(start + i);
    m_model->setSelectionAnchor(start);
    m_model->setSelected(placed);
}

QList<int> SheetSidebar::actionTargets() const
{
    // The selection takes precedence. Failing that comes the current sheet, if it lies within the
    // model's sheets.
    if (m_model && !m_model->selected().isEmpty()) {
        QList<int> targets(m_model->selected().cbegin(), m_model->selected().cend());
        std::sort(targets.begin(), targets.end());
        return targets;
    }
    const int current = currentIndex();
    if (m_model && current >= 0 && current < m_model->sheets().size())
        return {current};
    return {};
}

void SheetSidebar::refreshBar()
{
    const QList<int> targets = actionTargets();
    // Tells the commands whether the targets came from the selection or from the sheet on screen.
    const bool fromSelection = m_model && !m_model->selected().isEmpty();
    using Bar = SheetCommands::Bar;
    const QList<Bar> order{Bar::extract, Bar::rotateClockwise, Bar::rotateAnticlockwise, Bar::watermark, Bar::print,
                           Bar::rename,  Bar::remove};
    for (qsizetype i = 0; i < order.size(); ++i) {
        const SheetCommands::BarCommand command = m_commands->barCommand(order[i], targets, fromSelection);
        PanelActionButton* button = m_barButtons[i];
        button->setSymbolName(command.symbolName);
        button->setHelp(command.help);
        // Without a canvas every button is disabled, whatever the command says.
        button->setEnabled(command.enabled && m_canvas);
        button->setAction(command.action);
    }
    const SheetCommands::BarCommand add = m_commands->barCommand(Bar::add, targets, fromSelection);
    PullDownMenu::Face face;
    face.symbolName = add.symbolName;
    face.helpText = add.help;
    face.enabled = add.enabled && m_canvas;
    face.usesSystemInk = false;
    m_add->setFace(face);
    // The add menu aims just after the last target: targets 2 and 4 hand addSubmenu 5. With no
    // targets or no canvas the menu is empty.
    m_add->setItems(targets.isEmpty() || !m_canvas ? QList<PullDownMenu::Item>{}
                                                   : m_commands->addSubmenu(targets.last() + 1));
    const qsizetype selected = m_model ? m_model->selected().size() : 0;
    // The count shows only for two or more selected sheets.
    m_count->setVisible(selected >= 2);
    m_count->setText(QString::number(selected));
    m_count->setToolTip(tr("%1 sheets selected").arg(selected));
    m_count->setAccessibleName(tr("%1 sheets selected").arg(selected));
}

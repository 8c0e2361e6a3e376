/*
 * Builds the detail library window: a top bar with search and view controls, a bar of sort and
 * filter pop-ups, a folder sidebar beside a stack holding the card grid and the table, and a
 * footer. One library model feeds both the filtered entries shown by the grid and the table, and
 * the sidebar's rows. The pop-ups are rebuilt by refreshBars from the entries' current sort and
 * filters whenever the entries reset or a choice changes them. The sort, the view choice and the
 * thumbnail size are kept in AppSettings. Placing a detail closes the window and hands the record
 * to the active canvas. File and folder menus forward their actions to the library controller and
 * show any refusal it returns.
 */
#include "DetailBrowserWindow.h"

#include "AppDetailLibrary.h"
#include "DetailBrowserGrid.h"
#include "DetailBrowserSidebar.h"
#include "DetailBrowserTable.h"
#include "DetailFieldsWindow.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"
#include "Foundation/FileManager.h"
#include "SheetView/DrawingView.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/FilterField.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/PanelViewToggle.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A one-pixel horizontal rule, drawn by filling its background with the palette's window colour.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.28));
    line->setPalette(palette);
    return line;
}

QPushButton* borderless(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(UtilityWindowStyle::font(11));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The symbol is rendered once as a fixed pixmap in the secondary text colour.
QLabel* symbolLabel(PanelSymbols::Symbol symbol, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(PanelSymbols::icon(symbol, size, UtilityWindowStyle::secondaryText()).pixmap(size, size));
    return label;
}

// The list starts with the "all" entry, checked when there is no selection and passing nullopt
// when chosen. Each value follows, checked when it equals the selection.
QList<BarPopUp::Item> filterItems(const QString& all, const QStringList& values,
                                  const std::optional<QString>& selection,
                                  const std::function<void(const std::optional<QString>&)>& choose)
{
    QList<BarPopUp::Item> items{BarPopUp::Item::choice(all, !selection, [choose] { choose(std::nullopt); })};
    for (const QString& value : values)
        items.append(BarPopUp::Item::choice(value, selection == value, [choose, value] { choose(value); }));
    return items;
}

} // namespace

DetailBrowserWindow& DetailBrowserWindow::shared()
{
    // Created on the first call from the app library's controller and kept in a static pointer
    // that is never freed here.
    static DetailBrowserWindow* window = new DetailBrowserWindow(AppDetailLibrary::shared().controller());
    return *window;
}

// m_entries and m_sidebarRows are built from *m_library, so m_library must be declared before them
// in the class for this initialisation order to hold.
DetailBrowserWindow::DetailBrowserWindow(DetailLibraryController& controller, QWidget* parent)
    : QWidget(parent, Qt::Window), m_controller(controller),
      m_library(std::make_unique<DetailLibraryModel>(controller)),
      m_entries(std::make_unique<DetailBrowserEntries>(*m_library)),
      m_sidebarRows(std::make_unique<DetailBrowserSidebarModel>(*m_library))
{
    setWindowTitle(QStringLiteral("Detail library"));
    setAccessibleName(QStringLiteral("Detail library"));
    UtilityWindowStyle::applyDark(this);
    setMinimumSize(640, 400);
    resize(920, 560);

    AppSettings& settings = AppSettings::instance();
    // The stored sort string goes through resolved, which turns it into the case to use.
    m_entries->setSort(DetailBrowserSort::resolved(settings.value(DetailBrowserSort::settingsKey).toString()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar: search, the cards-or-table switch and the card size.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 8, 10, 0);
    top->setSpacing(12);
    m_search =
        new FilterField(QStringLiteral("Search names, tags and the text inside details"), QMargins(8, 5, 8, 5), this);
    m_search->setMaximumWidth(420);
    m_search->lineEdit()->setAccessibleName(QStringLiteral("Search details"));
    top->addWidget(m_search, 1);
    top->addStretch(0);
    m_toggle = new PanelViewToggle(this);
    top->addWidget(m_toggle);
    m_thumbControl = new QWidget(this);
    m_thumbControl->setToolTip(QStringLiteral("Thumbnail size"));
    auto* thumbRow = new QHBoxLayout(m_thumbControl);
    thumbRow->setContentsMargins(0, 0, 0, 0);
    thumbRow->setSpacing(6);
    thumbRow->addWidget(symbolLabel(PanelSymbols::Symbol::squareGrid3x3, 10, m_thumbControl));
    m_slider = new QSlider(Qt::Horizontal, m_thumbControl);
    // Bounds for the thumbnail size passed to the grid. The starting value of 168 is applied at
    // the end of the constructor.
    m_slider->setRange(110, 300);
    m_slider->setFixedWidth(140);
    m_slider->setAccessibleName(QStringLiteral("Thumbnail size"));
    m_slider->setToolTip(QStringLiteral("Thumbnail size"));
    thumbRow->addWidget(m_slider);
    thumbRow->addWidget(symbolLabel(PanelSymbols::Symbol::square, 13, m_thumbControl));
    top->addWidget(m_thumbControl);
    column->addLayout(top);

    // The filter bar.
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(10, 6, 10, 6);
    filters->setSpacing(12);
    m_sortPopUp = new BarPopUp(QStringLiteral("Sort the details"), this);
    m_companyPopUp = new BarPopUp(QStringLiteral("Show one company's details"), this);
    m_typePopUp = new BarPopUp(QStringLiteral("Show one type of detail"), this);
    m_tagPopUp = new BarPopUp(QStringLiteral("Show details carrying one tag"), this);
    // Each pop-up's tooltip doubles as its accessible name.
    for (BarPopUp* popUp : {m_sortPopUp, m_companyPopUp, m_typePopUp, m_tagPopUp}) {
        popUp->setAccessibleName(popUp->toolTip());
        filters->addWidget(popUp);
    }
    m_clearFilters = borderless(QStringLiteral("Clear filters"), this);
    filters->addWidget(m_clearFilters);
    filters->addStretch(1);
    auto* manage = borderless(QStringLiteral("Manage…"), this);
    manage->setToolTip(QStringLiteral("Rename, merge or remove companies, types and tags across the library"));
    filters->addWidget(manage);
    column->addLayout(filters);
    column->addWidget(divider(this));

    // The folders, a rule, and the cards or the table.
    auto* main = new QHBoxLayout;
    main->setSpacing(0);
    m_sidebar = new DetailBrowserSidebar(
        *m_sidebarRows,
        [this](const DetailLibraryStore::Folder& folder, bool inbox) { return folderMenuItems(folder, inbox); }, this);
    m_sidebar->setFixedWidth(210);
    main->addWidget(m_sidebar);
    auto* rule = new QFrame(this);
    rule->setFixedWidth(1);
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.28));
    rule->setPalette(rulePalette);
    main->addWidget(rule);
    m_content = new QStackedWidget(this);
    // The grid and the table share one placing callback. Their menus differ: cards get edit-info
    // and rename ahead of the file items the table shows.
    const auto placing = [this](const DetailRecord& record) { place(record); };
    m_grid = new DetailBrowserGrid(
        *m_entries, placing, [this](const DetailLibraryStore::Entry& e) { return cardMenuItems(e); }, m_content);
    m_table = new DetailBrowserTable(
        *m_entries, placing, [this](const DetailLibraryStore::Entry& e) { return fileMenuItems(e); }, m_content);
    m_content->addWidget(m_grid);
    m_content->addWidget(m_table);
    main->addWidget(m_content, 1);
    column->addLayout(main, 1);
    // Kept out of every layout: refreshEmpty positions it by hand over the content area. It lets
    // clicks through to the view beneath.
    m_empty = new QLabel(this);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(UtilityWindowStyle::font(12));
    QPalette emptyPalette = m_empty->palette();
    emptyPalette.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    m_empty->setPalette(emptyPalette);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    column->addWidget(divider(this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 6, 12, 6);
    auto* hint =
        new QLabel(QStringLiteral("Click a detail to place it on the active drawing — it lands at true scale when "
                                  "both sheets are calibrated."),
                   this);
    hint->setFont(UtilityWindowStyle::font(11));
    QPalette hintPalette = hint->palette();
    hintPalette.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    hint->setPalette(hintPalette);
    footer->addWidget(hint, 1);
    auto* reveal = borderless(QStringLiteral("Show library in File Manager"), this);
    footer->addWidget(reveal);
    column->addLayout(footer);

    // What the controls do.
    connect(m_search, &FilterField::textChanged, this, [this](const QString& text) {
        m_search->setClearButtonVisible(!text.isEmpty());
        m_entries->setQuery(text);
    });
    connect(m_toggle, &PanelViewToggle::chosen, this, &DetailBrowserWindow::setShowsGrid);
    // Every slider move is saved and applied to the grid's cards.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        AppSettings::instance().setValue(thumbSizeKey, value);
        m_grid->setThumbSize(value);
    });
    // Filters live in the entries model, so the pop-ups are rebuilt to drop their checks.
    connect(m_clearFilters, &QPushButton::clicked, this, [this] {
        m_entries->clearFilters();
        refreshBars();
    });
    connect(manage, &QPushButton::clicked, this, [] { DetailFieldsWindow::shared().show(); });
    connect(reveal, &QPushButton::clicked, this,
            [this] { FileManager::reveal(QStringList{m_controller.store().rootDirectory()}); });
    connect(m_sidebar, &DetailBrowserSidebar::chosen, this,
            [this](const std::optional<QString>& key) { m_entries->setFolderKey(key); });
    // A click on a column that has a sort sets it. Clicks on other columns do nothing.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (const std::optional<DetailBrowserSort::Case> sort = DetailBrowserEntries::sortOfColumn(section))
            setSort(*sort);
    });
    // After each reset, the pop-ups pick up the current companies, types and tags, and the empty
    // label is updated.
    connect(m_entries.get(), &QAbstractItemModel::modelReset, this, [this] {
        refreshBars();
        refreshEmpty();
    });

    // Restored after the connections, so the slider's valueChanged saves the value and resizes the
    // grid. setThumbSize is also called directly, because no signal fires if the stored value
    // equals the slider's starting value.
    const QVariant storedThumb = settings.value(thumbSizeKey);
    m_slider->setValue(storedThumb.isValid() ? storedThumb.toInt() : 168);
    m_grid->setThumbSize(m_slider->value());
    const QVariant storedGrid = settings.value(gridKey);
    // Cards are the default view when nothing is stored.
    setShowsGrid(storedGrid.isValid() ? storedGrid.toBool() : true);
    refreshBars();
}

DetailBrowserWindow::~DetailBrowserWindow()
{
    // The views go before the models they show.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void DetailBrowserWindow::show()
{
    // The dynamic shownOnce property marks the first showing, so the window is centred only once.
    if (!isVisible() && !property("shownOnce").toBool()) {
        setProperty("shownOnce", true);
        // Centred on the screen the first time; later where the user left it.
        if (const QScreen* screen = QWidget::screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::show();
    raise();
    activateWindow();
    // Refreshed after showing, since the content area's geometry is only settled then.
    refreshEmpty();
}

void DetailBrowserWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the hand-placed empty label in step with the content area.
    refreshEmpty();
}

bool DetailBrowserWindow::showsGrid() const
{
    return m_content->currentWidget() == m_grid;
}

void DetailBrowserWindow::setShowsGrid(bool grid)
{
    // The choice is saved, and the thumbnail control is shown only with the cards.
    AppSettings::instance().setValue(gridKey, grid);
    m_toggle->setGrid(grid);
    m_content->setCurrentWidget(grid ? static_cast<QWidget*>(m_grid) : static_cast<QWidget*>(m_table));
    m_thumbControl->setVisible(grid);
    refreshEmpty();
}

void DetailBrowserWindow::setSort(DetailBrowserSort::Case sort)
{
    // Saved as its raw value, which resolved turns back into a case on the next start.
    AppSettings::instance().setValue(DetailBrowserSort::settingsKey, DetailBrowserSort::rawValue(sort));
    m_entries->setSort(sort);
    refreshBars();
}

void DetailBrowserWindow::refreshBars()
{
    QList<BarPopUp::Item> sorts;
    for (DetailBrowserSort::Case sort : DetailBrowserSort::all())
        sorts.append(BarPopUp::Item::choice(DetailBrowserSort::title(sort), sort == m_entries->sort(),
                                            [this, sort] { setSort(sort); }));
    m_sortPopUp->setItems(sorts);
    // Turns a DetailBrowserEntries setter into a callback that applies the value and rebuilds the
    // bars, so the check marks follow the choice.
    const auto chooser = [this](void (DetailBrowserEntries::*set)(const std::optional<QString>&)) {
        return [this, set](const std::optional<QString>& value) {
            (m_entries.get()->*set)(value);
            refreshBars();
        };
    };
    m_companyPopUp->setItems(filterItems(QStringLiteral("All companies"), m_controller.allCompanies(),
                                         m_entries->companyFilter(), chooser(&DetailBrowserEntries::setCompanyFilter)));
    m_typePopUp->setItems(filterItems(QStringLiteral("All types"), m_controller.allDetailTypes(),
                                      m_entries->typeFilter(), chooser(&DetailBrowserEntries::setTypeFilter)));
    m_tagPopUp->setItems(filterItems(QStringLiteral("All tags"), m_controller.allTags(), m_entries->tagFilter(),
                                     chooser(&DetailBrowserEntries::setTagFilter)));
    // The clear button is shown only while some filter is set.
    m_clearFilters->setVisible(m_entries->hasFilter());
}

void DetailBrowserWindow::refreshEmpty()
{
    // The text is updated even when the label is hidden, so it is current the moment the list
    // empties.
    const bool empty = m_entries->rowCount() == 0;
    m_empty->setText(m_entries->emptyText());
    m_empty->setVisible(empty);
    if (!empty)
        return;
    // In place of the cards; under the table's header.
    const QRect area = m_content->geometry();
    // In the table view, the label starts below the header so the column titles stay visible. For
    // a content area 600 px wide, the label is 536 px wide and inset 32 px from the left and top.
    const int top = showsGrid() ? 0 : m_table->horizontalHeader()->height();
    m_empty->setGeometry(area.left() + 32, area.top() + top + 32, std::max(0, area.width() - 64),
                         m_empty->heightForWidth(std::max(1, area.width() - 64)) + 4);
    m_empty->raise();
}

void DetailBrowserWindow::place(const DetailRecord& record)
{
    // activeCanvas is checked before it is called. With no canvas, nothing happens and the window
    // stays open.
    CanvasController* canvas = CanvasController::activeCanvas ? CanvasController::activeCanvas() : nullptr;
    if (!canvas)
        return;
    // The window closes before the detail is armed, and focus then moves to the drawing view's
    // window so the placement can continue there.
    close();
    canvas->armDetail(record);
    if (DrawingView* view = canvas->pdfView(); view && view->window()) {
        view->window()->activateWindow();
        view->setFocus();
    }
}

// nullopt means the controller accepted the action. Otherwise a window-modal warning opens without
// blocking, and it is deleted when closed.
void DetailBrowserWindow::tellRefusal(const std::optional<QString>& refusal)
{
    if (!refusal)
        return;
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Detail library"), *refusal, QMessageBox::Ok, this);
    alert->setPalette(UtilityWindowStyle::darkPalette());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setDefaultButton(QMessageBox::Ok);
    alert->open();
}

// "Move to" lists every flattened folder except the entry's own, indented three spaces per level,
// with depth 0 titled Library. A folder at depth 2, for example, gets six leading spaces. The
// submenu is left out when no other folder exists.
QList<PullDownMenu::Item> DetailBrowserWindow::fileMenuItems(const DetailLibraryStore::Entry& entry)
{
    QList<PullDownMenu::Item> items;
    const QString home = QFileInfo(entry.fileURL).absolutePath();
    QList<PullDownMenu::Item> targets;
    for (const DetailLibraryController::FolderAtDepth& at : m_controller.flattenedFolders()) {
        if (QFileInfo(at.folder.url).absoluteFilePath() == home)
            continue;
        PullDownMenu::Item target;
        target.title = QString(3 * at.depth, u' ') + (at.depth == 0 ? QStringLiteral("Library") : at.folder.name);
        const DetailLibraryStore::Folder folder = at.folder;
        // Copies of the entry and folder are captured, so the action still has them when it runs.
        target.action = [this, entry, folder] { m_controller.move(entry, folder); };
        targets.append(target);
    }
    if (!targets.isEmpty()) {
        PullDownMenu::Item move;
        move.title = QStringLiteral("Move to");
        move.symbolName = QStringLiteral("folder");
        move.submenu = targets;
        items.append(move);
    }
    PullDownMenu::Item reveal;
    reveal.title = QStringLiteral("Show in File Manager");
    reveal.symbolName = QStringLiteral("folder");
    reveal.action = [path = entry.fileURL] { FileManager::reveal(QStringList{path}); };
    items.append(reveal);
    PullDownMenu::Item remove;
    remove.title = QStringLiteral("Delete");
    remove.symbolName = QStringLiteral("trash");
    remove.action = [this, entry] { tellRefusal(m_controller.deleteEntry(entry)); };
    items.append(remove);
    return items;
}

QList<PullDownMenu::Item> DetailBrowserWindow::cardMenuItems(const DetailLibraryStore::Entry& entry)
{
    PullDownMenu::Item info;
    info.title = QStringLiteral("Edit info…");
    info.symbolName = QStringLiteral("square.and.pencil");
    // Both actions pass the entry's file path to the controller, which handles the editing.
    info.action = [this, path = entry.fileURL] { m_controller.setEditingInfoEntryID(path); };
    PullDownMenu::Item rename;
    rename.title = QStringLiteral("Rename");
    rename.symbolName = QStringLiteral("pencil");
    rename.action = [this, path = entry.fileURL] { m_controller.setRenamingEntryID(path); };
    // Card menus put edit-info and rename ahead of the same file items the table shows.
    return QList<PullDownMenu::Item>{info, rename} + fileMenuItems(entry);
}

QList<PullDownMenu::Item> DetailBrowserWindow::folderMenuItems(const DetailLibraryStore::Folder& folder, bool isInbox)
{
    PullDownMenu::Item create;
    create.title = QStringLiteral("New folder inside");
    create.symbolName = QStringLiteral("folder.badge.plus");
    create.action = [this, folder] { m_controller.createFolder(QStringLiteral("New folder"), folder); };
    PullDownMenu::Item reveal;
    reveal.title = QStringLiteral("Show in File Manager");
    reveal.symbolName = QStringLiteral("folder");
    reveal.action = [url = folder.url] { FileManager::reveal(QStringList{url}); };
    QList<PullDownMenu::Item> items{create, reveal};
    // The inbox folder gets no delete item.
    if (!isInbox) {
        PullDownMenu::Item remove;
        remove.title = QStringLiteral("Delete folder");
        remove.symbolName = QStringLiteral("trash");
        remove.action = [this, folder] { tellRefusal(m_controller.deleteFolder(folder)); };
        items.append(remove);
    }
    return items;
}

/*
 * Builds and wires the Details tab. The constructor lays out three parts: a header with the count
 * label, the window button and the actions pull-down; a search row with a filter field and a
 * list/grid toggle; and a DetailPanelView over a DetailPanelModel, which wraps a
 * DetailLibraryModel of the controller. Search text goes straight to the panel model's query. The
 * toggle only writes the shared grid setting, and each panel reads it back in applyGrid when
 * AppSettings reports the change. refresh recomputes the count and the library actions whenever
 * the controller's root or unreadable list changes. Menu actions are lambdas that capture the
 * controller and copies of the data they act on, and a click on a detail arms it on the attached
 * canvas.
 */
#include "DetailLibraryPanel.h"

#include "DetailBrowserWindow.h"
#include "DetailFieldsWindow.h"
#include "DetailPanelDelegate.h"
#include "DetailPanelModel.h"
#include "DetailPanelView.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"
#include "Foundation/FileManager.h"
#include "SheetView/DrawingView.h"
#include "Widgets/FilterField.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/PanelViewToggle.h"
#include "Widgets/PersistentScroller.h"
#include "Widgets/UtilityWindowStyle.h"

#include "DetailLibrary/DetailLibraryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fills only the title, symbol and action. Every other Item field keeps its default, so a caller
// that needs a submenu sets it afterwards, as "Move to" does.
PullDownMenu::Item panelMenuItem(const QString& title, const QString& symbol, std::function<void()> action)
{
    PullDownMenu::Item made;
    made.title = title;
    made.symbolName = symbol;
    made.action = std::move(action);
    return made;
}

} // namespace

// m_model is initialised from m_libraryModel, which works because the header declares
// m_libraryModel first; swapping those declarations would hand the panel model an uninitialised
// pointer.
DetailLibraryPanel::DetailLibraryPanel(DetailLibraryController& library, QWidget* parent)
    : QWidget(parent), m_library(library), m_libraryModel(new DetailLibraryModel(library, this)),
      m_model(new DetailPanelModel(m_libraryModel, this))
{
    // The public reveal starts as the desktop file manager. Every "Show in File Manager" action
    // goes through it, so it can be replaced.
    reveal = [](const QStringList& paths) { FileManager::reveal(paths); };
    UtilityWindowStyle::applyDark(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.18));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(8, 6, 8, 6);
    header->setSpacing(6);
    m_count = new QLabel(this);
    m_count->setFont(UtilityWindowStyle::font(10));
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    m_count->setPalette(countPalette);
    header->addWidget(m_count);
    header->addStretch(1);
    m_windowButton = new QToolButton(this);
    m_windowButton->setAutoRaise(true);
    // When the symbol is not found the button simply has no icon; its tooltip and accessible name
    // still describe it.
    if (const std::optional<PanelSymbols::Symbol> symbol =
            PanelSymbols::named(QStringLiteral("arrow.up.left.and.arrow.down.right")))
        m_windowButton->setIcon(PanelSymbols::icon(*symbol, 10, UtilityWindowStyle::grey(0.78), 1.3));
    m_windowButton->setIconSize(QSize(10, 10));
    m_windowButton->setToolTip(tr("Open the detail library window"));
    m_windowButton->setAccessibleName(tr("Open the detail library window"));
    m_windowButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; }"));
    connect(m_windowButton, &QToolButton::clicked, this, [] { DetailBrowserWindow::shared().show(); });
    header->addWidget(m_windowButton);
    m_actions = new PullDownMenu(this);
    PullDownMenu::Face face;
    face.symbolName = QStringLiteral("ellipsis.circle");
    face.helpText = tr("Detail library actions");
    face.usesSystemInk = false;
    m_actions->setFace(face);
    header->addWidget(m_actions);
    column->addLayout(header);

    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(6, 0, 6, 6);
    searchRow->setSpacing(6);
    m_search = new FilterField(tr("Search details"), QMargins(6, 4, 6, 4), this);
    m_search->clearButton()->setToolTip(tr("Clear search"));
    searchRow->addWidget(m_search, 1);
    m_toggle = new PanelViewToggle(this);
    searchRow->addWidget(m_toggle);
    column->addLayout(searchRow);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.3));
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    m_view = new DetailPanelView(m_model, this);
    m_view->setAccessibleName(tr("Details"));
    // The delegate calls this while painting. It yields the armed stamp's id only when this panel
    // has a canvas with something armed, so the highlight follows this window's canvas alone.
    m_view->delegate()->armedDetailID = [this]() -> std::optional<QUuid> {
        if (m_canvas && m_canvas->armedStamp())
            return m_canvas->armedStamp()->id;
        return std::nullopt;
    };
    new PersistentScroller(m_view->viewport());
    column->addWidget(m_view, 1);

    connect(m_view, &DetailPanelView::detailClicked, this, &DetailLibraryPanel::activateRow);
    connect(m_view, &DetailPanelView::menuRequested, this, &DetailLibraryPanel::openMenu);
    connect(m_search, &FilterField::textChanged, this, [this](const QString& text) {
        // Any character counts, spaces too: there is something to clear.
        m_search->setClearButtonVisible(!text.isEmpty());
        m_model->setQuery(text);
    });
    // Starts hidden because the field starts empty and no textChanged has fired yet.
    m_search->setClearButtonVisible(false);
    // The view is not switched here. The setting's change comes back through AppSettings::changed
    // to applyGrid, so every panel switches together.
    connect(m_toggle, &PanelViewToggle::chosen, this,
            [](bool grid) { AppSettings::instance().setValue(gridKey, grid); });
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == gridKey)
            applyGrid();
    });
    // Both signals lead to refresh: the count depends on the root, and the extra menu item depends
    // on the unreadable list.
    connect(&library, &DetailLibraryController::rootChanged, this, &DetailLibraryPanel::refresh);
    connect(&library, &DetailLibraryController::unreadableChanged, this, &DetailLibraryPanel::refresh);
    // Applies the setting and the count once at construction, since neither signal has fired yet.
    applyGrid();
    refresh();
}

CanvasController* DetailLibraryPanel::canvas() const
{
    return m_canvas;
}

void DetailLibraryPanel::setCanvas(CanvasController* canvas)
{
    // Returning for the same canvas keeps its willChange connection from being made twice.
    if (m_canvas == canvas)
        return;
    if (m_canvas)
        disconnect(m_canvas, nullptr, this, nullptr);
    m_canvas = canvas;
    if (m_canvas) {
        // The armed highlight follows this window's canvas: redraw once its change has landed.
        connect(m_canvas, &CanvasController::willChange, this, [this] {
            // willChange fires before the armed stamp changes. Queuing the repaint lets it read
            // the new stamp once the event loop runs.
            QMetaObject::invokeMethod(
                this, [this] { m_view->viewport()->update(); }, Qt::QueuedConnection);
        });
    }
    // Repaints at once so the highlight matches the new canvas, or disappears when there is none.
    m_view->viewport()->update();
}

QString DetailLibraryPanel::countText(int count)
{
    // For example, 1 gives "1 detail", 0 gives "0 details" and 12 gives "12 details".
    return count == 1 ? tr("1 detail") : tr("%1 details").arg(count);
}

void DetailLibraryPanel::refresh()
{
    const std::optional<DetailLibraryModel::Folder>& root = m_library.root();
    // Counts every detail in the root's tree through allDetails; with no published root the count
    // is 0.
    const int count = root ? int(root->allDetails().size()) : 0;
    m_count->setText(countText(count));
    m_count->setAccessibleName(countText(count));
    // The items are rebuilt because they capture the root as it is now, for example the "New
    // folder" target.
    m_actions->setItems(libraryActionItems());
}

void DetailLibraryPanel::applyGrid()
{
    // A setting that was never stored reads as false, so the list is shown by default.
    const bool grid = AppSettings::instance().value(gridKey).toBool();
    m_toggle->setGrid(grid);
    m_view->setShowsGrid(grid);
}

// --- Menus -------------------------------------------------------------------------------------

QList<PullDownMenu::Item> DetailLibraryPanel::libraryActionItems() const
{
    DetailLibraryController* library = &m_library;
    const auto* self = this;
    QList<PullDownMenu::Item> items;
    // "New folder" appears only when there is a root. top is a copy of it made at this refresh,
    // and the item creates the folder under that copy until the next refresh rebuilds the items.
    if (const std::optional<DetailLibraryModel::Folder>& root = m_library.root()) {
        const DetailLibraryModel::Folder top = *root;
        items.append(panelMenuItem(tr("New folder"), QStringLiteral("folder.badge.plus"),
                                   [library, top] { library->createFolder(tr("New folder"), top); }));
    }
    items.append(panelMenuItem(tr("Manage companies, types and tags\u2026"), QStringLiteral("tag"),
                               [] { DetailFieldsWindow::shared().show(); }));
    items.append(panelMenuItem(tr("Show in File Manager"), QStringLiteral("folder"),
                               [self, library] { self->reveal({library->store().rootDirectory()}); }));
    items.append(
        panelMenuItem(tr("Rescan folder"), QStringLiteral("arrow.clockwise"), [library] { library->reload(); }));
    const QStringList unreadable = m_library.unreadable();
    // The separator and the item appear only when some files could not be read. With 3 such files
    // the title is "3 unreadable — show in File Manager", and the item reveals all three paths.
    if (!unreadable.isEmpty()) {
        items.append(PullDownMenu::Item::separator());
        items.append(panelMenuItem(tr("%1 unreadable \u2014 show in File Manager").arg(unreadable.size()),
                                   QStringLiteral("exclamationmark.triangle"),
                                   [self, unreadable] { self->reveal(unreadable); }));
    }
    return items;
}

QList<PullDownMenu::Item> DetailLibraryPanel::folderActionItems(const DetailLibraryModel::Folder& folder,
                                                                bool isInbox) const
{
    DetailLibraryController* library = &m_library;
    // The const_cast only builds the guard. Each action checks self before using it, so an action
    // that runs after the panel is gone skips the reveal or the alert.
    QPointer<DetailLibraryPanel> self(const_cast<DetailLibraryPanel*>(this));
    QList<PullDownMenu::Item> items;
    items.append(panelMenuItem(tr("New folder inside"), QStringLiteral("folder.badge.plus"),
                               [library, folder] { library->createFolder(tr("New folder"), folder); }));
    const QString url = folder.url;
    items.append(panelMenuItem(tr("Show in File Manager"), QStringLiteral("folder"), [self, url] {
        if (self)
            self->reveal({url});
    }));
    // The Inbox is offered no "Delete folder" item.
    if (!isInbox) {
        items.append(panelMenuItem(tr("Delete folder"), QStringLiteral("trash"), [self, library, folder] {
            // The controller returns a sentence when it refused to delete and nullopt when it
            // deleted. An alert is shown only for a refusal and only while the panel exists.
            const std::optional<QString> refusal = library->deleteFolder(folder);
            if (refusal && self)
                self->alertRefusal(*refusal);
        }));
    }
    return items;
}

QList<PullDownMenu::Item> DetailLibraryPanel::detailMenuItems(const DetailLibraryModel::Entry& entry) const
{
    DetailLibraryController* library = &m_library;
    QPointer<DetailLibraryPanel> self(const_cast<DetailLibraryPanel*>(this));
    // The file path identifies the detail in the controller. "Edit info" marks it as the entry
    // being edited and then shows the shared browser window, where that editing happens.
    const QString path = entry.fileURL;
    QList<PullDownMenu::Item> items;
    items.append(panelMenuItem(tr("Edit info\u2026"), QStringLiteral("square.and.pencil"), [library, path] {
        library->setEditingInfoEntryID(path);
        DetailBrowserWindow::shared().show();
    }));
    items.append(
        panelMenuItem(tr("Rename"), QStringLiteral("pencil"), [library, path] { library->setRenamingEntryID(path); }));

    // Every folder but the one holding the detail; the library folder itself as "Library".
    const QString holder = QDir::cleanPath(QFileInfo(path).absolutePath());
    QList<PullDownMenu::Item> targets;
    for (const DetailLibraryController::FolderAtDepth& each : m_library.flattenedFolders()) {
        // Both sides are cleaned so that a trailing slash or dot segment does not defeat the
        // match. For example, a detail at /lib/Walls/a.detail has the holder /lib/Walls, and the
        // Walls folder is left out.
        if (QDir::cleanPath(each.folder.url) == holder)
            continue;
        const DetailLibraryModel::Folder folder = each.folder;
        // Depth 0 is the library folder, titled "Library". Depth 2 gets six spaces before the
        // name, so the submenu shows the tree through indentation.
        const QString title = each.depth == 0 ? tr("Library") : QString(3 * each.depth, QLatin1Char(' ')) + folder.name;
        PullDownMenu::Item target;
        target.title = title;
        target.action = [library, entry, folder] { library->move(entry, folder); };
        targets.append(target);
    }
    // "Move to" is left out when the detail's folder is the only folder.
    if (!targets.isEmpty()) {
        PullDownMenu::Item move = panelMenuItem(tr("Move to"), QStringLiteral("folder"), {});
        move.submenu = targets;
        items.append(move);
    }
    items.append(panelMenuItem(tr("Delete"), QStringLiteral("trash"), [self, library, entry] {
        const std::optional<QString> refusal = library->deleteEntry(entry);
        if (refusal && self)
            self->alertRefusal(*refusal);
    }));
    return items;
}

void DetailLibraryPanel::openMenu(int row, const QPoint& globalPosition)
{
    QList<PullDownMenu::Item> items;
    QString name;
    // Folders are checked before details. A row that is neither, such as a hint or a no-match
    // line, opens no menu.
    if (const DetailLibraryModel::Folder* folder = m_model->folder(row)) {
        // Whether the folder is the Inbox is read from the source index's IsInboxRole, which the
        // library model sets.
        items = folderActionItems(*folder, m_model->row(row).source.data(DetailLibraryModel::IsInboxRole).toBool());
        name = tr("Folder actions");
    } else if (const DetailLibraryModel::Entry* detail = m_model->entry(row)) {
        items = detailMenuItems(*detail);
        name = tr("Detail actions");
    } else {
        return;
    }
    auto* menu = new QMenu(this);
    // The menu deletes itself when it closes; m_lastMenu is a QPointer, so it then reads null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(name);
    PullDownMenu::fill(menu, items);
    m_lastMenu = menu;
    menu->popup(globalPosition);
}

void DetailLibraryPanel::alertRefusal(const QString& sentence)
{
    // A window-modal box on this panel's window. open() returns without waiting, and the box
    // deletes itself on close; its object name lets it be found.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Not deleted"), sentence, QMessageBox::Ok, window());
    box->setObjectName(QStringLiteral("detailNotDeleted"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setDefaultButton(QMessageBox::Ok);
    box->open();
}

// --- Placing -----------------------------------------------------------------------------------

void DetailLibraryPanel::activateRow(int row)
{
    // Does nothing for rows that are not details, for the detail whose name is being edited (that
    // click belongs to the rename field), or when no canvas is attached.
    const DetailLibraryModel::Entry* detail = m_model->entry(row);
    if (!detail || m_library.renamingEntryID() == detail->fileURL || !m_canvas)
        return;
    // Arms the detail by its record and repaints so the highlight shows without waiting for the
    // canvas's willChange round trip.
    m_canvas->armDetail(detail->record);
    m_view->viewport()->update();
    // The next click belongs to the sheet: keys (Escape) go to the drawing too.
    if (QWidget* sheet = m_canvas->pdfView())
        sheet->setFocus(Qt::OtherFocusReason);
}

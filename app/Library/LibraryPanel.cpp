/*
 * Builds the library panel: a header with the set pop-up and a set-actions menu, a filter row with
 * the list/grid toggle, a divider, and the tool list. The filter text becomes the model's query.
 * The toggle only writes a shared setting, and the panel applies the grid when that setting
 * reports a change. Library changes rebuild the header's menus. Activating a tool row selects its
 * set and, when a canvas is attached, starts a profile picker, applies a style or arms a stamp.
 * Renaming a set swaps the header controls for a temporary line edit until Return, Escape or a
 * focus loss.
 */
#include "LibraryPanel.h"

#include "LibraryController.h"
#include "LibraryDelegate.h"
#include "LibraryListView.h"
#include "LibraryModel.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/FilterField.h"
#include "Widgets/PanelViewToggle.h"
#include "Widgets/PersistentScroller.h"
#include "Widgets/PullDownMenu.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Symbols/SteelProfiles.h"
#include "ToolLibrary/BuiltinToolSets.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

LibraryPanel::LibraryPanel(LibraryController& library, QWidget* parent)
    : QWidget(parent), m_library(library), m_model(new LibraryModel(library, this))
{
    UtilityWindowStyle::applyDark(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.18));
    setPalette(palette);

    // Zero margins and spacing let the divider and the list reach the panel's edges.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // This row is the column's first item; openSetNameField finds it by that position, so nothing
    // may be added above it.
    auto* header = new QHBoxLayout();
    header->setContentsMargins(8, 8, 8, 8);
    header->setSpacing(4);
    m_setPopUp = new BarPopUp(tr("Tool set"), this);
    m_setPopUp->setAccessibleName(tr("Tool set"));
    header->addWidget(m_setPopUp);
    header->addStretch(1);
    m_setActions = new PullDownMenu(this);
    PullDownMenu::Face face;
    face.symbolName = QStringLiteral("ellipsis.circle");
    face.helpText = tr("Set actions");
    face.usesSystemInk = false;
    m_setActions->setFace(face);
    header->addWidget(m_setActions);
    column->addLayout(header);

    auto* filterRow = new QHBoxLayout();
    filterRow->setContentsMargins(8, 0, 8, 8);
    filterRow->setSpacing(6);
    m_filter = new FilterField(tr("Filter tools"), QMargins(6, 4, 6, 4), this);
    m_filter->clearButton()->setToolTip(tr("Clear filter"));
    filterRow->addWidget(m_filter, 1);
    m_toggle = new PanelViewToggle(this);
    filterRow->addWidget(m_toggle);
    column->addLayout(filterRow);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.3));
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    m_view = new LibraryListView(m_model, this);
    m_view->setAccessibleName(tr("Tools"));
    // Asked by the delegate when it paints; with no canvas or no armed stamp nothing is
    // highlighted.
    m_view->delegate()->armedToolID = [this]() -> std::optional<QUuid> {
        if (m_canvas && m_canvas->armedStamp())
            return m_canvas->armedStamp()->id;
        return std::nullopt;
    };
    new PersistentScroller(m_view->viewport());
    column->addWidget(m_view, 1);

    connect(m_view, &LibraryListView::toolClicked, this, &LibraryPanel::activateRow);
    connect(m_filter, &FilterField::textChanged, this, [this](const QString& text) {
        // The clear button shows for any non-empty text, even "  ", which the model still treats
        // as blank.
        m_filter->setClearButtonVisible(!text.isEmpty());
        m_model->setQuery(text);
    });
    connect(m_toggle, &PanelViewToggle::chosen, this,
            [](bool grid) { AppSettings::instance().setValue(gridKey, grid); });
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == gridKey)
            applyGrid();
    });
    connect(&library, &LibraryController::libraryChanged, this, &LibraryPanel::refreshHeader);
    // The stored state is applied directly, since no change signal fires for it.
    applyGrid();
    refreshHeader();
}

CanvasController* LibraryPanel::canvas() const
{
    return m_canvas;
}

void LibraryPanel::setCanvas(CanvasController* canvas)
{
    // The same canvas is a no-op, which avoids connecting its signal twice.
    if (m_canvas == canvas)
        return;
    if (m_canvas)
        disconnect(m_canvas, nullptr, this, nullptr);
    m_canvas = canvas;
    if (m_canvas) {
        // The armed highlight follows the canvas: redraw once its change has landed.
        connect(m_canvas, &CanvasController::willChange, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { m_view->viewport()->update(); }, Qt::QueuedConnection);
        });
    }
    // Repaints at once so a highlight drawn for the previous canvas goes away.
    m_view->viewport()->update();
}

void LibraryPanel::applyGrid()
{
    // A missing setting reads as false, so list mode is the default.
    const bool grid = AppSettings::instance().value(gridKey).toBool();
    m_toggle->setGrid(grid);
    m_view->setShowsGrid(grid);
}

void LibraryPanel::refreshHeader()
{
    const std::optional<ToolSet> active = m_library.activeSet();
    QList<BarPopUp::Item> items;
    for (const ToolSet& set : m_library.allSets()) {
        const QUuid id = set.id;
        items.append(
            BarPopUp::Item::choice(set.name, active && active->id == id, [this, id] { m_library.selectSet(id); }));
    }
    m_setPopUp->setItems(items);

    QList<PullDownMenu::Item> actions;
    auto item = [](const QString& title, std::function<void()> action) {
        PullDownMenu::Item made;
        made.title = title;
        made.action = std::move(action);
        return made;
    };
    // Rename is offered when no set is active or the active set is a user set, not for built-in
    // sets.
    if (!active || !LibraryController::isBuiltinSet(active->id)) {
        actions.append(item(tr("Rename set"), [this] {
            // The name is read when the item is chosen, not when the menu was built.
            const std::optional<ToolSet> set = m_library.activeSet();
            openSetNameField(set ? set->name : QString());
        }));
    }
    actions.append(item(tr("New set"), [this] {
        m_library.addSet(tr("New set"));
        // The field renames whichever set is active after addSet returns, starting from the same
        // default name.
        openSetNameField(tr("New set"));
    }));
    actions.append(PullDownMenu::Item::separator());
    actions.append(item(tr("Collapse all sections"), [this] { m_library.setAllSections(false); }));
    actions.append(item(tr("Expand all sections"), [this] { m_library.setAllSections(true); }));
    m_setActions->setItems(actions);
}

void LibraryPanel::openSetNameField(const QString& draft)
{
    // Any field already open is dropped without committing, so only one exists.
    closeSetNameField(false);
    const std::optional<ToolSet> active = m_library.activeSet();
    // The set is fixed at opening; with no active set the field can never commit.
    m_renamingSetID = active ? std::optional<QUuid>(active->id) : std::nullopt;
    m_setNameField = new QLineEdit(this);
    m_setNameField->setPlaceholderText(tr("Set name"));
    m_setNameField->setAccessibleName(tr("Set name"));
    m_setNameField->setText(draft);
    m_setNameField->selectAll();
    m_setNameField->installEventFilter(this);
    // The casts are unchecked and depend on the header row being the column's first layout item.
    auto* header = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    // Put first with stretch 100 so it takes the header's width while the pop-up and menu are
    // hidden.
    header->insertWidget(0, m_setNameField, 100);
    m_setPopUp->hide();
    m_setActions->hide();
    m_setNameField->show();
    m_setNameField->setFocus(Qt::OtherFocusReason);
}

void LibraryPanel::closeSetNameField(bool commit)
{
    if (!m_setNameField)
        return;
    QLineEdit* field = m_setNameField;
    // Cleared first so any re-entry through eventFilter finds no field and returns at once.
    m_setNameField = nullptr;
    const QString draft = field->text();
    const std::optional<QUuid> setID = m_renamingSetID;
    m_renamingSetID.reset();
    // The filter goes before the hide, so the focus loss that hiding can cause is not taken as a
    // commit.
    field->removeEventFilter(this);
    field->hide();
    // Deferred, since this can run inside the field's own event handling.
    field->deleteLater();
    m_setPopUp->show();
    m_setActions->show();
    // The name belongs to the set the field was opened for.
    const std::optional<ToolSet> active = m_library.activeSet();
    // For example, a field opened for set A discards its draft if set B is active when it closes.
    if (commit && setID && active && active->id == *setID)
        m_library.renameActiveSet(draft);
}

void LibraryPanel::activateRow(int rowIndex)
{
    // Guards against a row index from before the last rebuild.
    if (rowIndex < 0 || rowIndex >= m_model->rowCount())
        return;
    // Copied, because a reference into the model's rows would not outlive a rebuild set off while
    // handling the row.
    const LibraryModel::Row row = m_model->row(rowIndex);
    if (row.kind != LibraryModel::RowKind::tool)
        return;
    // A click on the tool being renamed does nothing.
    if (m_library.renamingToolID() == row.tool.id)
        return;
    // The set is selected even when no canvas is attached.
    if (row.selectsSet)
        m_library.selectSet(*row.selectsSet);
    if (!m_canvas)
        return;
    // Profile-picker tools take precedence over the tool's mode.
    if (const std::optional<SteelProfiles::Family> family = BuiltinToolSets::profilePickerFamily(row.tool.id)) {
        m_canvas->beginProfilePicker(*family);
    } else if (row.tool.mode == ToolPlacementMode::style) {
        m_canvas->applyStyle(row.tool);
    } else {
        m_canvas->armStamp(row.tool);
    }
    // Repaints so the armed highlight follows at once.
    m_view->viewport()->update();
}

bool LibraryPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The set-name field: Return and a click elsewhere keep the name, Escape leaves it.
    if (watched == m_setNameField) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and keypad Enter commit, Escape discards; the key is consumed so it doesn't
            // reach the line edit.
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                closeSetNameField(key != Qt::Key_Escape);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to a pop-up or to another window keeps the field open; any other reason
            // commits.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                closeSetNameField(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Builds a fixed note, a divider and a single-selection list over DetailFieldsModel, painted by
 * DetailFieldsDelegate. Input reaches the rows through eventFilter on the list and its viewport. A
 * left click in a value row's field, or Return, Enter or F2, goes to editRow. A click on the row's
 * menu button, a right click or the Menu key goes to openRowMenu. Menu actions run combine or
 * remove, which count the value's usage, ask through confirm, and only then call the model's
 * rename or remove. editRow holds the model while an editor is open, and the delegate's
 * closeEditor releases the hold.
 */
#include "Details/DetailFieldsView.h"

#include "Details/DetailFieldsDelegate.h"
#include "Widgets/PullDownMenu.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

DetailFieldsView::DetailFieldsView(DetailLibraryController& controller, QWidget* parent)
    : QWidget(parent), m_model(new DetailFieldsModel(controller, this)), m_delegate(new DetailFieldsDelegate(this)),
      m_list(new QListView(this))
{
    UtilityWindowStyle::applyDark(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* note = new QLabel(tr("Rename a value to change it on every detail carrying it. Combine folds one value into "
                               "another — the way two spellings become one company. Removing clears the value; the "
                               "details stay."),
                            this);
    note->setObjectName(QStringLiteral("vocabularyNote"));
    note->setWordWrap(true);
    note->setFont(UtilityWindowStyle::font(10));
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    note->setPalette(notePalette);
    note->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(note);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(UtilityWindowStyle::grey(0.30).name()));
    layout->addWidget(divider);

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setAccessibleName(tr("Companies, types and tags"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own edit triggers are off, so an editor opens through editRow, which sets the model's
    // hold before the editor appears.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setUniformItemSizes(false);
    m_list->setSpacing(1);
    m_list->setContentsMargins(8, 8, 8, 8);
    m_list->setMouseTracking(true);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, UtilityWindowStyle::grey(0.18));
    // Highlight is given the same grey as Base, so selecting a row does not repaint it in a
    // separate highlight colour.
    listPalette.setColor(QPalette::Highlight, UtilityWindowStyle::grey(0.18));
    m_list->setPalette(listPalette);
    // The viewport receives mouse presses and context-menu events, and the list itself receives
    // key presses; eventFilter handles both.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    // The rows stay put while a value is typed; the rescan that landed meanwhile follows.
    connect(
        m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] { m_model->setHeld(false); },
        Qt::QueuedConnection);
}

void DetailFieldsView::editRow(int row)
{
    // Out-of-range rows and rows of any kind other than value return here without touching the
    // hold.
    if (row < 0 || row >= m_model->rowCount() || m_model->row(row).kind != DetailFieldsModel::Kind::value)
        return;
    const QModelIndex index = m_model->index(row);
    // The hold is set before edit() so that rows do not move while the editor opens. If edit()
    // produced no editor, no closeEditor will follow to clear the hold, so it is released at once.
    m_model->setHeld(true);
    m_list->setCurrentIndex(index);
    m_list->edit(index);
    if (!m_list->indexWidget(index))
        m_model->setHeld(false);
}

void DetailFieldsView::openRowMenu(int row, const QPoint& at)
{
    if (row < 0 || row >= m_model->rowCount() || m_model->row(row).kind != DetailFieldsModel::Kind::value)
        return;
    // The row is copied because the menu lambdas capture it and run later, after the model may
    // have changed.
    const DetailFieldsModel::Row value = m_model->row(row);
    QList<PullDownMenu::Item> items;
    const QStringList others = m_model->others(row);
    // "Combine into" appears only when the section has other values. It gets one submenu entry per
    // other value, and each entry calls combine with this value's section and text and that value
    // as the target.
    if (!others.isEmpty()) {
        PullDownMenu::Item combineInto;
        combineInto.title = tr("Combine into");
        combineInto.symbolName = QStringLiteral("arrow.triangle.merge");
        QList<PullDownMenu::Item> targets;
        for (const QString& other : others) {
            PullDownMenu::Item target;
            target.title = other;
            target.action = [this, value, other] { combine(value.section, value.text, other); };
            targets << target;
        }
        combineInto.submenu = targets;
        items << combineInto;
    }
    PullDownMenu::Item remove;
    remove.title = tr("Remove");
    remove.symbolName = QStringLiteral("trash");
    remove.action = [this, value] { this->remove(value.section, value.text); };
    items << remove;

    // m_menu is a QPointer, so it is null once a previous WA_DeleteOnClose menu has been deleted.
    // A menu that is still open is closed before the new one replaces it.
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Value actions"));
    PullDownMenu::fill(menu, items);
    m_menu = menu;
    // `at` is in viewport coordinates, so it is mapped to global screen coordinates for popup.
    menu->popup(m_list->viewport()->mapToGlobal(at));
}

QString DetailFieldsView::combineMessage(const QString& value, const QString& target)
{
    // For example, ("Acme Inc", "Acme") gives "Combine “Acme Inc” into “Acme”?".
    return tr("Combine “%1” into “%2”?").arg(value, target);
}

QString DetailFieldsView::combineInformativeText(const QString& value, const QString& target, int count)
{
    // A count of 1 gets the singular sentence. Every other count, 0 included, uses the numbered
    // form, e.g. 3 gives "3 details carrying …".
    if (count == 1)
        return tr("The one detail carrying “%1” will carry “%2” instead.").arg(value, target);
    return tr("%1 details carrying “%2” will carry “%3” instead.").arg(QString::number(count), value, target);
}

QString DetailFieldsView::removalMessage(const QString& verb, const QString& value)
{
    // The verb comes from DetailFieldsModel::removalVerb, so both the question and the confirm
    // button use the section's own wording.
    return tr("%1 “%2”?").arg(verb, value);
}

QString DetailFieldsView::removalInformativeText(int count)
{
    if (count == 1)
        return tr("One detail carries it. The detail stays; the value is cleared.");
    return tr("%1 details carry it. The details stay; the value is cleared from all of them.").arg(count);
}

void DetailFieldsView::combine(DetailFieldsModel::Section section, const QString& value, const QString& target)
{
    // The usage is counted before asking, so the dialog shows how many details carry the value at
    // that moment.
    const int count = m_model->usage(section, value);
    // A combine is carried out as a rename of the value to the target, and only when the user
    // confirms.
    if (confirm(combineMessage(value, target), combineInformativeText(value, target, count), tr("Combine")))
        m_model->rename(section, value, target);
}

void DetailFieldsView::remove(DetailFieldsModel::Section section, const QString& value)
{
    const int count = m_model->usage(section, value);
    const QString verb = DetailFieldsModel::removalVerb(section);
    if (confirm(removalMessage(verb, value), removalInformativeText(count), verb))
        m_model->remove(section, value);
}

bool DetailFieldsView::confirm(const QString& message, const QString& informative, const QString& confirmTitle)
{
    // A stack-allocated modal box parented to the top-level window; exec blocks until it is
    // dismissed.
    QMessageBox box(window());
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(window()->windowTitle());
    box.setText(message);
    box.setInformativeText(informative);
    QPushButton* yes = box.addButton(confirmTitle, QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    // Cancel, Escape and closing the box all leave clickedButton different from yes, so each
    // counts as declined.
    return box.clickedButton() == yes;
}

bool DetailFieldsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            const QModelIndex index = m_list->indexAt(at);
            // Only left presses on value rows are taken here. Other buttons and other rows fall
            // through, and a right click comes back as the ContextMenu event below.
            if (index.isValid() && m_model->row(index.row()).kind == DetailFieldsModel::Kind::value &&
                mouse->button() == Qt::LeftButton) {
                const QRect rect = m_list->visualRect(index);
                // The menu rectangle is tested before the field rectangle, so where the two
                // overlap the menu wins.
                if (DetailFieldsDelegate::menuRect(rect).contains(at)) {
                    m_list->setCurrentIndex(index);
                    openRowMenu(index.row(), DetailFieldsDelegate::menuRect(rect).bottomLeft());
                    return true;
                }
                if (DetailFieldsDelegate::fieldRect(rect).contains(at)) {
                    editRow(index.row());
                    return true;
                }
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            const QModelIndex index = m_list->indexAt(menuEvent->pos());
            // Any valid row consumes the context menu, but openRowMenu itself ignores rows that
            // are not values.
            if (index.isValid()) {
                m_list->setCurrentIndex(index);
                openRowMenu(index.row(), menuEvent->pos());
                return true;
            }
        }
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_list->currentIndex();
        // Keys count only when the current row has no open editor and no modifier is held, so
        // Return typed inside an editor stays with the editor.
        if (current.isValid() && !m_list->indexWidget(current) && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2) {
                editRow(current.row());
                return true;
            }
            if (key->key() == Qt::Key_Menu) {
                openRowMenu(current.row(), DetailFieldsDelegate::menuRect(m_list->visualRect(current)).bottomLeft());
                return true;
            }
        }
    }
    // Everything not consumed above goes on to the default handling.
    return QWidget::eventFilter(watched, event);
}

/*
 * Builds and rebuilds the properties bar's group row inside one horizontal layout. refresh()
 * clears the row, runs the builder for the row kind fixed at construction, then drops any kept
 * widget that the new build did not place. Each part is created afresh on every refresh except the
 * group name field and the transform buttons, which clearRow() only lifts out of the layout so
 * that their typed text survives. Button actions hold the canvas through a QPointer and do nothing
 * once it is gone. The scale and frame actions look up the group again when clicked, while the
 * name field and "Edit group" use the group they were built for.
 */
#include "GroupControls.h"
#include "TransformControls.h"
#include "Widgets/AccessibleName.h"

#include "Canvas/CanvasController.h"
#include "Measuring/CalibrationSession.h"
#include "SheetView/DrawingView.h"
#include "Tools/MoveCopySession.h"
#include "Widgets/SymbolButton.h"
#include "Widgets/SymbolImages.h"

#include "Measurement/PageCalibration.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace {

// Millimetres per page point of a scale 1:1.
constexpr double oneToOne = 25.4 / 72;

// Shared by the instance badge's text and the accent of the "copy as instance" symbol button, so
// the two read as belonging together.
QColor badgeAccent()
{
    return QColor::fromRgbF(0.55f, 0.70f, 0.90f);
}

// The 10 pt font of every caption, text button, name field and frame toggle in the row.
QFont captionFont()
{
    QFont font;
    font.setPointSizeF(10);
    return font;
}

// The tooltip follows the state the toggle was built with: it tells what a click will do from
// there.
QString frameHelp(bool framed)
{
    return framed ? QObject::tr("The group wears its frame — border, background, and its name and scale beneath. "
                                "Click to remove it")
                  : QObject::tr("Frame the group: border, background, and its name and scale beneath, so its extent "
                                "and scale read at a glance");
}

} // namespace

// The row kind is set here and never changes; the first build happens right away, so the parts
// exist as soon as the widget does.
GroupControls::GroupControls(CanvasController& canvas, Row row, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_row(row), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    refresh();
}

// The order decides overlapping cases. A single pinned grouped markup gives pinned, not identity.
// Two markups with one pinned also give pinned. With nothing selected and no group being edited,
// or with one ungrouped markup, there is no group row.
std::optional<GroupControls::Row> GroupControls::rowFor(const CanvasController& canvas)
{
    const QSet<QUuid>& selected = canvas.selectedIDs();
    if (!selected.isEmpty() && canvas.selectionContainsPinned())
        return Row::pinned;
    if (selected.size() >= 2)
        return Row::multiSelection;
    if (selected.isEmpty() && canvas.editingGroupID())
        return Row::editingGroup;
    if (selected.size() == 1 && canvas.selectionGroupID())
        return Row::identity;
    return std::nullopt;
}

// Scales are stored as millimetres per page point, so denominator n becomes n × 25.4 / 72. For
// example, 1:100 is about 35.28. A current value is ticked when it lies within 0.2 % of that. No
// current value ticks "Sheet scale". A value matching no common scale is appended as a ticked
// entry, labelled by PageCalibration, whose action does nothing.
QList<BarPopUp::Item> GroupControls::scaleItems(std::optional<double> current,
                                                const std::function<void(std::optional<double>)>& set)
{
    QList<BarPopUp::Item> items;
    items.append(BarPopUp::Item::choice(tr("Sheet scale"), !current, [set] { set(std::nullopt); }));
    items.append(BarPopUp::Item::separator());
    bool matched = false;
    for (const double n : CalibrationSession::commonScales()) {
        const double scale = n * oneToOne;
        // Relative rather than absolute tolerance: for 1:100, 35.30 against 35.278 differs by
        // about 0.06 % and is ticked.
        const bool checked = current && std::abs(*current - scale) / scale < 0.002;
        matched = matched || checked;
        items.append(
            BarPopUp::Item::choice(QStringLiteral("1:%1").arg(qint64(n)), checked, [set, scale] { set(scale); }));
    }
    if (current && !matched)
        items.append(BarPopUp::Item::choice(PageCalibration{*current}.scaleLabel(), true, [] {}));
    return items;
}

// Static so the bar can place the same button outside this row. The connection's context is the
// button, so the action goes with it, and the guarded pointer skips the call once the canvas is
// gone.
QToolButton* GroupControls::makeFinishGroupButton(CanvasController& canvas, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("finishGroup"));
    button->setText(tr("Finish group"));
    button->setToolTip(tr("Finish editing the group (Esc)"));
    button->setAutoRaise(true);
    button->setFont(captionFont());
    QPointer<CanvasController> target(&canvas);
    connect(button, &QToolButton::clicked, button, [target] {
        if (target)
            target->endEditingGroup();
    });
    return button;
}

// Searches only the parts recorded in m_rowWidgets, returning the first with that object name. The
// transform buttons are never recorded, so their buttons cannot be found here.
QToolButton* GroupControls::button(const QString& name) const
{
    for (QWidget* widget : m_rowWidgets) {
        if (auto* button = qobject_cast<QToolButton*>(widget); button && button->objectName() == name)
            return button;
    }
    return nullptr;
}

// clearRow must run first: it detaches the kept name field and transform buttons, so that the
// checks below can tell whether this build placed them again.
void GroupControls::refresh()
{
    clearRow();
    switch (m_row) {
    case Row::multiSelection:
        buildMultiSelection();
        break;
    case Row::editingGroup:
        buildEditingGroup();
        break;
    case Row::pinned:
        buildPinned();
        break;
    case Row::identity:
        // An identity row whose selection no longer has a group is left empty apart from the
        // stretch.
        if (const std::optional<QUuid> group = m_canvas.selectionGroupID())
            buildIdentity(*group);
        break;
    }
    // A name field whose group is no longer shown goes.
    if (m_nameField && m_layout->indexOf(m_nameField) < 0) {
        m_nameField->removeEventFilter(this);
        m_nameField->deleteLater();
        m_nameField = nullptr;
        m_nameKey.clear();
        m_nameGroup.reset();
    }
    // Only the multi-selection build places the transform buttons; any other row drops them. Both
    // pointers are nulled by hand because deleteLater leaves the QPointer set until the deletion
    // actually happens.
    if (m_transforms && m_layout->indexOf(m_transforms) < 0) {
        m_transforms->deleteLater();
        m_transforms = nullptr;
    }
    // The trailing stretch takes the spare width, so the parts sit together at the start of the
    // row.
    m_layout->addStretch(0);
}

void GroupControls::clearRow()
{
    // The name field and the transform buttons are kept out of the layout until the
    // rebuild places them again.
    if (m_nameField)
        m_layout->removeWidget(m_nameField);
    if (m_transforms)
        m_layout->removeWidget(m_transforms);
    // Takes every item, spacers included. Widgets go through deleteLater, so a button whose click
    // led to this refresh can finish its signal before it is destroyed.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != m_nameField && widget != m_transforms)
            widget->deleteLater();
        delete item;
    }
    // These point at widgets now scheduled for deletion. Nulling them makes the accessors return
    // null until a build sets them again.
    m_rowWidgets.clear();
    m_badge = nullptr;
    m_scaleMenu = nullptr;
    m_frameToggle = nullptr;
    m_caption = nullptr;
}

void GroupControls::buildIdentity(const QUuid& group)
{
    // The key joins "group-name-" to the group's id, uppercase and without braces. An unchanged
    // key keeps the existing field and whatever has been typed in it.
    const QString key = QStringLiteral("group-name-") + group.toString(QUuid::WithoutBraces).toUpper();
    if (!m_nameField || m_nameKey != key) {
        if (m_nameField) {
            // The filter comes off before the old field is scheduled for deletion, so its last
            // events no longer reach commitName or revertName.
            m_nameField->removeEventFilter(this);
            m_nameField->deleteLater();
        }
        m_nameField = new QLineEdit(this);
        m_nameField->setObjectName(key);
        m_nameField->setPlaceholderText(tr("Group name"));
        m_nameField->setToolTip(tr("Name this group — the name shows here whenever it is selected"));
        AccessibleName::followToolTip(m_nameField);
        m_nameField->setFont(captionFont());
        m_nameField->setFixedWidth(92);
        m_nameField->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(26, 26, 26); color: white; "
                                                  "border: none; border-radius: 4px; padding: 2px 4px; }"));
        // The field starts from the selected group's stored name, or empty when it has none.
        m_nameField->setText(m_canvas.selectionGroupName().value_or(QString()));
        m_nameField->installEventFilter(this);
        connect(m_nameField, &QLineEdit::returnPressed, this, [this] {
            commitName();
            giveFocusToSheet();
        });
        // Recorded so that commitName and revertName act on this group even after the selection
        // has changed.
        m_nameKey = key;
        m_nameGroup = group;
    }
    m_layout->addWidget(m_nameField);
    m_rowWidgets.append(m_nameField);

    // The badge appears only when the selection is an instance. The same count is used in its text
    // and in its tooltip.
    if (m_canvas.selectionInstanceID()) {
        const int copies = m_canvas.selectionInstanceCount();
        m_badge = new QLabel(QStringLiteral("· %1 instances").arg(copies), this);
        QFont font = captionFont();
        font.setWeight(QFont::DemiBold);
        m_badge->setFont(font);
        QPalette palette = m_badge->palette();
        palette.setColor(QPalette::WindowText, badgeAccent());
        m_badge->setPalette(palette);
        m_badge->setToolTip(tr("Linked copies of one definition — reshaping or restyling any of them changes all "
                               "%1; position and typed text stay each copy's own")
                                .arg(copies));
        m_layout->addWidget(m_badge);
        m_rowWidgets.append(m_badge);
    }
}

void GroupControls::buildMultiSelection()
{
    // Only when the selection forms one group does the row show that group's name, scale and
    // frame. Otherwise it shows a count caption such as "3 markups".
    const std::optional<QUuid> group = m_canvas.selectionGroupID();
    QPointer<CanvasController> canvas(&m_canvas);
    if (group) {
        buildIdentity(*group);
        m_scaleMenu = new BarPopUp(tr("The group's own scale — a scaled view: measurements, typed dimensions and "
                                      "placed profiles inside it read this scale instead of the sheet's"),
                                   this);
        m_scaleMenu->setLabel(tr("Group scale"));
        // The scale is read once at build time for the ticks. The chosen value goes to whichever
        // group is selected when the item is picked, and nothing happens if none is.
        m_scaleMenu->setItems(scaleItems(m_canvas.selectionGroupScaleMMPerPoint(), [canvas](std::optional<double> s) {
            if (!canvas)
                return;
            if (const std::optional<QUuid> target = canvas->selectionGroupID())
                canvas->setGroupScale(s, *target);
        }));
        m_layout->addWidget(m_scaleMenu);
        m_rowWidgets.append(m_scaleMenu);
        makeFrameToggle(m_canvas.selectionGroupFramed(), [canvas](bool framed) {
            if (!canvas)
                return;
            if (const std::optional<QUuid> target = canvas->selectionGroupID())
                canvas->setGroupFramed(framed, *target);
        });
    } else {
        m_caption = new QLabel(QStringLiteral("%1 markups").arg(m_canvas.selectedIDs().size()), this);
        m_caption->setFont(captionFont());
        m_caption->setForegroundRole(QPalette::PlaceholderText);
        m_layout->addWidget(m_caption);
        m_rowWidgets.append(m_caption);
    }
    addDivider();
    // The transform buttons are reused and updated rather than rebuilt, so text typed in them
    // survives the rebuild; they sit between two dividers.
    if (!m_transforms)
        m_transforms = new TransformControls(&m_canvas, this);
    else
        m_transforms->refresh();
    m_layout->addWidget(m_transforms);
    addDivider();
    // Added only when the canvas allows grouping, whereas the instance command below is always
    // present and merely disabled when a copy cannot begin.
    if (m_canvas.canGroupSelection()) {
        addCommand(QStringLiteral("group"), QStringLiteral("square.on.square.squareshape.controlhandles"), tr("Group"),
                   tr("Group — the selection becomes one thing (⌘G)"), [canvas] {
                       if (canvas)
                           canvas->groupSelectedMarkups();
                   });
    }
    QToolButton* instance = addCommand(
        QStringLiteral("copyAsInstance"), QStringLiteral("link.badge.plus"), tr("Instance"),
        tr("Copy as instance: click a start point, then where the linked copy goes — editing any instance edits "
           "them all"),
        [canvas] {
            if (canvas)
                MoveCopySession::begin(*canvas, MoveCopySession::Mode::copyInstance);
        },
        MoveCopySession::canBegin(m_canvas, MoveCopySession::Mode::copyInstance));
    // The accent applies only when a symbol button was made. The text fallback keeps the plain
    // look.
    if (auto* symbol = qobject_cast<SymbolButton*>(instance))
        symbol->setAccent(badgeAccent());
    if (group) {
        // Unlike the scale and frame actions, this one captures the id at build time and opens
        // that group when clicked.
        const QUuid id = *group;
        auto* edit = new QToolButton(this);
        edit->setObjectName(QStringLiteral("editGroup"));
        edit->setText(tr("Edit group"));
        edit->setToolTip(tr("Edit the parts of this group one by one"));
        edit->setAutoRaise(true);
        edit->setFont(captionFont());
        connect(edit, &QToolButton::clicked, this, [canvas, id] {
            if (canvas)
                canvas->beginEditingGroup(id);
        });
        m_layout->addWidget(edit);
        m_rowWidgets.append(edit);
    }
    if (m_canvas.canUngroupSelection()) {
        addCommand(QStringLiteral("ungroup"), QStringLiteral("square.on.square.dashed"), tr("Ungroup"),
                   tr("Ungroup — back to separate markups (⇧⌘G)"), [canvas] {
                       if (canvas)
                           canvas->ungroupSelectedMarkups();
                   });
    }
    // Library, pin and delete end every multi-selection row, whatever the selection holds.
    addDivider();
    addCommand(QStringLiteral("addToLibrary"), QStringLiteral("books.vertical"), tr("Library"),
               tr("Add to library as one tool"), [canvas] {
                   if (canvas)
                       canvas->addSelectionToLibrary();
               });
    addCommand(QStringLiteral("pin"), QStringLiteral("pin"), tr("Pin"), tr("Pin — lock against changes until unpinned"),
               [canvas] {
                   if (canvas)
                       canvas->setSelectionPinned(true);
               });
    addCommand(QStringLiteral("delete"), QStringLiteral("trash"), tr("Delete"), tr("Delete selection"), [canvas] {
        if (canvas)
            canvas->deleteSelection();
    });
}

void GroupControls::buildEditingGroup()
{
    const std::optional<QUuid> group = m_canvas.editingGroupID();
    // A group with no members yet, or no editing group at all, gets the "New group" caption. With
    // no group, the scale menu ticks "Sheet scale".
    const bool hasMembers = group && !m_canvas.markupsInGroup(*group).isEmpty();
    m_caption = new QLabel(hasMembers ? tr("In the group — what you draw or place joins it")
                                      : tr("New group — what you draw or place joins it"),
                           this);
    m_caption->setFont(captionFont());
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_layout->addWidget(m_caption);
    m_rowWidgets.append(m_caption);
    QPointer<CanvasController> canvas(&m_canvas);
    m_scaleMenu = new BarPopUp(tr("The group's own scale — a scaled view: measurements, typed dimensions and "
                                  "placed profiles inside it read this scale instead of the sheet's"),
                               this);
    m_scaleMenu->setLabel(tr("Group scale"));
    m_scaleMenu->setItems(
        scaleItems(group ? m_canvas.groupScale(*group) : std::nullopt, [canvas](std::optional<double> scale) {
            if (canvas && canvas->editingGroupID())
                canvas->setGroupScale(scale, *canvas->editingGroupID());
        }));
    m_layout->addWidget(m_scaleMenu);
    m_rowWidgets.append(m_scaleMenu);
    makeFrameToggle(m_canvas.editingGroupFramed(), [canvas](bool framed) {
        if (canvas && canvas->editingGroupID())
            canvas->setGroupFramed(framed, *canvas->editingGroupID());
    });
    QToolButton* finish = makeFinishGroupButton(m_canvas, this);
    m_layout->addWidget(finish);
    m_rowWidgets.append(finish);
}

void GroupControls::buildPinned()
{
    auto* pin = new QLabel(this);
    // The icon is drawn only when the symbol image exists. Otherwise the label stays empty but
    // still holds its place at the head of the row.
    if (SymbolImages::has(QStringLiteral("pin.fill")))
        pin->setPixmap(SymbolImages::icon(QStringLiteral("pin.fill"), 10, QColor(160, 160, 160)).pixmap(10, 10));
    m_layout->addWidget(pin);
    m_rowWidgets.append(pin);
    // "Pinned" is shown for exactly one selected markup; any other count reads "Pinned group".
    m_caption = new QLabel(m_canvas.selectedIDs().size() == 1 ? tr("Pinned") : tr("Pinned group"), this);
    m_caption->setFont(captionFont());
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_layout->addWidget(m_caption);
    m_rowWidgets.append(m_caption);
    auto* unpin = new QToolButton(this);
    unpin->setObjectName(QStringLiteral("unpin"));
    unpin->setText(tr("Unpin"));
    unpin->setToolTip(tr("Unlock for editing"));
    unpin->setAutoRaise(true);
    unpin->setFont(captionFont());
    QPointer<CanvasController> canvas(&m_canvas);
    connect(unpin, &QToolButton::clicked, this, [canvas] {
        if (canvas)
            canvas->setSelectionPinned(false);
    });
    m_layout->addWidget(unpin);
    m_rowWidgets.append(unpin);
}

QToolButton* GroupControls::addCommand(const QString& name, const QString& symbol, const QString& title,
                                       const QString& help, const std::function<void()>& action, bool enabled)
{
    QToolButton* button = nullptr;
    // A 24-pixel symbol button when the image exists; otherwise a flat text button carrying the
    // title. Name, tooltip, enabled state and action are set the same way for both.
    if (SymbolImages::has(symbol)) {
        button = new SymbolButton(symbol, 24, this);
    } else {
        button = new QToolButton(this);
        button->setText(title);
        button->setAutoRaise(true);
        button->setFont(captionFont());
    }
    button->setObjectName(name);
    button->setToolTip(help);
    button->setEnabled(enabled);
    connect(button, &QToolButton::clicked, this, action);
    m_layout->addWidget(button);
    m_rowWidgets.append(button);
    return button;
}

QToolButton* GroupControls::makeFrameToggle(bool framed, const std::function<void(bool)>& set)
{
    m_frameToggle = new QToolButton(this);
    m_frameToggle->setObjectName(QStringLiteral("frame"));
    m_frameToggle->setText(framed ? QStringLiteral("☑ ") + tr("Frame") : QStringLiteral("☐ ") + tr("Frame"));
    // The box drawn before the word is its checked state, which a screen reader says itself.
    m_frameToggle->setAccessibleName(tr("Frame"));
    m_frameToggle->setCheckable(true);
    m_frameToggle->setChecked(framed);
    m_frameToggle->setFont(captionFont());
    m_frameToggle->setToolTip(frameHelp(framed));
    m_frameToggle->setStyleSheet(framed ? QStringLiteral("QToolButton { color: white; background: rgb(82, 115, 148); "
                                                         "border: none; border-radius: 5px; padding: 3px 6px; }")
                                        : QStringLiteral("QToolButton { color: rgb(179, 179, 179); background: "
                                                         "rgb(71, 71, 71); border: none; border-radius: 5px; "
                                                         "padding: 3px 6px; }"));
    // The click sends the inverse of the state captured at build time, not the button's own
    // checked state, so the toggle shows the new value only after the next refresh.
    connect(m_frameToggle, &QToolButton::clicked, this, [set, framed] { set(!framed); });
    m_layout->addWidget(m_frameToggle);
    m_rowWidgets.append(m_frameToggle);
    return m_frameToggle;
}

void GroupControls::addDivider()
{
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(16);
    m_layout->addWidget(divider);
    m_rowWidgets.append(divider);
}

bool GroupControls::eventFilter(QObject* watched, QEvent* event)
{
    // A field being destroyed still gets its FocusOut, but is no line edit any more: the checked
    // cast passes it over instead of reading the guarded pointer as one.
    auto* field = event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut
                      ? qobject_cast<QLineEdit*>(watched)
                      : nullptr;
    if (field && field == m_nameField) {
        // Escape is consumed: the field never sees it, its text goes back to the stored name and
        // the focus returns to the sheet.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            revertName();
            giveFocusToSheet();
            return true;
        }
        // A focus loss commits and still passes the event on to the field. Every other event
        // passes through untouched.
        if (event->type() == QEvent::FocusOut)
            commitName();
    }
    return QWidget::eventFilter(watched, event);
}

void GroupControls::commitName()
{
    // Written to the group the field was built for, whatever is selected by now.
    if (!m_nameField || !m_nameGroup)
        return;
    // The name is written as typed, an empty text included.
    m_canvas.setGroupName(m_nameField->text(), *m_nameGroup);
}

void GroupControls::revertName()
{
    if (!m_nameField || !m_nameGroup)
        return;
    const QList<Markup> members = m_canvas.markupsInGroup(*m_nameGroup);
    // The stored name is read from the group's first member. A group with no members leaves the
    // field empty.
    m_nameField->setText(members.isEmpty() ? QString() : members.first().groupName.value_or(QString()));
}

void GroupControls::giveFocusToSheet()
{
    // The window is activated before the view takes focus, so the focus lands even when another
    // window was active. Without a view, nothing moves.
    if (DrawingView* view = m_canvas.pdfView()) {
        view->window()->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
    }
}

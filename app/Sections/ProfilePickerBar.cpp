/*
 * Shows the floating bar for a running ProfilePickerSession. It has the family title, the sheet's
 * scale line, bolt view and detail toggles for structural bolts, a filter field, the list of
 * matching sections and a property grid for the section in detail. The bar keeps no picking state
 * of its own. Clicks, typing and hover go to the session, and the session's signals bring the
 * toggles, list and grid back in line. Hover is tracked through event filters on the list viewport
 * and the parent widget. followPointer() queues a single recheck of the row under the cursor
 * whenever rows may have moved beneath a still pointer.
 */
#include "ProfilePickerBar.h"

#include "ProfilePickerRowDelegate.h"
#include "ProfilePickerSession.h"

#include "Canvas/CanvasController.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int listWidth = 250;

QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Secondary text is the dimmed white used for symbols, units and the empty-list note; otherwise
// the text is plain white.
QLabel* caption2(const QString& text, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UtilityWindowStyle::font(11));
    label->setStyleSheet(secondary ? QStringLiteral("color: rgba(255, 255, 255, 140);")
                                   : QStringLiteral("color: white;"));
    return label;
}

QPushButton* toggle(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(UtilityWindowStyle::font(12));
    button->setCursor(Qt::ArrowCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // NoFocus keeps keyboard focus where it was when a toggle is clicked.
    button->setCheckable(true);
    return button;
}

void setToggleLook(QPushButton* button, bool active)
{
    // The checked state and the colours are set together, so a toggle's look always matches the
    // session value that refreshToggles() passes in.
    button->setChecked(active);
    // Active: the tool bar's accent; inactive: grey 0.28 with text at 0.78.
    button->setStyleSheet(active
                              ? QStringLiteral("QPushButton { color: white; background: rgb(82, 115, 148);"
                                               " border: none; border-radius: 5px; padding: 3px 8px; }")
                              : QStringLiteral("QPushButton { color: rgb(199, 199, 199); background: rgb(71, 71, 71);"
                                               " border: none; border-radius: 5px; padding: 3px 8px; }"));
}

} // namespace

ProfilePickerBar::ProfilePickerBar(CanvasController* canvas, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_session(canvas ? canvas->session<ProfilePickerSession>() : nullptr)
{
    setObjectName(QStringLiteral("ProfilePickerBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(UtilityWindowStyle::darkPalette());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 9, 12, 9);
    column->setSpacing(8);
    // SetFixedSize makes the bar take exactly its contents' size, so it grows and shrinks as the
    // bolt row, list height and grid change.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The family and the close button.
    auto* header = row(8);
    m_title = new QLabel(this);
    m_title->setFont(UtilityWindowStyle::font(12, QFont::DemiBold));
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(PanelSymbols::icon(PanelSymbols::Symbol::xmark, 9, UtilityWindowStyle::grey(0.78), 1.6));
    m_close->setToolTip(tr("Close without placing (Esc)"));
    m_close->setAccessibleName(tr("Close without placing (Esc)"));
    header->addWidget(m_title);
    header->addSpacing(12);
    header->addStretch(1);
    header->addWidget(m_close);
    column->addLayout(header);

    // The sheet's scale.
    m_scale = new QLabel(this);
    m_scale->setFont(UtilityWindowStyle::font(11));
    column->addWidget(m_scale);

    // Bolts: the view and the detail.
    m_boltRow = new QWidget(this);
    auto* bolts = new QHBoxLayout(m_boltRow);
    bolts->setContentsMargins(0, 0, 0, 0);
    bolts->setSpacing(4);
    m_plan = toggle(SteelProfiles::displayName(SteelProfiles::BoltView::plan), m_boltRow);
    m_elevation = toggle(SteelProfiles::displayName(SteelProfiles::BoltView::elevation), m_boltRow);
    auto* divider = new QFrame(m_boltRow);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(14);
    divider->setStyleSheet(QStringLiteral("color: rgb(90, 90, 90);"));
    m_simple = toggle(tr("Simple"), m_boltRow);
    m_detailed = toggle(tr("Detailed"), m_boltRow);
    for (QWidget* w :
         {static_cast<QWidget*>(m_plan), static_cast<QWidget*>(m_elevation), static_cast<QWidget*>(divider),
          static_cast<QWidget*>(m_simple), static_cast<QWidget*>(m_detailed)})
        bolts->addWidget(w);
    bolts->addStretch(1);
    column->addWidget(m_boltRow);

    // The filter: Escape closes the picker, Return does nothing.
    m_filter = new QLineEdit(this);
    m_filter->setFont(UtilityWindowStyle::font(12));
    m_filter->setPlaceholderText(tr("Filter — 310, 46.2…"));
    m_filter->setAccessibleName(tr("Filter sections"));
    m_filter->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgb(30, 30, 30);"
                                           " border: 1px solid rgb(90, 90, 90); border-radius: 5px;"
                                           " padding: 2px 5px; }"));
    // The filter passes its key presses through eventFilter(), which handles Escape.
    m_filter->installEventFilter(this);
    column->addWidget(m_filter);

    // The list and the properties, two points apart.
    auto* listAndGrid = new QVBoxLayout();
    listAndGrid->setContentsMargins(0, 0, 0, 0);
    listAndGrid->setSpacing(2);
    m_model = new QStandardItemModel(this);
    m_list = new QListView(this);
    m_list->setAccessibleName(tr("Sections"));
    m_list->setModel(m_model);
    // The delegate asks the session for the hovered designation at each paint, so the highlight
    // follows the session and not the view's own hover state.
    m_list->setItemDelegate(new ProfilePickerRowDelegate(
        [this]() -> std::optional<QString> { return m_session ? m_session->hovered() : std::nullopt; }, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContentsMargins(0, 6, 0, 6);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    m_list->setFixedWidth(listWidth);
    // The note is a child of the viewport and is placed over the first row's area, shown only when
    // the list is empty.
    m_empty = caption2(tr("No section matches"), m_list->viewport(), true);
    m_empty->move(6, 6);
    m_empty->adjustSize();
    m_empty->hide();
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QString designation = index.data(ProfilePickerRowDelegate::designationRole).toString();
        if (ProfilePickerSession* open = session())
            open->pick(designation);
    });
    // Scrolling moves rows under a still pointer, so the hovered row must be worked out again.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProfilePickerBar::followPointer);
    listAndGrid->addWidget(m_list);

    m_grid = new QWidget(this);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(10);
    m_gridLayout->setVerticalSpacing(2);
    m_gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    listAndGrid->addWidget(m_grid);
    column->addLayout(listAndGrid);

    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            ProfilePickerSession::close(*m_canvas);
    });
    connect(m_filter, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (ProfilePickerSession* open = session())
            open->setFilter(text);
    });
    // Each toggle reaches the session only while it is running; a click after it stops does
    // nothing.
    const auto choose = [this](QPushButton* button, const std::function<void(ProfilePickerSession&)>& set) {
        connect(button, &QPushButton::clicked, this, [this, set] {
            if (ProfilePickerSession* open = session())
                set(*open);
        });
    };
    choose(m_plan, [](ProfilePickerSession& s) { s.setBoltView(SteelProfiles::BoltView::plan); });
    choose(m_elevation, [](ProfilePickerSession& s) { s.setBoltView(SteelProfiles::BoltView::elevation); });
    choose(m_simple, [](ProfilePickerSession& s) { s.setBoltDetailed(false); });
    choose(m_detailed, [](ProfilePickerSession& s) { s.setBoltDetailed(true); });

    if (m_session) {
        // Filter and bolt changes can change the sections, the toggles and the bar's size, so all
        // three are refreshed before the canvas redraws its chrome.
        const auto relist = [this] {
            refreshToggles();
            refreshList();
            if (m_canvas)
                m_canvas->refreshChrome();
        };
        connect(m_session, &ProfilePickerSession::filterChanged, this, relist);
        connect(m_session, &ProfilePickerSession::boltViewChanged, this, relist);
        connect(m_session, &ProfilePickerSession::boltDetailedChanged, this, relist);
        // The viewport repaint lets the delegate redraw the hover; the canvas chrome is refreshed
        // only when the section in detail actually changed.
        connect(m_session, &ProfilePickerSession::hoveredChanged, this, [this] {
            m_list->viewport()->update();
            const QString before = m_shownDetail;
            refreshGrid();
            if (before != m_shownDetail && m_canvas)
                m_canvas->refreshChrome();
        });
    }
    // The parent's moves and resizes also shift the rows on screen; sync() fills the bar from the
    // session if it is already running.
    watchParent(parentWidget());
    sync();
}

ProfilePickerSession* ProfilePickerBar::session() const
{
    return m_session && m_session->isRunning() ? m_session.data() : nullptr;
}

QPushButton* ProfilePickerBar::boltViewToggle(SteelProfiles::BoltView view) const
{
    return view == SteelProfiles::BoltView::plan ? m_plan : m_elevation;
}

void ProfilePickerBar::sync()
{
    ProfilePickerSession* open = session();
    if (!open)
        return;
    m_title->setText(SteelProfiles::pluralName(open->family()));
    const std::optional<PageCalibration> working = m_canvas ? m_canvas->workingCalibration() : std::nullopt;
    m_scale->setText(ProfilePickerSession::scaleLine(working));
    // Without a working calibration the scale line is drawn in the warning colour instead of
    // dimmed white.
    m_scale->setStyleSheet(working ? QStringLiteral("color: rgba(255, 255, 255, 140);")
                                   : QStringLiteral("color: rgb(255, 159, 10);"));
    // The text is set only when it differs, which leaves the cursor and selection in the field
    // alone while the user types.
    if (m_filter->text() != open->filter())
        m_filter->setText(open->filter());
    refreshToggles();
    refreshList();
}

void ProfilePickerBar::refreshToggles()
{
    ProfilePickerSession* open = session();
    if (!open)
        return;
    // The bolt toggles appear only for the structural bolt family.
    m_boltRow->setVisible(open->family() == SteelProfiles::Family::structuralBolt);
    setToggleLook(m_plan, open->boltView() == SteelProfiles::BoltView::plan);
    setToggleLook(m_elevation, open->boltView() == SteelProfiles::BoltView::elevation);
    setToggleLook(m_simple, !open->boltDetailed());
    setToggleLook(m_detailed, open->boltDetailed());
}

void ProfilePickerBar::refreshList()
{
    ProfilePickerSession* open = session();
    if (!open)
        return;
    const QList<SteelProfiles::Section> sections = open->sections();
    QStringList listed;
    listed.reserve(sections.size());
    for (const SteelProfiles::Section& section : sections)
        listed.append(section.designation);
    // The model is rebuilt only when the designations change. m_hasListed makes the first call
    // build it even when there are no sections, because an empty list equals the initial m_listed.
    if (!m_hasListed || listed != m_listed) {
        m_hasListed = true;
        m_listed = listed;
        m_model->clear();
        for (const SteelProfiles::Section& section : sections) {
            auto* item = new QStandardItem(ProfilePickerSession::rowTitle(section));
            const QString size = ProfilePickerSession::sizeText(section);
            item->setData(section.designation, ProfilePickerRowDelegate::designationRole);
            item->setData(size, ProfilePickerRowDelegate::sizeRole);
            item->setData(ProfilePickerSession::rowTitle(section) + QStringLiteral(", ") + size,
                          Qt::AccessibleTextRole);
            item->setToolTip(section.displayName);
            m_model->appendRow(item);
        }
        // The list's height comes from the row count, and the fixed-size layout then resizes the
        // bar.
        m_list->setFixedHeight(ProfilePickerSession::listHeight(sections.size()));
        m_empty->setVisible(sections.isEmpty());
        // New rows may now lie under the pointer.
        followPointer();
    }
    refreshGrid();
}

void ProfilePickerBar::refreshGrid()
{
    ProfilePickerSession* open = session();
    const std::optional<SteelProfiles::Section> detail = open ? open->detailSection() : std::nullopt;
    const QString designation = detail ? detail->designation : QString();
    // Nothing is rebuilt when the same section is in detail and the grid's visibility already
    // matches, e.g. after a hover that stays on one row.
    if (designation == m_shownDetail && (detail.has_value() == m_grid->isVisibleTo(this)))
        return;
    m_shownDetail = designation;
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        // Deleting the cell widget also deletes its labels and layout; the layout item is deleted
        // separately.
        delete item->widget();
        delete item;
    }
    m_grid->setVisible(detail.has_value());
    if (!detail)
        return;
    for (qsizetype i = 0; i < detail->properties.size(); ++i) {
        const SteelProfiles::Property& property = detail->properties[i];
        auto* cell = new QWidget(m_grid);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        QLabel* symbol = caption2(property.symbol, cell, true);
        symbol->setFixedWidth(32);
        line->addWidget(symbol);
        line->addWidget(caption2(ProfilePickerSession::numberText(property.value), cell, false));
        if (!property.unit.isEmpty())
            line->addWidget(caption2(property.unit, cell, true));
        line->addStretch(1);
        cell->setAccessibleName(property.symbol + QLatin1Char(' ') + ProfilePickerSession::numberText(property.value) +
                                (property.unit.isEmpty() ? QString() : QLatin1Char(' ') + property.unit));
        // Properties fill two columns row by row: property 0 goes to (0, 0), 1 to (0, 1), 2 to (1,
        // 0).
        m_gridLayout->addWidget(cell, int(i / 2), int(i % 2));
    }
}

void ProfilePickerBar::pointerOver(const std::optional<QString>& designation)
{
    // Repeated moves within one row are dropped, so the session hears only actual row changes.
    if (designation == m_pointerRow)
        return;
    ProfilePickerSession* open = session();
    const std::optional<QString> left = m_pointerRow;
    // The row is recorded even without a running session, so a later change is still compared
    // against it.
    m_pointerRow = designation;
    if (!open)
        return;
    // The session is told which row was left before the new one is hovered; moving off the rows
    // sends only the leave.
    if (left)
        open->leaveRow(*left);
    if (designation)
        open->setHovered(designation);
}

std::optional<QString> ProfilePickerBar::rowAt(const QPoint& point) const
{
    // Points outside the viewport give no row, even where indexAt might still find one.
    const QModelIndex index = m_list->viewport()->rect().contains(point) ? m_list->indexAt(point) : QModelIndex();
    if (!index.isValid())
        return std::nullopt;
    return index.data(ProfilePickerRowDelegate::designationRole).toString();
}

void ProfilePickerBar::followPointer()
{
    // Scrolls, moves and resizes can come in bursts; m_followPending folds them into one queued
    // check, and nothing is queued while the pointer is outside the list.
    if (!m_pointerInside || m_followPending)
        return;
    m_followPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_followPending = false;
            // The cursor's position is read when the queued call runs, after the layout and scroll
            // have settled.
            if (m_pointerInside)
                pointerOver(rowAt(m_list->viewport()->mapFromGlobal(QCursor::pos())));
        },
        Qt::QueuedConnection);
}

void ProfilePickerBar::watchParent(QWidget* parent)
{
    // Only one parent is watched at a time; the old one loses the filter before the new one gets
    // it.
    if (m_watchedParent == parent)
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parent;
    if (parent)
        parent->installEventFilter(this);
}

bool ProfilePickerBar::event(QEvent* event)
{
    // Reparenting changes which widget's moves shift the rows; the bar's own move shifts them as
    // well.
    if (event->type() == QEvent::ParentChange)
        watchParent(parentWidget());
    else if (event->type() == QEvent::Move)
        followPointer();
    return QWidget::event(event);
}

bool ProfilePickerBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape in the filter closes the session and is consumed, so the field does not handle it
        // too.
        if (m_canvas)
            ProfilePickerSession::close(*m_canvas);
        return true;
    }
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::Enter:
            m_pointerInside = true;
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
            // A press shows the row it picks, wherever the hover was left.
            m_pointerInside = true;
            // The event position is in viewport coordinates, the same space rowAt() expects.
            pointerOver(rowAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        case QEvent::Leave:
            m_pointerInside = false;
            // Leaving the list clears the hover, and pointerOver() tells the session which row was
            // left.
            pointerOver(std::nullopt);
            break;
        case QEvent::Resize:
            followPointer();
            break;
        default:
            break;
        }
    } else if (watched == m_watchedParent && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // The panel placed anew moves the rows on the screen.
        followPointer();
    }
    return QWidget::eventFilter(watched, event);
}

void ProfilePickerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget has a translucent background, so this painted floating bar shape is all that
    // shows behind the controls.
    UtilityWindowStyle::paintFloatingBar(painter, rect());
}

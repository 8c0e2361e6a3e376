/*
 * Builds the Find bar around one SearchSession and keeps it as a view of that session. User
 * actions call the session: setQuery on typing, then previous, next, advance, jump, setShowsList,
 * and closing through the canvas. The session's changed signal runs sync, which copies the query,
 * status, button states and results list back into the bar. The results list takes its rows from
 * SearchResultsModel and its drawing from SearchResultDelegate. It is shown only while there are
 * matches and the session asks for it. The bar paints its own rounded dark ground.
 */
#include "SearchBar.h"

#include "SearchResultDelegate.h"
#include "SearchResultsModel.h"
#include "SearchSession.h"

#include "Canvas/CanvasController.h"
#include "Widgets/PanelSymbols.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A grey of equal channels, where white 0 is black and 1 is white, with an optional alpha.
QColor grey(double white, double alpha = 1)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// Turned icons are built from 1x and 2x renderings of the plain one, so both kinds of screen get a
// sharp pixmap.
QIcon symbolIcon(PanelSymbols::Symbol symbol, const QColor& ink, int turn = 0)
{
    const QIcon plain = PanelSymbols::icon(symbol, 12, ink, 1.4);
    if (turn == 0)
        return plain;
    QIcon turned;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap = plain.pixmap(QSize(12, 12), ratio);
        const qreal dpr = pixmap.devicePixelRatio();
        pixmap = pixmap.transformed(QTransform().rotate(turn));
        // The ratio read before rotating is set again on the turned pixmap, so a 2x one still lays
        // out at 12 points.
        pixmap.setDevicePixelRatio(dpr);
        turned.addPixmap(pixmap);
    }
    return turned;
}

QToolButton* barButton(const QIcon& icon, const QString& name, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(12, 12));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(help);
    // An icon-only button: its name is what a screen reader reads.
    button->setAccessibleName(name);
    button->setAccessibleDescription(help);
    return button;
}

} // namespace

SearchBar::SearchBar(SearchSession& session, QLineEdit* field, QWidget* parent)
    : QFrame(parent), m_session(session), m_field(field ? field : new QLineEdit(this))
{
    setObjectName(QStringLiteral("SearchBar"));
    setAccessibleName(tr("Find in drawings"));
    setStyleSheet(QStringLiteral(
        "QLineEdit { background: rgba(255, 255, 255, 24); color: white; border: 1px solid rgba(255, 255, 255, 70);"
        " border-radius: 4px; padding: 1px 4px; selection-background-color: rgb(82, 115, 148); }"
        "QToolButton { border: none; border-radius: 4px; padding: 2px; background: transparent; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 30); }"
        "QToolButton:checked { background: rgb(82, 115, 148); }"
        "QListView { background: transparent; border: none; color: white; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);

    auto* glass = new QLabel(this);
    glass->setPixmap(PanelSymbols::icon(PanelSymbols::Symbol::magnifyingGlass, 11, grey(0.65)).pixmap(11, 11));
    glass->setAccessibleName(tr("Search"));
    row->addWidget(glass);

    m_field->setParent(this);
    m_field->setReadOnly(false);
    m_field->setPlaceholderText(tr("Find in drawings"));
    m_field->setAccessibleName(tr("Find in drawings"));
    m_field->setFixedWidth(160);
    // Starts from the session's query, so a bar made for a running search shows what was typed.
    m_field->setText(m_session.query());
    m_field->installEventFilter(this);
    m_field->show();
    // textEdited fires for user typing only, not for setText, so sync writing the query back never
    // restarts the find.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_session.setQuery(text); });
    row->addWidget(m_field);

    m_status = new QLabel(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Two points under the bar's font, never below 7: 13 gives 11, and 8 gives 7.
    mono.setPointSizeF(std::max(7.0, font().pointSizeF() - 2));
    m_status->setFont(mono);
    m_status->setMinimumWidth(60);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_status->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 150);"));
    m_status->setAccessibleDescription(tr("Matches"));
    row->addWidget(m_status);

    const QColor ink = grey(0.85);
    // The same downward chevron serves both buttons, turned 180 degrees for previous.
    m_previous = barButton(symbolIcon(PanelSymbols::Symbol::chevronDown, ink, 180), tr("Previous match"),
                           tr("Previous match (Shift+Return)"), this);
    m_next = barButton(symbolIcon(PanelSymbols::Symbol::chevronDown, ink), tr("Next match"), tr("Next match (Return)"),
                       this);
    QIcon listIcon = symbolIcon(PanelSymbols::Symbol::listBullet, grey(0.65));
    // The On state gets a white pixmap, so the checked list button shows a white symbol.
    listIcon.addPixmap(PanelSymbols::icon(PanelSymbols::Symbol::listBullet, 12, Qt::white, 1.4).pixmap(12, 12),
                       QIcon::Normal, QIcon::On);
    m_list = barButton(listIcon, tr("List matches"), tr("List every match and its sheet"), this);
    m_list->setCheckable(true);
    m_close = barButton(symbolIcon(PanelSymbols::Symbol::xmark, ink), tr("Close search"), tr("Close (Esc)"), this);
    for (QToolButton* button : {m_previous, m_next, m_list, m_close})
        row->addWidget(button);
    connect(m_previous, &QToolButton::clicked, this, [this] { m_session.previous(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_session.next(); });
    // Toggles against the session's value; sync then sets the checked state back from the session.
    connect(m_list, &QToolButton::clicked, this, [this] { m_session.setShowsList(!m_session.showsList()); });
    connect(m_close, &QToolButton::clicked, this, [this] {
        CanvasController& canvas = m_session.canvas();
        // Closing is handed to the canvas along with this session rather than done by the bar.
        canvas.endSession(&m_session);
    });

    m_model = new SearchResultsModel(m_session, this);
    m_results = new QListView(this);
    m_results->setAccessibleName(tr("Matches"));
    m_results->setModel(m_model);
    m_results->setItemDelegate(new SearchResultDelegate(m_results));
    m_results->setUniformItemSizes(true);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setMouseTracking(true);
    m_results->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows sit 4 points in from the list's top and bottom.
    m_results->setContentsMargins(0, 4, 0, 4);
    // Hidden until sync finds matches and the session asks for the list.
    m_results->hide();
    // A row number is a match index, since the model has one row per match in order.
    connect(m_results, &QListView::clicked, this, [this](const QModelIndex& index) { m_session.jump(index.row()); });
    column->addWidget(m_results);

    connect(&m_session, &SearchSession::changed, this, &SearchBar::sync);
    // Run once so a new bar matches the session before any change arrives.
    sync();
}

int SearchBar::listHeight(int matches)
{
    // Rows of 22 plus 8 for the 4-point top and bottom margins, capped: 5 matches give 118, and 30
    // give 668, cut to 480.
    return std::min(SearchResultDelegate::rowHeight * matches + 8, listMaxHeight);
}

void SearchBar::sync()
{
    // Only on a difference, since setText moves the cursor to the end and would disturb typing.
    if (m_field->text() != m_session.query())
        m_field->setText(m_session.query());
    m_status->setText(m_session.statusText());
    const int count = int(m_session.matches().size());
    const bool any = count > 0;
    m_previous->setEnabled(any);
    m_next->setEnabled(any);
    m_list->setEnabled(any);
    m_list->setChecked(m_session.showsList());
    // The model resyncs before the list is sized or shown, so it already holds the current rows.
    m_model->sync();
    const bool listShows = any && m_session.showsList();
    if (listShows) {
        // A fixed size lets the bar's layout size the bar around the list.
        m_results->setFixedSize(listWidth, listHeight(count));
    }
    // adjustSize runs only when the list appears or goes, so the bar grows or shrinks by the
    // list's height.
    if (listShows != m_results->isVisible()) {
        m_results->setVisible(listShows);
        adjustSize();
    }
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter both count, and the event is consumed so the field itself never sees
        // it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                m_session.previous();
            else
                m_session.advance();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SearchBar::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    // Inset by a quarter point, half the 0.5 pen, so the outline's outer edge stays inside the
    // widget.
    ground.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    painter.fillPath(ground, grey(0.16, 0.96));
    painter.setPen(QPen(grey(0.35), 0.5));
    painter.drawPath(ground);
}

/*
 * Shows the keyboard shortcuts window: a filter field above a scrolling grid of cards, one card
 * per section, with a message in place of the grid when nothing matches. ShortcutsView keeps the
 * full section list and rebuilds on every change of the filter text. Each rebuild filters the
 * sections, discards the old cards, makes new ShortcutCards and hands them to CardGrid. CardGrid
 * positions the cards itself rather than through a layout, and answers height-for-width so the
 * scroll area can size it. ShortcutsWindow creates the view on the first show and afterwards only
 * reshows and raises it.
 */
#include "ShortcutsWindow.h"

#include "EscapeCloses.h"
#include "MainMenu.h"
#include "Widgets/FilterField.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Used both for placing cards and for the grid's size hints, so the two stay consistent.
constexpr int kMinimumColumnWidth = 300;
constexpr int kGridSpacing = 12;

// One section: its title in capitals, then one row per entry with the keys in a fixed
// column and the description wrapping beside them.
class ShortcutCard : public QWidget
{
public:
    ShortcutCard(const KeyboardShortcuts::Section& section, QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(8);
        auto* title = new QLabel(section.title.toUpper(), this);
        title->setFont(UtilityWindowStyle::font(11, QFont::DemiBold));
        title->setStyleSheet(colour(0.55));
        column->addWidget(title);
        for (const KeyboardShortcuts::Entry& entry : section.entries) {
            auto* row = new QHBoxLayout();
            row->setSpacing(10);
            auto* keys = new QLabel(entry.keys, this);
            keys->setFont(UtilityWindowStyle::monospaceFont(12, QFont::DemiBold));
            // The fixed width keeps the keys column aligned across the rows of a card. Wrapping
            // lets long key text take more lines instead of widening the column.
            keys->setFixedWidth(116);
            keys->setWordWrap(true);
            keys->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            auto* what = new QLabel(entry.what, this);
            what->setFont(UtilityWindowStyle::font(12));
            what->setWordWrap(true);
            what->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            what->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            // The two texts share their first baseline: the one with the smaller ascent
            // starts lower by the difference.
            const int keysAscent = QFontMetrics(keys->font()).ascent();
            const int whatAscent = QFontMetrics(what->font()).ascent();
            // For example, if the description's ascent is 12 and the keys' ascent is 11, the keys
            // get 1px of top padding and the description gets 0.
            keys->setStyleSheet(colour(0.92) +
                                QStringLiteral("padding-top: %1px;").arg(std::max(0, whatAscent - keysAscent)));
            what->setStyleSheet(colour(0.72) +
                                QStringLiteral("padding-top: %1px;").arg(std::max(0, keysAscent - whatAscent)));
            // Top alignment keeps the keys level with the first line of a description that wraps
            // onto several lines.
            row->addWidget(keys, 0, Qt::AlignTop);
            row->addWidget(what, 1, Qt::AlignTop);
            column->addLayout(row);
        }
    }

    // Takes the layout's height at this width, which accounts for wrapped labels. It falls back to
    // the size hint when the layout gives no height-for-width or a non-positive result.
    int heightFor(int width) const
    {
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : -1;
        return h > 0 ? h : sizeHint().height();
    }

protected:
    // Only the rounded background is painted here; the labels draw themselves on top of it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(card, UtilityWindowStyle::grey(0.22));
    }

private:
    // Returns a style-sheet fragment that callers append other properties to, such as padding.
    static QString colour(double level)
    {
        return QStringLiteral("color: %1;").arg(UtilityWindowStyle::grey(level).name());
    }
};

// Cards in as many columns of at least 300 pixels as fit, 12 apart, filled row by row; each
// row is as high as its tallest card and the cards sit at its top.
class CardGrid : public QWidget
{
public:
    CardGrid()
    {
        // The scroll area asks a widget without a layout for its height at the viewport's
        // width only when the size policy says that the height depends on the width;
        // otherwise it takes the cards to fit and nothing scrolls.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The grid only records the cards; deleting old ones is left to ShortcutsView::rebuild.
    // updateGeometry makes the scroll area ask for the height again, and place positions the cards
    // at the current width right away.
    void setCards(const QList<ShortcutCard*>& cards)
    {
        m_cards = cards;
        updateGeometry();
        place(width());
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // The hint assumes a single column of the minimum width.
    QSize sizeHint() const override { return QSize(kMinimumColumnWidth, arrange(kMinimumColumnWidth, false)); }
    QSize minimumSizeHint() const override { return QSize(kMinimumColumnWidth, 0); }

protected:
    // Cards are placed again at each new width, which may change the column count.
    void resizeEvent(QResizeEvent* event) override { place(event->size().width()); }

private:
    void place(int width) { arrange(width, true); }

    // Computes the total height at this width, and also sets each card's geometry when apply is
    // true. At width 624 there are (624+12)/312 = 2 columns, each (624−12)/2 = 306 wide. At 500
    // there is 1 column, 500 wide. At 0 there is still 1 column, clamped to 1 pixel wide.
    int arrange(int width, bool apply) const
    {
        const int columns = std::max(1, (width + kGridSpacing) / (kMinimumColumnWidth + kGridSpacing));
        const int columnWidth = std::max(1, (width - (columns - 1) * kGridSpacing) / columns);
        int y = 0;
        for (qsizetype start = 0; start < m_cards.size(); start += columns) {
            int rowHeight = 0;
            for (qsizetype i = start; i < std::min(m_cards.size(), start + columns); ++i)
                rowHeight = std::max(rowHeight, m_cards[i]->heightFor(columnWidth));
            // Each card gets its own height, not the row's, so shorter cards leave empty space
            // beneath them and sit at the row's top.
            for (qsizetype i = start; apply && i < std::min(m_cards.size(), start + columns); ++i) {
                const int x = int(i - start) * (columnWidth + kGridSpacing);
                m_cards[i]->setGeometry(x, y, columnWidth, m_cards[i]->heightFor(columnWidth));
            }
            y += rowHeight + kGridSpacing;
        }
        // The spacing added after the last row is taken back off; with no cards the height is 0.
        return m_cards.isEmpty() ? 0 : y - kGridSpacing;
    }

    QList<ShortcutCard*> m_cards;
};

} // namespace

ShortcutsView::ShortcutsView(const QList<KeyboardShortcuts::Section>& sections, QWidget* parent)
    : QWidget(parent), m_sections(sections)
{
    UtilityWindowStyle::applyDark(this);
    setMinimumSize(360, 320);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_filter = new FilterField(tr("Filter"), QMargins(8, 8, 8, 8), this);
    column->addWidget(m_filter);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes the grid follow the viewport's width. With the horizontal bar off,
    // the width always comes from the viewport, so only vertical scrolling happens.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid = new CardGrid();
    m_grid->setAutoFillBackground(false);
    m_scroll->setWidget(m_grid);
    column->addWidget(m_scroll, 1);

    // The scroll area and this label share the stretch; rebuild shows exactly one of them.
    m_noMatch = new QLabel(this);
    m_noMatch->setFont(UtilityWindowStyle::font(12));
    m_noMatch->setStyleSheet(QStringLiteral("color: %1;").arg(UtilityWindowStyle::grey(0.55).name()));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setWordWrap(true);
    column->addWidget(m_noMatch, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setFont(UtilityWindowStyle::font(11));
    close->setAutoDefault(false);
    // Closes the top-level window that holds the view; for ShortcutsWindow that is the view
    // itself.
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(m_filter, &FilterField::textChanged, this, &ShortcutsView::rebuild);
    // Builds the first set of cards from the field's text as it stands.
    rebuild();
}

QString ShortcutsView::query() const
{
    return m_filter->text();
}

void ShortcutsView::setQuery(const QString& query)
{
    m_filter->setText(query);
}

QString ShortcutsView::noMatchText() const
{
    // Empty whenever at least one section is shown, even though the label's text is also cleared
    // then.
    return m_shown.isEmpty() ? m_noMatch->text() : QString();
}

void ShortcutsView::rebuild()
{
    m_shown = KeyboardShortcuts::filtered(m_sections, query());
    auto* grid = static_cast<CardGrid*>(m_grid);
    // Every widget child of the grid is a card made by an earlier rebuild. Each is hidden at once
    // because deleteLater only deletes it once control returns to the event loop, so without
    // hiding it would stay visible until then.
    for (QObject* child : grid->children()) {
        if (auto* card = qobject_cast<QWidget*>(child)) {
            card->hide();
            card->deleteLater();
        }
    }
    QList<ShortcutCard*> cards;
    for (const KeyboardShortcuts::Section& section : m_shown) {
        // Cards are added to an already visible grid, so each one has to be shown explicitly.
        auto* card = new ShortcutCard(section, grid);
        card->show();
        cards.append(card);
    }
    grid->setCards(cards);

    const bool nothing = m_shown.isEmpty();
    m_noMatch->setText(nothing ? tr("No shortcut matches “%1”.").arg(query()) : QString());
    m_scroll->setVisible(!nothing);
    m_noMatch->setVisible(nothing);
}

ShortcutsWindow& ShortcutsWindow::shared()
{
    // Allocated on first use and never deleted, so the destructor does not run for the shared
    // instance.
    static ShortcutsWindow* instance = new ShortcutsWindow();
    return *instance;
}

ShortcutsWindow::ShortcutsWindow() = default;

ShortcutsWindow::~ShortcutsWindow()
{
    delete m_window;
}

void ShortcutsWindow::show()
{
    // The QPointer clears if the widget is destroyed, so a later show builds a new one. Closing
    // only hides the window, since no delete-on-close attribute is set here.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // Made without a parent, so the view is itself the top-level window. The flags below list the
    // window's title and buttons explicitly; CustomizeWindowHint leaves out any button not listed.
    m_view = new ShortcutsView(KeyboardShortcuts::sections());
    m_view->setWindowTitle(tr("Keyboard shortcuts"));
    MainMenu::installProgramShortcuts(m_view);
    new EscapeCloses(m_view);
    m_view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMaximizeButtonHint);
    // m_window and m_view point to the same widget.
    m_window = m_view;
    m_window->resize(760, 640);
    // Centres the window in the primary screen's available area; when there is no primary screen,
    // the position is left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), m_window->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

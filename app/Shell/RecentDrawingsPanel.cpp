/*
 * Lists recently opened and pinned drawings in a dark utility window and opens, pins or forgets
 * them on request. Each RecentDrawingRow paints one drawing in three click zones (pin, open,
 * forget) and maps pointer positions to those zones for clicks and tooltips. RecentDrawingsView
 * holds a filter field above two columns and a footer, and rebuilds both columns from the shared
 * RecentFilesStore whenever the filter text, the store or the listed-count setting changes.
 * RecentDrawingsWindow creates that view's top-level window on first show and sends each open
 * through its open-drawing callback, alerting when that callback reports a failure. Store changes
 * made from a row trigger a rebuild that retires the row, so rows act on copies and are deleted
 * later.
 */
#include "RecentDrawingsPanel.h"

#include "EscapeCloses.h"
#include "Foundation/AppSettings.h"
#include "Foundation/FileManager.h"
#include "MainMenu.h"
#include "Widgets/FilterField.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"
#include "WindowFrameAutosave.h"

#include "MarkupModel/TextBlanks.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Row geometry in pixels, shared by the size hints, the zone rectangles and painting so
// hit-testing matches what is drawn.
constexpr int kRowPaddingX = 6;
constexpr int kRowPaddingY = 5;
constexpr int kRowSpacing = 8;
constexpr int kPinSize = 20;
constexpr int kForgetSize = 18;
constexpr int kLineSpacing = 2;

QFont nameFont()
{
    return UtilityWindowStyle::font(12, QFont::Medium);
}
QFont badgeFont()
{
    return UtilityWindowStyle::font(9, QFont::DemiBold);
}
QFont ageFont()
{
    return UtilityWindowStyle::monospaceFont(9);
}
QFont folderFont()
{
    return UtilityWindowStyle::font(10);
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Picks the singular text as is when n is 1, otherwise fills %1 in the plural text with n, e.g.
// plural(3, "1 day ago", "%1 days ago") gives "3 days ago".
QString plural(qint64 n, const char* one, const char* many)
{
    return n == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(n);
}

} // namespace

// ---------------------------------------------------------------------------------------
// RecentDrawingRow

RecentDrawingRow::RecentDrawingRow(RecentFilesStore& store, const RecentDrawing& drawing,
                                   std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent), m_store(store), m_drawing(drawing), m_open(std::move(open))
{
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool RecentDrawingRow::fileExists() const
{
    return QFileInfo::exists(m_drawing.path);
}

QSize RecentDrawingRow::sizeHint() const
{
    // Height is two text lines plus padding and line spacing, but never less than the pin frame
    // plus padding, so the pin always fits.
    const int height =
        2 * kRowPaddingY + QFontMetrics(nameFont()).height() + kLineSpacing + QFontMetrics(folderFont()).height();
    // Width leaves 160 pixels for the text between pin and forget; the minimum size hint keeps
    // only 40.
    return QSize(2 * kRowPaddingX + kPinSize + kForgetSize + 2 * kRowSpacing + 160,
                 std::max(height, kPinSize + 2 * kRowPaddingY));
}

QSize RecentDrawingRow::minimumSizeHint() const
{
    return QSize(2 * kRowPaddingX + kPinSize + kForgetSize + 2 * kRowSpacing + 40, sizeHint().height());
}

QRect RecentDrawingRow::pinRect() const
{
    return QRect(kRowPaddingX, kRowPaddingY, kPinSize, kPinSize);
}

QRect RecentDrawingRow::forgetRect() const
{
    // Anchored to the current right edge, so it moves as the row resizes, unlike the pin rectangle
    // fixed at the left.
    return QRect(width() - kRowPaddingX - kForgetSize, kRowPaddingY, kForgetSize, kForgetSize);
}

QRect RecentDrawingRow::openRect() const
{
    // The open zone is whatever lies between pin and forget with kRowSpacing on both sides; a very
    // narrow row gives it zero width rather than a negative one.
    const int left = pinRect().right() + 1 + kRowSpacing;
    const int right = forgetRect().left() - kRowSpacing;
    return QRect(left, kRowPaddingY, std::max(0, right - left), height() - 2 * kRowPaddingY);
}

RecentDrawingRow::Part RecentDrawingRow::partAt(const QPoint& point) const
{
    // The zones do not overlap, so the order of tests only matters for points on no zone, which
    // give Part::none.
    if (pinRect().contains(point))
        return Part::pin;
    if (forgetRect().contains(point))
        return Part::forget;
    if (openRect().contains(point))
        return Part::open;
    return Part::none;
}

QString RecentDrawingRow::helpText(Part part) const
{
    switch (part) {
    case Part::pin:
        return (m_store.isPinned(m_drawing) ? tr("Unpin ") : tr("Pin ")) + fileName(m_drawing.path);
    case Part::open:
        // A missing file still gets help text, explaining why clicking does nothing.
        return fileExists() ? tr("Open ") + m_drawing.path : m_drawing.path + tr(" — moved, renamed or deleted");
    case Part::forget:
        return tr("Forget this drawing");
    case Part::none:
        break;
    }
    return QString();
}

void RecentDrawingRow::activate(Part part)
{
    switch (part) {
    case Part::pin:
        if (m_store.isPinned(m_drawing))
            m_store.unpin(m_drawing);
        else
            m_store.pin(m_drawing);
        break;
    case Part::open:
        // Opening needs both an existing file and a callback; otherwise the click is swallowed
        // silently.
        if (fileExists() && m_open)
            m_open(m_drawing.path);
        break;
    case Part::forget:
        m_store.forget(m_drawing);
        break;
    case Part::none:
        break;
    }
}

void RecentDrawingRow::paintEvent(QPaintEvent*)
{
    const bool exists = fileExists();
    const bool pinned = m_store.isPinned(m_drawing);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 5, 5);
    // The lighter hover shade is only used when the file exists, so missing drawings do not look
    // clickable.
    painter.fillPath(background, UtilityWindowStyle::grey(m_hovering && exists ? 0.28 : 0.22));

    // Pin, 12 pixels in its 20 × 20 frame.
    const QRectF pinBox(QPointF(pinRect().center()) - QPointF(6, 6) + QPointF(0.5, 0.5), QSizeF(12, 12));
    // The pin box is 12 × 12 centred in the 20 × 20 pin frame; the half-pixel shift aligns thin
    // strokes to pixel centres.
    PanelSymbols::paint(painter, pinned ? PanelSymbols::Symbol::pinFill : PanelSymbols::Symbol::pin, pinBox,
                        pinned ? PanelSectionHeader::tint() : UtilityWindowStyle::grey(0.5));

    // Forget, 9 pixels semibold in its 18 × 18 frame.
    const QRectF forgetBox(QPointF(forgetRect().center()) - QPointF(4.5, 4.5) + QPointF(0.5, 0.5), QSizeF(9, 9));
    // The trailing 1.3 is passed through to PanelSymbols::paint together with the 9 × 9 box
    // centred in the forget frame.
    PanelSymbols::paint(painter, PanelSymbols::Symbol::xmark, forgetBox,
                        UtilityWindowStyle::grey(m_hovering ? 0.7 : 0.42), 1.3);

    // First line: name, "not found" badge, flexible space, age.
    const QRect open = openRect();
    const QFontMetrics nameMetrics(nameFont());
    const QRect firstLine(open.left(), open.top(), open.width(), nameMetrics.height());
    const QString age = RecentDrawingsView::opened(m_drawing.lastOpened);
    const QFontMetrics ageMetrics(ageFont());
    const int ageWidth = ageMetrics.horizontalAdvance(age);
    const QString badge = tr("not found");
    const QFontMetrics badgeMetrics(badgeFont());
    // The badge is 8 pixels wider than its text for the capsule's rounded ends; it takes no room
    // when the file exists.
    const int badgeWidth = exists ? 0 : badgeMetrics.horizontalAdvance(badge) + 8;
    // Name room is the line minus the age, a 6-pixel gap, and for a missing file the badge plus
    // another gap; e.g. 300 wide, age 60, badge 50 gives 300 − 60 − 6 − 56 = 178.
    const int nameRoom = std::max(0, firstLine.width() - ageWidth - 6 - (exists ? 0 : badgeWidth + 6));
    // Eliding in the middle keeps both the start of the name and its extension visible.
    const QString name = nameMetrics.elidedText(fileName(m_drawing.path), Qt::ElideMiddle, nameRoom);
    painter.setFont(nameFont());
    painter.setPen(exists ? QColor(Qt::white) : UtilityWindowStyle::grey(0.55));
    painter.drawText(firstLine, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!exists) {
        // The badge follows the elided name's actual width, not the room reserved for it, so it
        // sits right after the text.
        const int x = firstLine.left() + nameMetrics.horizontalAdvance(name) + 6;
        // The capsule is two pixels taller than the badge text and vertically centred on the first
        // line, with a half-pixel nudge.
        const QRectF capsule(x, firstLine.center().y() - (badgeMetrics.height() + 2) / 2.0 + 0.5, badgeWidth,
                             badgeMetrics.height() + 2);
        QPainterPath pill;
        pill.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(pill, UtilityWindowStyle::grey(0.32));
        painter.setFont(badgeFont());
        painter.setPen(UtilityWindowStyle::grey(0.75));
        painter.drawText(capsule, Qt::AlignCenter, badge);
    }
    painter.setFont(ageFont());
    painter.setPen(UtilityWindowStyle::secondaryText());
    // The age is drawn right-aligned in the same rectangle as the name; nameRoom keeps the two
    // from overlapping.
    painter.drawText(firstLine, Qt::AlignRight | Qt::AlignVCenter, age);

    // Second line: the folder.
    const QFontMetrics folderMetrics(folderFont());
    // The folder line starts one pixel below the first line's bottom plus kLineSpacing, matching
    // the height used in sizeHint.
    const QRect secondLine(open.left(), firstLine.bottom() + 1 + kLineSpacing, open.width(), folderMetrics.height());
    painter.setFont(folderFont());
    painter.setPen(UtilityWindowStyle::grey(0.6));
    painter.drawText(
        secondLine, Qt::AlignLeft | Qt::AlignVCenter,
        folderMetrics.elidedText(RecentDrawingsView::folderText(m_drawing.path), Qt::ElideMiddle, secondLine.width()));
}

void RecentDrawingRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void RecentDrawingRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void RecentDrawingRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Remembers which zone the press began in; the action waits for release.
        m_pressed = partAt(event->position().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void RecentDrawingRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const Part pressed = m_pressed;
        m_pressed = Part::none;
        // Acts only when release lands in the same zone as the press, so dragging off a zone
        // cancels the click.
        if (pressed != Part::none && partAt(event->position().toPoint()) == pressed)
            activate(pressed); // may rebuild the list; this row is then deleted later, not now
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void RecentDrawingRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* reveal = menu.addAction(tr("Show in File Manager"));
    reveal->setEnabled(fileExists());
    QAction* pin = menu.addAction(m_store.isPinned(m_drawing) ? tr("Unpin") : tr("Pin"));
    QAction* forget = menu.addAction(tr("Forget"));
    // Copies are taken before exec because the menu's event loop can let a store change rebuild
    // the list and schedule this row for deletion.
    const RecentDrawing drawing = m_drawing;
    RecentFilesStore& store = m_store;
    QAction* chosen = menu.exec(event->globalPos());
    // Work from copies: a change of the store rebuilds the list and retires this row.
    if (chosen == reveal)
        FileManager::reveal(drawing.path);
    else if (chosen == pin)
        store.isPinned(drawing) ? store.unpin(drawing) : store.pin(drawing);
    else if (chosen == forget)
        store.forget(drawing);
}

bool RecentDrawingRow::event(QEvent* event)
{
    // Tooltips depend on the zone under the pointer, and the zone's rectangle is passed so the tip
    // hides once the pointer leaves it.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Part part = partAt(help->pos());
        const QString text = helpText(part);
        if (text.isEmpty()) {
            QToolTip::hideText();
            // Ignoring the event with no text lets nothing show for the gaps between zones.
            event->ignore();
        } else {
            const QRect area = part == Part::pin ? pinRect() : part == Part::forget ? forgetRect() : openRect();
            QToolTip::showText(help->globalPos(), text, this, area);
        }
        return true;
    }
    // Repaints as the pointer moves within the row.
    if (event->type() == QEvent::HoverMove)
        update();
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------
// RecentDrawingsView

RecentDrawingsView::RecentDrawingsView(RecentFilesStore& store, std::function<void(const QString&)> open,
                                       std::function<void()> openOther, QWidget* parent)
    : QWidget(parent), m_store(store), m_open(std::move(open)), m_openOther(std::move(openOther))
{
    UtilityWindowStyle::applyDark(this);

    // The layout stacks the filter row, the two columns, a one-pixel divider and the footer from
    // top to bottom.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Filter row.
    auto* search = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(10, 10, 10, 0);
    m_filter = new FilterField(tr("Filter by name or folder"), QMargins(8, 6, 8, 6), search);
    searchLayout->addWidget(m_filter);
    stack->addWidget(search);

    // The two columns with a line between them.
    auto* columns = new QHBoxLayout();
    columns->setSpacing(0);
    // Both columns get stretch 1 so they share the width equally around the one-pixel line.
    columns->addWidget(makeColumn(m_recent, tr("Recent").toUpper()), 1);
    auto* line = new QWidget(this);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.28));
    line->setPalette(linePalette);
    columns->addWidget(line);
    columns->addWidget(makeColumn(m_pinned, tr("Pinned").toUpper()), 1);
    stack->addLayout(columns, 1);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.26));
    divider->setPalette(dividerPalette);
    stack->addWidget(divider);

    // Footer.
    auto* footer = new QWidget(this);
    footer->setAutoFillBackground(true);
    QPalette footerPalette = footer->palette();
    footerPalette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.16));
    footer->setPalette(footerPalette);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(12, 8, 12, 8);
    footerLayout->setSpacing(10);
    m_openOtherButton = new QPushButton(tr("Open other…"), footer);
    m_clearRecentButton = new QPushButton(tr("Clear recent"), footer);
    m_clearRecentButton->setToolTip(tr("Empty the recent list — pinned drawings stay"));
    m_closeButton = new QPushButton(tr("Close"), footer);
    // Auto-default is off so no footer button is triggered as the window's default button.
    for (QPushButton* button : {m_openOtherButton, m_clearRecentButton, m_closeButton}) {
        button->setFont(UtilityWindowStyle::font(11));
        button->setAutoDefault(false);
    }
    footerLayout->addWidget(m_openOtherButton);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_clearRecentButton);
    footerLayout->addWidget(m_closeButton);
    stack->addWidget(footer);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { window()->close(); });

    connect(m_openOtherButton, &QPushButton::clicked, this, [this] {
        if (m_openOther)
            m_openOther();
    });
    connect(m_clearRecentButton, &QPushButton::clicked, this, [this] { m_store.clearRecent(); });
    // The filter, the store and the listed-count setting all funnel into refresh, which rebuilds
    // both columns from scratch.
    connect(m_filter, &FilterField::textChanged, this, &RecentDrawingsView::refresh);
    connect(&m_store, &RecentFilesStore::changed, this, &RecentDrawingsView::refresh);
    // Only the listed-count key matters here; other setting changes are ignored.
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == AppSettings::recentDrawingsListedKey)
            refresh();
    });
    refresh();
}

QWidget* RecentDrawingsView::makeColumn(Column& column, const QString& title)
{
    auto* widget = new QWidget(this);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* headerWrap = new QWidget(widget);
    auto* headerLayout = new QVBoxLayout(headerWrap);
    headerLayout->setContentsMargins(8, 8, 8, 0);
    column.header = new PanelSectionHeader(title, headerWrap);
    headerLayout->addWidget(column.header);
    layout->addWidget(headerWrap);

    column.scroll = new QScrollArea(widget);
    column.scroll->setFrameShape(QFrame::NoFrame);
    column.scroll->setWidgetResizable(true);
    column.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column.scroll->viewport()->setAutoFillBackground(false);
    // The list widget has no parent until setWidget hands it to the scroll area.
    column.list = new QWidget();
    column.list->setAutoFillBackground(false);
    column.listLayout = new QVBoxLayout(column.list);
    column.listLayout->setContentsMargins(8, 8, 8, 8);
    column.listLayout->setSpacing(2);
    // The trailing stretch keeps rows packed at the top; fillColumn relies on it being the last
    // layout item.
    column.listLayout->addStretch(1);
    column.scroll->setWidget(column.list);
    layout->addWidget(column.scroll, 1);

    // The empty label shares the column with the scroll area; fillColumn shows exactly one of the
    // two.
    column.empty = new QLabel(widget);
    column.empty->setFont(UtilityWindowStyle::font(10));
    column.empty->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 140); padding: 24px;"));
    column.empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column.empty->setWordWrap(true);
    layout->addWidget(column.empty, 1);
    return widget;
}

void RecentDrawingsView::fillColumn(Column& column, const QList<RecentDrawing>& drawings, const QString& emptyText)
{
    // Old rows go later: one of them may be handling the click that changed the store.
    while (column.listLayout->count() > 1) {
        QLayoutItem* item = column.listLayout->takeAt(0);
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    // New rows are shown at once rather than on the layout's next turn: otherwise the list
    // is laid out empty for a moment and the column scrolls back to the top at every change.
    for (qsizetype i = 0; i < drawings.size(); ++i) {
        auto* row = new RecentDrawingRow(m_store, drawings.at(i), m_open, column.list);
        // Inserting at index i puts each row before the stretch, in the order given.
        column.listLayout->insertWidget(int(i), row);
        row->show();
    }
    column.header->setCount(int(drawings.size()));
    column.empty->setText(drawings.isEmpty() ? emptyText : QString());
    column.scroll->setVisible(!drawings.isEmpty());
    column.empty->setVisible(drawings.isEmpty());
}

void RecentDrawingsView::refresh()
{
    const bool isSearching = searching();
    const QString typed = query();
    // While searching, the recent list is capped at kSearchLimit instead of the user's
    // listed-count setting.
    const int limit = isSearching ? kSearchLimit : AppSettings::instance().recentDrawingsListed();
    m_recentRows = matching(typed, m_store.listedRecent(limit));
    m_pinnedRows = matching(typed, m_store.pinned());
    fillColumn(m_recent, m_recentRows,
               isSearching ? tr("No recent drawing matches “%1”.").arg(typed) : tr("Drawings you open appear here."));
    fillColumn(m_pinned, m_pinnedRows,
               isSearching ? tr("No pinned drawing matches “%1”.").arg(typed)
                           : tr("Click the pin beside a recent drawing to keep it here."));
    m_filter->setClearButtonVisible(isSearching);
    // Clear recent is enabled by the store's full recent list, not by what the filter leaves
    // visible.
    m_clearRecentButton->setEnabled(!m_store.recent().isEmpty());
}

QList<RecentDrawing> RecentDrawingsView::matching(const QString& query, const QList<RecentDrawing>& drawings)
{
    // Only the space separates words; a tab stays inside a word.
    const QStringList words = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return drawings;
    QList<RecentDrawing> kept;
    for (const RecentDrawing& drawing : drawings) {
        // The space joins name and folder, so a word cannot match across the boundary between
        // them.
        const QString haystack = (fileName(drawing.path) + QLatin1Char(' ') + folderText(drawing.path)).toLower();
        if (std::all_of(words.begin(), words.end(), [&](const QString& word) { return haystack.contains(word); }))
            kept.append(drawing);
    }
    return kept;
}

QString RecentDrawingsView::opened(const QDateTime& date, const QDateTime& now)
{
    // Elapsed seconds are cut down step by step; e.g. 90000 seconds gives 1500 minutes, 25 hours,
    // 1 day, hence "1 day ago". A date in the future gives a negative value and "just now".
    const qint64 elapsed = date.secsTo(now);
    if (elapsed < 60)
        return tr("just now");
    const qint64 minutes = elapsed / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return plural(hours, "1 hour ago", "%1 hours ago");
    const qint64 days = hours / 24;
    if (days < 7)
        return plural(days, "1 day ago", "%1 days ago");
    // Weeks and months use whole divisions: 45 days gives 1 month, 364 days gives 12 months, and
    // 365 begins the years.
    if (days < 30)
        return plural(days / 7, "1 week ago", "%1 weeks ago");
    if (days < 365)
        return plural(days / 30, "1 month ago", "%1 months ago");
    return plural(days / 365, "1 year ago", "%1 years ago");
}

QString RecentDrawingsView::folderText(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    const QString home = QDir::homePath();
    // An empty home or root home is left alone, since otherwise every path would shorten to a
    // tilde form.
    if (!home.isEmpty() && home != QLatin1String("/")) {
        if (folder == home)
            return QStringLiteral("~");
        // The trailing slash stops a sibling folder from matching; with home "/home/u",
        // "/home/u/Plans" becomes "~/Plans" but "/home/user" is left as it is.
        if (folder.startsWith(home + QLatin1Char('/')))
            return QLatin1Char('~') + folder.mid(home.size());
    }
    return folder;
}

QString RecentDrawingsView::query() const
{
    return m_filter->text();
}

void RecentDrawingsView::setQuery(const QString& query)
{
    m_filter->setText(query);
}

bool RecentDrawingsView::searching() const
{
    // A query of blanks only does not count as searching, though matching still gets the raw text.
    return !TextBlanks::trimmed(query()).isEmpty();
}

QString RecentDrawingsView::recentEmptyText() const
{
    // Gives the text only while the column is empty.
    return m_recentRows.isEmpty() ? m_recent.empty->text() : QString();
}

QString RecentDrawingsView::pinnedEmptyText() const
{
    return m_pinnedRows.isEmpty() ? m_pinned.empty->text() : QString();
}

QList<RecentDrawingRow*> RecentDrawingsView::rows() const
{
    QList<RecentDrawingRow*> rows;
    for (const Column* column : {&m_recent, &m_pinned}) {
        // The qobject_cast skips the trailing stretch, which has no widget.
        for (int i = 0; i < column->listLayout->count(); ++i) {
            if (auto* row = qobject_cast<RecentDrawingRow*>(column->listLayout->itemAt(i)->widget()))
                rows.append(row);
        }
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// RecentDrawingsWindow

RecentDrawingsWindow& RecentDrawingsWindow::shared()
{
    // Created on first use with the shared store and never deleted.
    static RecentDrawingsWindow* instance = new RecentDrawingsWindow(RecentFilesStore::shared());
    return *instance;
}

RecentDrawingsWindow::RecentDrawingsWindow(RecentFilesStore& store, QObject* parent) : QObject(parent), m_store(store)
{
}

RecentDrawingsWindow::~RecentDrawingsWindow()
{
    // The window has no parent, so it is deleted here explicitly.
    delete m_window;
}

QString RecentDrawingsWindow::failureMessage(const QString& path)
{
    return tr("%1 could not be opened.").arg(fileName(path));
}

QString RecentDrawingsWindow::failureInformativeText(const QString& reason)
{
    return reason + tr(" It may have been moved or renamed.");
}

void RecentDrawingsWindow::open(const QString& path)
{
    // With no open callback, opening is a no-op and no alert appears.
    if (!m_openDrawing)
        return;
    const std::optional<QString> failure = m_openDrawing(path);
    // An empty optional means success; a value is the failure reason shown under the message.
    if (!failure)
        return;
    // The entry stays in the lists: the user may bring the file back or forget it.
    QMessageBox alert(QMessageBox::Warning, tr("Drawings"), failureMessage(path), QMessageBox::Ok, m_window);
    // A dialog does not inherit its parent's palette: it is made dark like the window.
    alert.setPalette(UtilityWindowStyle::darkPalette());
    alert.setInformativeText(failureInformativeText(*failure));
    alert.exec();
}

void RecentDrawingsWindow::show()
{
    // Later calls only bring the existing window forward, keeping its view, filter and scroll
    // positions.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // The view's callbacks hold a guarded pointer, so a click arriving after this object is gone
    // does nothing.
    QPointer<RecentDrawingsWindow> self(this);
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    window->setWindowTitle(tr("Drawings"));
    MainMenu::installProgramShortcuts(window);
    new EscapeCloses(window);
    UtilityWindowStyle::applyDark(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RecentDrawingsView(
        m_store,
        [self](const QString& path) {
            if (self)
                self->open(path);
        },
        [self] {
            if (self && self->m_openOther)
                self->m_openOther();
        },
        window);
    layout->addWidget(m_view);
    window->setMinimumSize(620, 360);
    window->resize(1040, 660);
    // The window frame's position and size are saved and restored under kFrameName; the resize
    // above supplies the size used until then.
    WindowFrameAutosave::install(window, QString::fromLatin1(kFrameName));
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
}

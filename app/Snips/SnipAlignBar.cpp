/*
 * Builds the floating panel of the three-point scale: a fixed header with a title and a close
 * button, and a state block whose rows sync() rebuilds from a SnipAlignSession. sync() turns the
 * session's state (still collecting clicks, or a Scaled, WantsTurn or Disagreed outcome) into
 * lines of text, an optional coloured dot and labelled actions. It then compares a key made of
 * these with the last one shown. The rows are rebuilt only when the key differs. Buttons call back
 * into the session or end it through its canvas. The static formatters turn the fit's numbers into
 * words, and texts() and button() read back what is on screen.
 */
#include "SnipAlignBar.h"

#include "SnipAlignSession.h"

#include "Canvas/CanvasController.h"
#include "Widgets/SymbolImages.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Persistence/MarkupCollection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These are the same colours the overlay uses for the snip and sheet markers, so the dot matches
// the mark the next click makes.
const QColor snipSideColor = QColor::fromRgbF(0.85f, 0.55f, 0.15f);
const QColor sheetSideColor = QColor::fromRgbF(0.32f, 0.50f, 0.72f);

// A flat text button for the action row; NoFocus means clicking it takes no keyboard focus.
QToolButton* plainButton(QWidget* parent, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(UtilityWindowStyle::font(11));
    button->setText(text);
    button->setAccessibleName(text);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                              .arg(QColor::fromRgbF(0.56f, 0.70f, 0.82f).name()));
    return button;
}

// A round dot of the side the next click picks.
class Dot : public QWidget
{
public:
    // Fixed at 8×8, and the whole rect is filled as one ellipse.
    Dot(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

SnipAlignBar::SnipAlignBar(SnipAlignSession* session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("snipAlignBar"));
    setAccessibleName(tr("Three-point scale"));
    UtilityWindowStyle::applyDark(this);
    setMinimumWidth(260);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 9, 12, 10);
    column->setSpacing(7);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(tr("Three-point scale"), this);
    QFont bold = UtilityWindowStyle::font(11, QFont::DemiBold);
    title->setFont(bold);
    // Ink named outright: a panel's style sheet replaces the inherited palette's.
    title->setStyleSheet(QStringLiteral("color: %1;").arg(UtilityWindowStyle::grey(0.92).name()));
    header->addWidget(title);
    header->addStretch(1);
    header->addSpacing(12);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(SymbolImages::icon(QStringLiteral("xmark"), 9, UtilityWindowStyle::grey(0.85)));
    m_close->setToolTip(tr("Leave the three-point scale"));
    m_close->setAccessibleName(tr("Leave the three-point scale"));
    // Acts only while a session is bound and still running; sync(nullptr) leaves m_session null,
    // and the click then does nothing.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_session && m_session->isRunning())
            m_session->canvas().endSession(m_session);
    });
    header->addWidget(m_close);
    column->addLayout(header);
    // m_state holds every row sync() creates, while the header above is built once and never
    // rebuilt.
    m_state = new QWidget(this);
    m_rows = new QVBoxLayout(m_state);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(5);
    column->addWidget(m_state);
    sync(session);
}

QString SnipAlignBar::percent(double factor)
{
    // 0.456 gives "46%"; 0.042 falls below the threshold and gives "4.2%".
    if (factor >= 0.1)
        return QString::number(std::llround(factor * 100)) + QLatin1Char('%');
    return QString::asprintf("%.1f%%", factor * 100);
}

QString SnipAlignBar::points(double length, std::optional<double> mmPerPoint)
{
    // Millimetres are length times mm per point with no decimals: 12.5 points at 0.3528 mm per
    // point is 4.41, shown as "4 mm"; with no calibration it reads "12.5 pt".
    if (mmPerPoint)
        return QString::asprintf("%.0f mm", length * *mmPerPoint);
    return QString::asprintf("%.1f pt", length);
}

QString SnipAlignBar::turnText(int quarterTurns)
{
    // Folds any count into 0–3, including negatives: -1 becomes ((-1 % 4) + 4) % 4 = 3, a quarter
    // turn clockwise, and 5 becomes 1.
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
        return tr("a quarter turn anticlockwise");
    case 2:
        return tr("half a turn");
    case 3:
        return tr("a quarter turn clockwise");
    default:
        return tr("square");
    }
}

QLabel* SnipAlignBar::addText(const QString& text, bool secondary)
{
    // Each label is also kept in m_texts, so texts() can report the rows in order; secondary lines
    // get the smaller font and the secondary colour.
    auto* label = new QLabel(text, m_state);
    label->setWordWrap(true);
    label->setMaximumWidth(260);
    label->setFont(UtilityWindowStyle::font(secondary ? 10 : 11));
    label->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg((secondary ? UtilityWindowStyle::secondaryText() : UtilityWindowStyle::grey(0.92)).name()));
    label->setAccessibleName(text);
    m_texts.append(label);
    return label;
}

QToolButton* SnipAlignBar::addButton(const QString& text, const std::function<void()>& action)
{
    QToolButton* button = plainButton(m_state, text);
    // The action is captured by value, because the list it comes from is local to sync().
    connect(button, &QToolButton::clicked, this, [action] { action(); });
    m_buttons.append(button);
    return button;
}

void SnipAlignBar::sync(SnipAlignSession* session)
{
    // m_session is updated before any early return, so the close button follows the newest session
    // even when the rows stay; a null session leaves the rows as they were.
    m_session = session;
    if (!session)
        return;
    // The session's state as one key: the rows are made again only when it changes, so a
    // button under the pointer is not replaced by an identical one.
    const std::optional<PageCalibration> calibration = session->canvas().collection().calibration(session->pageIndex());
    // Millimetres are known only on a calibrated sheet; points() falls back to page points without
    // them.
    const std::optional<double> mm = calibration ? std::optional<double>(calibration->mmPerPoint) : std::nullopt;
    QStringList lines;
    QList<std::pair<QString, std::function<void()>>> actions;
    std::optional<QColor> dot;
    // The callbacks capture the session, not the bar, and act on it when pressed.
    const auto end = [session] {
        if (session->isRunning())
            session->canvas().endSession(session);
    };
    const auto retake = [session] { session->retake(); };
    // No outcome means clicks are still being collected. Pending means the snip side of the
    // current pair is set, so the next click belongs on the drawing and the dot takes the sheet
    // colour. With two pairs done the line reads "Point 3".
    if (!session->outcome()) {
        const bool pending = session->pendingOnSnip().has_value();
        dot = pending ? sheetSideColor : snipSideColor;
        lines << tr("Point %1").arg(session->pairs().size() + 1) +
                     (pending ? tr(": the same spot on the drawing") : tr(": a spot on the snip"));
        lines << tr("Three pairs. Points snap to linework; hold Alt to click freely.");
        // "Start over" appears only when there is at least one click to forget.
        if (session->hasClicks())
            actions.append({tr("Start over"), [session] { session->clearClicks(); }});
    } else if (const auto* scaled = std::get_if<SnipAlignSession::Scaled>(&*session->outcome())) {
        const SnipAlignment::Fit& fit = scaled->fit;
        lines << tr("Scaled to %1").arg(percent(fit.meanScale()));
        // The across/down line appears only when the mean scale is positive and stretch() exceeds
        // 0.01.
        if (fit.meanScale() > 0 && fit.stretch() > 0.01)
            lines << tr("Stretched to fit: %1 across, %2 down.").arg(percent(fit.scaleX), percent(fit.scaleY));
        lines << tr("Points landed within %1.").arg(points(fit.residual, mm));
        actions.append({tr("Take new points"), retake});
        actions.append({tr("Done"), end});
    } else if (const auto* turn = std::get_if<SnipAlignSession::WantsTurn>(&*session->outcome())) {
        const SnipAlignment::Candidate candidate = turn->candidate;
        lines << tr("These points want the snip turned %1.").arg(turnText(candidate.quarterTurns));
        lines << tr("Turned, it scales to %1 and every point lands.").arg(percent(candidate.fit.meanScale()));
        // The candidate is copied into the callback, so the button still applies the same fit
        // after the session's outcome changes.
        actions.append({tr("Turn and scale"), [session, candidate] { session->accept(candidate); }});
        actions.append({tr("Take new points"), retake});
    } else if (const auto* disagreed = std::get_if<SnipAlignSession::Disagreed>(&*session->outcome())) {
        const double degrees = std::abs(disagreed->degrees);
        // An absolute angle of 1° or more blames the turn, rounded to whole degrees; below that,
        // including the default 0 when no unturned fit exists, the message says the points
        // disagree.
        lines << (degrees >= 1 ? tr("The points do not line up without turning the snip about %1°, which its box "
                                    "cannot do.")
                                     .arg(std::llround(degrees))
                               : tr("The three points do not agree — check they name the same three spots."));
        if (disagreed->straight)
            lines << tr("Scaling square would put them %1 out.").arg(points(disagreed->straight->fit.residual, mm));
        actions.append({tr("Take new points"), retake});
        // "Scale anyway" is offered only when an unturned candidate exists to apply.
        if (disagreed->straight) {
            const SnipAlignment::Candidate straight = *disagreed->straight;
            actions.append({tr("Scale anyway"), [session, straight] { session->accept(straight); }});
        }
    }
    // The key covers the lines, the button labels and the dot colour, so any change in wording,
    // actions or side forces a rebuild.
    QStringList keyParts = lines;
    for (const auto& action : actions)
        keyParts << action.first;
    const QString key = keyParts.join(u'\n') + (dot ? dot->name() : QString());
    if (key == m_shown)
        return;
    m_shown = key;

    // A dot row and the button row are nested layouts, so their inner widgets are deleted first;
    // plain labels go through item->widget().
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* layout = item->layout()) {
            while (QLayoutItem* inner = layout->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    // Both lists point at widgets just deleted, so they are emptied before new ones are added.
    m_texts.clear();
    m_buttons.clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first line of the collecting state has the dot of the side to click.
        const bool secondary = i > 0;
        // The dot is set only while collecting, so outcome states start with a plain primary line.
        if (i == 0 && dot) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(new Dot(*dot, m_state), 0, Qt::AlignVCenter);
            row->addWidget(addText(lines[i], false), 1);
            m_rows->addLayout(row);
        } else {
            m_rows->addWidget(addText(lines[i], secondary));
        }
    }
    if (!actions.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        for (const auto& [text, action] : actions)
            row->addWidget(addButton(text, action));
        // The stretch packs the buttons to the left.
        row->addStretch(1);
        m_rows->addLayout(row);
    }
    // New rows are shown before the size is taken: a layout leaves hidden widgets out, and the
    // panel is sized from this.
    for (QWidget* part : m_state->findChildren<QWidget*>())
        part->show();
    adjustSize();
}

QStringList SnipAlignBar::texts() const
{
    QStringList result;
    for (const QLabel* label : m_texts)
        result << label->text();
    return result;
}

QToolButton* SnipAlignBar::button(const QString& text) const
{
    // Matches on the visible label and returns null when no current button carries that text.
    for (QToolButton* button : m_buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void SnipAlignBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The bar's background and frame come from the shared floating-bar painter; the labels and
    // buttons paint themselves as children.
    UtilityWindowStyle::paintFloatingBar(painter, rect());
}

/*
 * Builds the floating bar where a length, size, circle diameter or radius is typed. The
 * constructor fixes which of these the bar accepts. For circles, sync() reads the canvas's circle
 * entry mode to pick the placeholder, field widths and whether the second field shows. Key presses
 * on both fields are filtered: Escape runs the cancel callback, and Return commits through the
 * canvas. A diameter or radius goes straight to a circle commit. Anything else becomes one
 * dimension string, checked by parseDimensionInput before the canvas commits it.
 */
#include "DimensionEntryBarContent.h"

#include "BarStyle.h"
#include "Widgets/BarNumber.h"

#include "Canvas/DimensionEntrySession.h"

#include "MarkupModel/TextBlanks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

using CircleMode = CanvasController::CircleEntryMode;

} // namespace

DimensionEntryBarContent::DimensionEntryBarContent(CanvasController* canvas, bool acceptsSize, bool acceptsCircle,
                                                   std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_acceptsSize(acceptsSize), m_acceptsCircle(acceptsCircle),
      m_cancel(std::move(cancel)), m_first(new QLineEdit(this)), m_times(new QLabel(QStringLiteral("×"), this)),
      m_second(new QLineEdit(this)), m_unit(new QLabel(QStringLiteral("mm"), this))
{
    auto* row = new QHBoxLayout(this);
    BarStyle::applyRow(row);
    if (acceptsCircle) {
        const struct
        {
            CircleMode mode;
            const char* title;
        } modes[] = {{CircleMode::diameter, "Ø"}, {CircleMode::radius, "R"}, {CircleMode::size, "W × H"}};
        for (const auto& entry : modes) {
            auto* button = new QPushButton(QString::fromUtf8(entry.title), this);
            // NoFocus keeps a click on a mode button from taking the keyboard from the fields.
            button->setFocusPolicy(Qt::NoFocus);
            m_modes[size_t(entry.mode)] = button;
            row->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, mode = entry.mode] {
                if (m_canvas)
                    m_canvas->setCircleEntryMode(mode);
                sync();
                // The typed text stays; the first field takes the keyboard again.
                QTimer::singleShot(0, m_first, [first = QPointer<QLineEdit>(m_first)] {
                    if (first)
                        first->setFocus(Qt::OtherFocusReason);
                });
            });
        }
    } else {
        m_caption = new QLabel(acceptsSize ? QStringLiteral("Size") : QStringLiteral("Length"), this);
        BarStyle::applyCaption(m_caption, true);
        row->addWidget(m_caption);
    }
    BarStyle::applyCaption(m_times, false);
    BarStyle::applyCaption(m_unit, false);
    m_second->setPlaceholderText(QStringLiteral("H"));
    // The filter is what lets Escape and Return act on the bar instead of the window.
    for (QLineEdit* field : {m_first, m_second}) {
        field->installEventFilter(this);
    }
    row->addWidget(m_first);
    row->addWidget(m_times);
    row->addWidget(m_second);
    row->addWidget(m_unit);
    setTabOrder(m_first, m_second);
    if (acceptsCircle)
        setToolTip(QStringLiteral("Ø or R: type one number, Return draws the circle centred on the first point. "
                                  "W × H: width, Tab, height (Esc closes)"));
    else if (acceptsSize)
        setToolTip(QStringLiteral("Type the width, Tab, the height — or just one number for a square — and press "
                                  "Return; the box grows the way the cursor points (Esc closes)"));
    else
        setToolTip(QStringLiteral("Aim with the cursor and type the length — Return places the next point that far "
                                  "along (Esc closes)"));
    sync();
}

QPushButton* DimensionEntryBarContent::modeButton(CanvasController::CircleEntryMode mode) const
{
    return m_modes[size_t(mode)];
}

bool DimensionEntryBarContent::showsTwoFields() const
{
    // Two fields show only for sizes, and for a circle bar only in W × H mode.
    if (!m_acceptsSize)
        return false;
    if (!m_acceptsCircle)
        return true;
    return m_canvas && m_canvas->circleEntryMode() == CircleMode::size;
}

void DimensionEntryBarContent::sync()
{
    // Without a canvas the bar shows the diameter state.
    const CircleMode mode = m_canvas ? m_canvas->circleEntryMode() : CircleMode::diameter;
    for (int i = 0; i < 3; ++i) {
        if (m_modes[i])
            BarStyle::applyModeButton(m_modes[i], CircleMode(i) == mode);
    }
    QString placeholder = m_acceptsSize ? QStringLiteral("W") : QStringLiteral("distance");
    if (m_acceptsCircle && mode == CircleMode::diameter)
        placeholder = QStringLiteral("diameter");
    else if (m_acceptsCircle && mode == CircleMode::radius)
        placeholder = QStringLiteral("radius");
    m_first->setPlaceholderText(placeholder);
    const bool two = showsTwoFields();
    // One field gets 64 px, or two fields get 52 each.
    BarStyle::applyField(m_first, two ? 52 : 64);
    BarStyle::applyField(m_second, 52);
    m_times->setVisible(two);
    m_second->setVisible(two);
    // Visibility and widths change here, so the bar is resized to fit.
    adjustSize();
}

void DimensionEntryBarContent::commitTyped()
{
    if (!m_canvas)
        return;
    const CircleMode mode = m_canvas->circleEntryMode();
    if (m_acceptsCircle && (mode == CircleMode::diameter || mode == CircleMode::radius)) {
        QString text = m_first->text();
        // A decimal comma is read as a point. A value that does not parse or is not above zero is
        // dropped silently, and the text stays.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        const std::optional<double> value = BarNumber::read(text);
        if (value && *value > 0)
            m_canvas->commitCircleDimensionEntry(*value);
        return;
    }
    const QString first = TextBlanks::trimmed(m_first->text()).toString();
    const QString second = TextBlanks::trimmed(m_second->text()).toString();
    // A second field that is not shown takes no part.
    const QString input = second.isEmpty() || !showsTwoFields() ? first : first + QLatin1Char('x') + second;
    // Input that does not parse is not sent, and the fields keep their text.
    if (!CanvasController::parseDimensionInput(input))
        return;
    // The commit may end the session and delete this bar, so the pointer is checked before the
    // fields are touched.
    QPointer<DimensionEntryBarContent> self(this);
    m_canvas->commitDimensionEntry(input);
    // A tool that takes more keeps the entry open, emptied for the next value.
    if (self && m_canvas && m_canvas->session<DimensionEntrySession>() &&
        m_canvas->session<DimensionEntrySession>()->draft.value_or(QString()).isEmpty()) {
        m_first->clear();
        m_second->clear();
    }
}

bool DimensionEntryBarContent::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched != m_first && watched != m_second) || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        // Focus is dropped before the cancel callback, so the key does not stay in a closing
        // field.
        static_cast<QWidget*>(watched)->clearFocus();
        if (m_cancel)
            m_cancel();
        return true;
    }
    // Return is the bar's alone: passed on to the window, the sheet would finish the shape.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        commitTyped();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DimensionEntryBarContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole widget is painted as the bar's ground, and the child fields draw over it.
    BarStyle::paintGround(painter, rect());
}

/*
 * Builds and refreshes the floating bar that edits a canvas's open CalibrationSession. The
 * constructor lays out a title row, two mode buttons and two alternative groups of rows, and wires
 * each control to a lambda that looks the session up again, changes it and calls changed().
 * changed() runs sync(), which copies the session's title, mode, pop-up choices, scale note and
 * typed length back into the widgets, then asks the canvas to refresh its chrome. The pop-up items
 * are rebuilt only when the sheet or the scale changes, and Escape in the length field ends the
 * session.
 */
#include "CalibrationBar.h"

#include "CalibrationSession.h"
#include "Canvas/CanvasController.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// No decimals, so scale 125 gives "125" and the pop-up reads "1:125"; a fractional value is
// rounded in the label only.
QString numberText(double value)
{
    return QString::number(value, 'f', 0);
}

// Secondary captions get the same grey that sync() puts back on the preset note after a warning;
// with false no style sheet is set.
QLabel* captionLabel(const QString& text, QWidget* parent, bool secondary = true)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UtilityWindowStyle::font(11));
    if (secondary)
        label->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170);"));
    return label;
}

// NoFocus keeps a click from pulling keyboard focus away from the length field or the sheet.
QPushButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(UtilityWindowStyle::font(12));
    button->setCursor(Qt::ArrowCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgb(72, 72, 72); border: none;"
                                         " border-radius: 5px; padding: 3px 8px; }"
                                         "QPushButton:pressed { background: rgb(96, 96, 96); }"));
    return button;
}

// Replaces the whole style sheet each time, so the blue current look and the grey other look never
// mix; sync() calls it for both mode buttons with opposite flags.
void setModeLook(QPushButton* button, bool current)
{
    button->setStyleSheet(current
                              ? QStringLiteral("QPushButton { color: white; background: rgb(82, 115, 148);"
                                               " border: none; border-radius: 5px; padding: 3px 8px; }")
                              : QStringLiteral("QPushButton { color: rgb(199, 199, 199); background: rgb(71, 71, 71);"
                                               " border: none; border-radius: 5px; padding: 3px 8px; }"));
}

// A margin-free horizontal layout; it has no parent until the caller adds it to one.
QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

CalibrationBar::CalibrationBar(CanvasController* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("CalibrationBar"));
    // Lets paintEvent's bar shape sit over the pane with its unpainted corners see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(260);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 9, 12, 9);
    column->setSpacing(8);
    // SetMinimumSize lets the bar grow and shrink to its rows when sync() hides or shows them and
    // calls adjustSize().
    column->setSizeConstraint(QLayout::SetMinimumSize);

    // Row 1: the title and the close button.
    auto* titleRow = row(8);
    m_title = new QLabel(this);
    m_title->setFont(UtilityWindowStyle::font(12, QFont::DemiBold));
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(PanelSymbols::icon(PanelSymbols::Symbol::xmark, 9, UtilityWindowStyle::grey(0.78), 1.6));
    m_close->setToolTip(tr("Close without calibrating (Esc)"));
    titleRow->addWidget(m_title);
    titleRow->addSpacing(12);
    // The stretch pushes the close button to the right edge, whatever the title's length.
    titleRow->addStretch(1);
    titleRow->addWidget(m_close);
    column->addLayout(titleRow);

    // Row 2: the two modes.
    auto* modes = row(4);
    m_preset = textButton(tr("Sheet and scale"), this);
    m_manual = textButton(tr("Known dimension"), this);
    modes->addWidget(m_preset);
    modes->addWidget(m_manual);
    modes->addStretch(1);
    column->addLayout(modes);

    // Row 3, preset: the sheet and the scale, the scale they give, and its button.
    m_presetRows = new QWidget(this);
    auto* presetColumn = new QVBoxLayout(m_presetRows);
    presetColumn->setContentsMargins(0, 0, 0, 0);
    presetColumn->setSpacing(6);
    auto* choices = row(8);
    // Both pop-ups start empty; sync() fills them the first time preset mode is shown.
    m_sheetPopUp = new BarPopUp(tr("The size this sheet was issued at"), m_presetRows);
    m_scalePopUp = new BarPopUp(tr("The plotted drawing scale"), m_presetRows);
    choices->addWidget(captionLabel(tr("Sheet"), m_presetRows));
    choices->addWidget(m_sheetPopUp);
    choices->addWidget(captionLabel(tr("Scale"), m_presetRows));
    choices->addWidget(m_scalePopUp);
    choices->addStretch(1);
    presetColumn->addLayout(choices);
    // The note and the Use button start blank; sync() gives them text and shows them only when the
    // preset gives a scale.
    m_presetNote = captionLabel(QString(), m_presetRows);
    presetColumn->addWidget(m_presetNote);
    m_presetUse = textButton(QString(), m_presetRows);
    auto* useRow = row(10);
    useRow->addWidget(m_presetUse);
    useRow->addStretch(1);
    presetColumn->addLayout(useRow);
    column->addWidget(m_presetRows);

    // Row 3, manual: the instruction, or the length of the line drawn.
    m_manualRows = new QWidget(this);
    auto* manualColumn = new QVBoxLayout(m_manualRows);
    manualColumn->setContentsMargins(0, 0, 0, 0);
    manualColumn->setSpacing(6);
    m_instruction = captionLabel(tr("Drag a line over a dimension you know.\nShift keeps it straight."), m_manualRows);
    manualColumn->addWidget(m_instruction);
    // Nested inside the manual rows and shown in place of the instruction once a line is drawn.
    m_lineRows = new QWidget(m_manualRows);
    auto* lineColumn = new QVBoxLayout(m_lineRows);
    lineColumn->setContentsMargins(0, 0, 0, 0);
    lineColumn->setSpacing(6);
    auto* lengthRow = row(8);
    m_lengthField = new QLineEdit(m_lineRows);
    m_lengthField->setPlaceholderText(tr("mm"));
    m_lengthField->setFont(UtilityWindowStyle::monospaceFont(12));
    m_lengthField->setFixedWidth(70);
    // The filter sees Escape before the line edit handles the key itself.
    m_lengthField->installEventFilter(this);
    lengthRow->addWidget(captionLabel(tr("Line drawn — real length:"), m_lineRows));
    lengthRow->addWidget(m_lengthField);
    lengthRow->addWidget(captionLabel(tr("mm"), m_lineRows));
    lengthRow->addStretch(1);
    lineColumn->addLayout(lengthRow);
    auto* buttons = row(10);
    m_manualUse = textButton(QString(), m_lineRows);
    m_redraw = textButton(tr("Redraw line"), m_lineRows);
    buttons->addWidget(m_manualUse);
    buttons->addWidget(m_redraw);
    buttons->addStretch(1);
    lineColumn->addLayout(buttons);
    manualColumn->addWidget(m_lineRows);
    column->addWidget(m_manualRows);

    // Looked up afresh on every use, since the session can end (close, Escape or a successful
    // apply) while the bar still exists; null when the canvas is gone or holds no calibration
    // session.
    const auto session = [this]() -> CalibrationSession* {
        return m_canvas ? m_canvas->session<CalibrationSession>() : nullptr;
    };
    // Ends the session without applying anything.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            m_canvas->endSession<CalibrationSession>();
    });
    // The canvas hears notifyWillChange before the session changes, and the bar is synced after;
    // with no session the click does nothing.
    const auto setMode = [this, session](CalibrationSession::Mode mode) {
        if (CalibrationSession* open = session()) {
            m_canvas->notifyWillChange();
            open->setMode(mode);
            changed();
        }
    };
    connect(m_preset, &QPushButton::clicked, this, [setMode] { setMode(CalibrationSession::Mode::preset); });
    connect(m_manual, &QPushButton::clicked, this, [setMode] { setMode(CalibrationSession::Mode::manual); });
    // No sync follows: a usable scale ends the session, and without one apply() leaves everything
    // as it was.
    const auto apply = [session] {
        if (CalibrationSession* open = session())
            open->apply();
    };
    connect(m_presetUse, &QPushButton::clicked, this, apply);
    connect(m_manualUse, &QPushButton::clicked, this, apply);
    // Return in the length field acts like the manual Use button.
    connect(m_lengthField, &QLineEdit::returnPressed, this, apply);
    // textEdited fires only for the user's own edits, not for setText in sync(), so writing the
    // field back never loops into this handler.
    connect(m_lengthField, &QLineEdit::textEdited, this, [this, session](const QString& text) {
        if (CalibrationSession* open = session()) {
            open->setTypedLengthMM(text);
            changed();
        }
    });
    // Clearing the line and the typed text puts the session back into wanting a line, so sync()
    // shows the instruction again.
    connect(m_redraw, &QPushButton::clicked, this, [this, session] {
        if (CalibrationSession* open = session()) {
            m_canvas->notifyWillChange();
            open->redrawLine();
            changed();
        }
    });
}

// Every edit from the bar ends here: sync() first, so the bar already has its new contents and
// size when the canvas refreshes its chrome.
void CalibrationBar::changed()
{
    sync();
    if (m_canvas)
        m_canvas->refreshChrome();
}

void CalibrationBar::sync()
{
    CalibrationSession* session = m_canvas ? m_canvas->session<CalibrationSession>() : nullptr;
    // Without a session the widgets keep whatever they last showed.
    if (!session)
        return;
    // An unprompted bar gets the plain title; a prompted one names its purpose, placing a profile
    // or measuring.
    if (!session->prompted())
        m_title->setText(tr("Calibrate this page"));
    else if (session->purpose() == CalibrationSession::Purpose::placeProfile)
        m_title->setText(tr("Calibrate this page to place the profile at true scale"));
    else
        m_title->setText(tr("Calibrate this page to measure on it"));

    // Exactly one mode button takes the current look and exactly one group of rows shows.
    const bool preset = session->mode() == CalibrationSession::Mode::preset;
    setModeLook(m_preset, preset);
    setModeLook(m_manual, !preset);
    m_presetRows->setVisible(preset);
    m_manualRows->setVisible(!preset);

    // Keyed on the sheet name and the denominator: picking 1:50 while A1 at 1:100 is set changes
    // the pair, so both pop-ups are rebuilt with the new check mark; typing a length leaves the
    // pair and the open menus alone.
    const std::pair<QString, double> choices{session->sheet().name, session->scaleDenominator()};
    if (preset && m_builtChoices != choices) {
        m_builtChoices = choices;
        QList<BarPopUp::Item> sheets;
        for (const SheetSize& sheet : SheetSize::iso()) {
            // Each item keeps its own copy of its sheet and finds the session again when clicked,
            // so a menu left open after the session ends does nothing.
            sheets.append(BarPopUp::Item::choice(sheet.name, sheet == session->sheet(), [this, sheet] {
                if (CalibrationSession* open = m_canvas ? m_canvas->session<CalibrationSession>() : nullptr) {
                    m_canvas->notifyWillChange();
                    open->setSheet(sheet);
                    changed();
                }
            }));
        }
        m_sheetPopUp->setItems(sheets);
        QList<BarPopUp::Item> scales;
        // One item per common scale, labelled "1:1" to "1:500"; an item is checked only when it
        // equals the session's denominator exactly.
        for (const double scale : CalibrationSession::commonScales()) {
            scales.append(BarPopUp::Item::choice(
                QStringLiteral("1:") + numberText(scale), scale == session->scaleDenominator(), [this, scale] {
                    if (CalibrationSession* open = m_canvas ? m_canvas->session<CalibrationSession>() : nullptr) {
                        m_canvas->notifyWillChange();
                        open->setScaleDenominator(scale);
                        changed();
                    }
                }));
        }
        m_scalePopUp->setItems(scales);
    }
    if (preset) {
        // Without a preset result only the two pop-ups remain: the note and the Use button are
        // hidden.
        const std::optional<CalibrationMath::PresetResult> result = session->presetResult();
        m_presetNote->setVisible(result.has_value());
        m_presetUse->setVisible(result.has_value());
        if (result) {
            const QString label = result->calibration.scaleLabel(session->userUnit());
            // A shrink of 2 gives round(100 / 2) = 50, so the note reads "Page prints at 50% of"
            // the sheet, in orange; within 0.5 % of full size there is no percentage and the plain
            // note shows.
            if (const std::optional<qint64> percent = session->shrinkWarningPercent()) {
                m_presetNote->setText(tr("Page prints at %1% of %2 — measures as %3")
                                          .arg(QString::number(*percent), session->sheet().name, label));
                m_presetNote->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(orangeInk)));
            } else {
                // Points per user unit are undone here: with mmPerPoint 35.2778 and a user unit of
                // 1, the note reads "1 pt = 35.278 mm", three decimals.
                m_presetNote->setText(
                    tr("Sheet matches %1 · 1 pt = %2 mm")
                        .arg(session->sheet().name,
                             QString::number(result->calibration.mmPerPoint / session->userUnit(), 'f', 3)));
                // Puts the grey back, since the same label may have been orange from an earlier
                // sync.
                m_presetNote->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170);"));
            }
            m_presetUse->setText(tr("Use %1").arg(label));
        }
    } else {
        const bool drawn = session->drawnLine().has_value();
        // isHidden reads only this widget's own flag, so it tells whether the line rows were
        // showing before this sync even while the bar itself is not yet on screen; focus moves to
        // the field only on that hidden-to-shown step, not on every keystroke's sync.
        const bool lineWasShown = !m_lineRows->isHidden();
        m_instruction->setVisible(!drawn);
        m_lineRows->setVisible(drawn);
        // The line just drawn asks for its length next: the field takes the keyboard.
        if (drawn && !lineWasShown)
            m_lengthField->setFocus(Qt::OtherFocusReason);
        // Written only when it differs, so a sync after each keystroke does not reset the caret;
        // after Redraw line the session's text is empty and the field is cleared.
        if (m_lengthField->text() != session->typedLengthMM())
            m_lengthField->setText(session->typedLengthMM());
        // Absent with no line, with text that is not one plain positive number ("12,5" reads as
        // 12.5, but "0", "-3" or "12 mm" give nothing), or with no finite scale; then the Use
        // button hides.
        const std::optional<PageCalibration> calibration = session->manualCalibration();
        m_manualUse->setVisible(calibration.has_value());
        if (calibration)
            m_manualUse->setText(tr("Use %1").arg(calibration->scaleLabel(session->userUnit())));
    }
    // The layout is settled first so that adjustSize() measures the rows now shown, letting the
    // bar shrink when rows were hidden.
    layout()->activate();
    adjustSize();
}

bool CalibrationBar::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the length field closes the bar, as it does over the sheet.
    if (watched == m_lengthField && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (m_canvas)
            m_canvas->endSession<CalibrationSession>();
        // The key is consumed even when the canvas is gone, so the line edit never handles it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CalibrationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole background comes from paintFloatingBar over rect(); the child widgets are drawn on
    // top of it.
    UtilityWindowStyle::paintFloatingBar(painter, rect());
}

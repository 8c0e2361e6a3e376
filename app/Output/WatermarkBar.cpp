/*
 * Builds a floating dark bar of controls that edit the canvas's WatermarkSession and applies or
 * removes the watermark through it. Every control writes through edit(), which does nothing
 * without a session, calls the canvas's notifyWillChange before the change and the session's
 * changed() after it. sync() reads the session back into the fields, swatches, position dots,
 * scope buttons and visible rows, then resizes the bar; the constructor calls it once after
 * wiring. An event filter on the four text fields makes Escape end the session and swallows Return
 * and Enter.
 */
#include "WatermarkBar.h"

#include "WatermarkSession.h"

#include "Canvas/CanvasController.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Persistence/MarkupCollection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Fill of the chosen position dot in sync(); the other dots are grey.
const QColor accent = QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1.0f);

// A small grey caption placed before a control.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UtilityWindowStyle::font(10));
    label->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170);"));
    return label;
}

// A flat dark push button that never takes focus and is not an auto-default button, so typing
// stays in the fields.
QPushButton* textButton(const QString& text, QWidget* parent, bool bold = false)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(UtilityWindowStyle::font(12, bold ? QFont::DemiBold : QFont::Normal));
    button->setCursor(Qt::ArrowCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgb(72, 72, 72); border: none;"
                                         " border-radius: 5px; padding: 3px 8px; }"
                                         "QPushButton:pressed { background: rgb(96, 96, 96); }"));
    return button;
}

// A fixed-width text field; the monospaced font is used for the angle, size and range fields.
QLineEdit* field(const QString& placeholder, const QString& name, int width, bool monospaced, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(name);
    edit->setFixedWidth(width);
    edit->setFont(monospaced ? UtilityWindowStyle::monospaceFont(11) : UtilityWindowStyle::font(12));
    return edit;
}

QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A filled circle, ringed in white when chosen: a colour swatch or a position dot.
QIcon dotIcon(const QColor& fill, int size, bool ringed)
{
    // The pixmap is twice the logical size at device pixel ratio 2, so size 14 paints 28×28 pixels
    // shown as a sharp 14×14 icon.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, size, size));
    if (ringed) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring is inset by half its 1.5 pen width, so the stroke stays inside the filled
        // circle.
        painter.drawEllipse(QRectF(0.75, 0.75, size - 1.5, size - 1.5));
    }
    return QIcon(pixmap);
}

QToolButton* dotButton(const QString& name, int size, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setAccessibleName(name);
    button->setIconSize(QSize(size, size));
    // Two pixels larger than the icon: 16×16 for a 14-pixel swatch, 9×9 for a 7-pixel position
    // dot.
    button->setFixedSize(size + 2, size + 2);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    return button;
}

// Row-major order: index i sits at grid row i / 3, column i % 3. The same index is cast to
// WatermarkAnchor, so this order must follow that enum.
const std::array<const char*, 9> anchorNames{"Top left", "Top",         "Top right", "Left",        "Centre",
                                             "Right",    "Bottom left", "Bottom",    "Bottom right"};

} // namespace

WatermarkBar::WatermarkBar(CanvasController* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("WatermarkBar"));
    setAccessibleName(tr("Watermark sheets"));
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(UtilityWindowStyle::darkPalette());
    setMinimumWidth(280);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 9, 12, 9);
    column->setSpacing(8);
    // Lets the bar shrink to its minimum when rows are hidden; sync() also calls adjustSize.
    column->setSizeConstraint(QLayout::SetMinimumSize);

    // Header.
    auto* header = row(8);
    auto* title = new QLabel(tr("Watermark sheets"), this);
    title->setFont(UtilityWindowStyle::font(12, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(PanelSymbols::icon(PanelSymbols::Symbol::xmark, 9, UtilityWindowStyle::grey(0.78), 1.6));
    m_close->setToolTip(tr("Close without changing anything (Esc)"));
    m_close->setAccessibleName(tr("Close"));
    header->addWidget(title);
    header->addSpacing(12);
    header->addStretch(1);
    header->addWidget(m_close);
    column->addLayout(header);

    // Text, or the chosen image.
    m_textRow = new QWidget(this);
    auto* textLayout = row(6);
    m_textRow->setLayout(textLayout);
    m_text = field(QStringLiteral("FOR CONSTRUCTION"), tr("Watermark text"), 180, false, m_textRow);
    m_useImage = textButton(tr("Use image\u2026"), m_textRow);
    textLayout->addWidget(m_text);
    textLayout->addWidget(m_useImage);
    textLayout->addStretch(1);
    column->addWidget(m_textRow);
    m_imageRow = new QWidget(this);
    auto* imageLayout = row(6);
    m_imageRow->setLayout(imageLayout);
    m_imageLabel = caption(tr("Image watermark"), m_imageRow);
    m_useText = textButton(tr("Use text instead"), m_imageRow);
    imageLayout->addWidget(m_imageLabel);
    imageLayout->addWidget(m_useText);
    imageLayout->addStretch(1);
    column->addWidget(m_imageRow);

    // Colour and opacity.
    auto* colourRow = row(10);
    auto* swatches = row(4);
    // Swatch i takes its name and, in sync(), its colour from WatermarkSession::colors()[i]. That
    // list must have at least as many entries as m_swatches.
    for (size_t i = 0; i < m_swatches.size(); ++i) {
        const QString name = QString::fromLatin1(WatermarkSession::colors()[i].name);
        m_swatches[i] = dotButton(name, 14, this);
        m_swatches[i]->setToolTip(name);
        swatches->addWidget(m_swatches[i]);
    }
    colourRow->addLayout(swatches);
    auto* opacityRow = row(4);
    opacityRow->addWidget(caption(tr("Opacity"), this));
    m_opacity = new QSlider(Qt::Horizontal, this);
    // Slider values 5 to 80 become an opacity of 0.05 to 0.80 through value / 100.
    m_opacity->setRange(5, 80);
    m_opacity->setFixedWidth(80);
    m_opacity->setFocusPolicy(Qt::NoFocus);
    m_opacity->setAccessibleName(tr("Opacity"));
    opacityRow->addWidget(m_opacity);
    colourRow->addLayout(opacityRow);
    colourRow->addStretch(1);
    column->addLayout(colourRow);

    // Angle, size and position.
    auto* placeRow = row(10);
    auto* angleGroup = row(4);
    angleGroup->addWidget(caption(tr("Angle"), this));
    m_angle = field(QStringLiteral("45"), tr("Angle"), 42, true, this);
    angleGroup->addWidget(m_angle);
    placeRow->addLayout(angleGroup);
    auto* sizeGroup = row(4);
    sizeGroup->addWidget(caption(tr("Size %"), this));
    m_size = field(QStringLiteral("100"), tr("Size %"), 46, true, this);
    sizeGroup->addWidget(m_size);
    placeRow->addLayout(sizeGroup);
    auto* positionGroup = row(4);
    positionGroup->addWidget(caption(tr("Position"), this));
    auto* grid = new QGridLayout();
    grid->setSpacing(2);
    // For example, index 5, "Right", lands at row 1, column 2.
    for (size_t i = 0; i < m_anchors.size(); ++i) {
        m_anchors[i] = dotButton(tr(anchorNames[i]), 7, this);
        grid->addWidget(m_anchors[i], int(i / 3), int(i % 3));
    }
    positionGroup->addLayout(grid);
    placeRow->addLayout(positionGroup);
    placeRow->addStretch(1);
    column->addLayout(placeRow);

    // Scope, and the range field for "Sheets…".
    auto* scopeRow = row(4);
    // Title i stands for WatermarkSession::Scope(i), both when clicked and when sync() marks the
    // chosen button.
    const std::array<QString, 3> scopeTitles{tr("All sheets"), tr("This sheet"), tr("Sheets\u2026")};
    for (size_t i = 0; i < m_scopes.size(); ++i) {
        m_scopes[i] = textButton(scopeTitles[i], this);
        m_scopes[i]->setCheckable(true);
        scopeRow->addWidget(m_scopes[i]);
    }
    scopeRow->addStretch(1);
    column->addLayout(scopeRow);
    m_range = field(QStringLiteral("1-12, 15, 20-"), tr("Sheets"), 150, true, this);
    column->addWidget(m_range);

    // Apply and Remove, then the hint.
    auto* buttons = row(8);
    m_apply = textButton(tr("Apply"), this, true);
    m_remove = textButton(tr("Remove"), this);
    m_remove->setToolTip(tr("Remove the watermark from these sheets"));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_hint = new QLabel(tr("Sheets reads like 1-12, 15, 20-"), this);
    m_hint->setFont(UtilityWindowStyle::font(10));
    m_hint->setStyleSheet(QStringLiteral("color: rgb(255, 149, 0);"));
    column->addWidget(m_hint);

    // Gives all four fields one style and routes their key presses through eventFilter.
    for (QLineEdit* typed : {m_text, m_angle, m_size, m_range}) {
        typed->setStyleSheet(
            QStringLiteral("QLineEdit { color: white; background: rgb(40, 40, 40);"
                           " border: 1px solid rgb(90, 90, 90); border-radius: 4px; padding: 1px 4px; }"));
        typed->installEventFilter(this);
    }

    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            m_canvas->endSession<WatermarkSession>();
    });
    // textEdited fires only on typing, not on setText, so sync() writing the fields does not feed
    // back into the session.
    connect(m_text, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](WatermarkSession& s) { s.text = text; }); });
    connect(m_angle, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](WatermarkSession& s) { s.angleText = text; }); });
    connect(m_size, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](WatermarkSession& s) { s.sizePercentText = text; }); });
    connect(m_range, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](WatermarkSession& s) { s.rangeText = text; }); });
    // valueChanged also fires on setValue, which is why sync() blocks the slider's signals while
    // setting it.
    connect(m_opacity, &QSlider::valueChanged, this,
            [this](int value) { edit([&](WatermarkSession& s) { s.opacity = value / 100.0; }); });
    connect(m_useImage, &QPushButton::clicked, this, [this] {
        if (WatermarkSession* s = session())
            s->pickImage();
    });
    connect(m_useText, &QPushButton::clicked, this, [this] {
        if (WatermarkSession* s = session())
            s->clearImage();
    });
    // i is captured by value, so each button keeps its own index after the loop ends.
    for (size_t i = 0; i < m_swatches.size(); ++i)
        connect(m_swatches[i], &QToolButton::clicked, this,
                [this, i] { edit([&](WatermarkSession& s) { s.colorIndex = int(i); }); });
    for (size_t i = 0; i < m_anchors.size(); ++i)
        connect(m_anchors[i], &QToolButton::clicked, this,
                [this, i] { edit([&](WatermarkSession& s) { s.anchor = WatermarkAnchor(i); }); });
    for (size_t i = 0; i < m_scopes.size(); ++i)
        connect(m_scopes[i], &QPushButton::clicked, this,
                [this, i] { edit([&](WatermarkSession& s) { s.scope = WatermarkSession::Scope(i); }); });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_canvas)
            WatermarkSession::apply(*m_canvas);
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_canvas)
            WatermarkSession::remove(*m_canvas);
    });
    sync();
}

WatermarkSession* WatermarkBar::session() const
{
    return m_canvas ? m_canvas->session<WatermarkSession>() : nullptr;
}

// Does nothing when the canvas or its watermark session is missing. A found session implies a
// non-null m_canvas, so the calls below are guarded. The canvas is told before the change and the
// session after it.
template <typename Edit> void WatermarkBar::edit(Edit&& change)
{
    WatermarkSession* s = session();
    if (!s)
        return;
    m_canvas->notifyWillChange();
    change(*s);
    s->changed();
}

void WatermarkBar::sync()
{
    const WatermarkSession* s = session();
    if (!s)
        return;
    // A field being typed in keeps its cursor: only a text that differs is set.
    const auto setText = [](QLineEdit* edit, const QString& text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    setText(m_text, s->text);
    setText(m_angle, s->angleText);
    setText(m_size, s->sizePercentText);
    setText(m_range, s->rangeText);
    // Exactly one of the two rows shows: the text row without image data, the image row with it.
    m_textRow->setVisible(!s->imageData);
    m_imageRow->setVisible(s->imageData.has_value());
    {
        // Without the blocker, setting the value would emit valueChanged, call edit() and notify
        // the canvas of a change that never happened. For example, an opacity of 0.25 sets the
        // slider to 25.
        const QSignalBlocker blocker(m_opacity);
        m_opacity->setValue(int(std::lround(s->opacity * 100)));
    }
    for (size_t i = 0; i < m_swatches.size(); ++i) {
        // The chosen swatch is checked and gets the white ring; the others are plain circles.
        const bool chosen = int(i) == s->colorIndex;
        m_swatches[i]->setChecked(chosen);
        m_swatches[i]->setIcon(dotIcon(WatermarkSession::colors()[i].color.qColor(), 14, chosen));
    }
    for (size_t i = 0; i < m_anchors.size(); ++i) {
        const bool chosen = WatermarkAnchor(i) == s->anchor;
        m_anchors[i]->setChecked(chosen);
        m_anchors[i]->setIcon(dotIcon(chosen ? accent : UtilityWindowStyle::grey(0.4), 7, false));
    }
    for (size_t i = 0; i < m_scopes.size(); ++i) {
        const bool chosen = WatermarkSession::Scope(i) == s->scope;
        m_scopes[i]->setChecked(chosen);
        m_scopes[i]->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { color: white; background: rgb(82, 115, 148); border: none;"
                                    " border-radius: 5px; padding: 3px 8px; }")
                   : QStringLiteral("QPushButton { color: rgb(199, 199, 199); background: rgb(71, 71, 71);"
                                    " border: none; border-radius: 5px; padding: 3px 8px; }"));
    }
    // The range field appears only for the custom scope.
    m_range->setVisible(s->scope == WatermarkSession::Scope::custom);
    // Remove appears only while some sheet of the drawing carries a watermark. m_canvas is
    // non-null here because a session was found.
    m_remove->setVisible(m_canvas->collection().hasAnyWatermark());
    // The orange format hint shows only while the session marks the range text as invalid.
    m_hint->setVisible(s->rangeInvalid);
    // The layout is activated first so that rows just hidden or shown count before the bar resizes
    // to fit them.
    layout()->activate();
    adjustSize();
}

bool WatermarkBar::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in a field closes the bar, as it does over the sheet; Return applies nothing.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            if (m_canvas)
                m_canvas->endSession<WatermarkSession>();
            // Returning true consumes the key, so Escape goes no further once the session has been
            // asked to end.
            return true;
        }
        // Return and Enter are consumed, so a finished field applies nothing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WatermarkBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget's background is translucent, so the bar paints its own floating surface over the
    // whole rect.
    UtilityWindowStyle::paintFloatingBar(painter, rect());
}

/*
 * Builds the overlay session's floating dark bar and keeps it up to date with the session's model.
 * The bar has a fixed header with a close button and a rows widget that is thrown away and rebuilt
 * whenever shape(), a string key of the model's structure, changes; otherwise sync() only moves
 * the opacity sliders to the model's values. No control holds the session: each handler looks it
 * up through the canvas when clicked and does nothing once it has ended, then edits
 * OverlaySessionModel, some also calling refreshChrome. Normally the rows are one per layer and
 * one for the base sheet, then the add or pending-layer rows, the region row and export; while
 * aligning, the alignment controls replace them all.
 */
#include "OverlayBar.h"

#include "OverlaySession.h"

#include "Canvas/CanvasController.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/PaneContainerView.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/PullDownMenu.h"
#include "Widgets/UtilityWindowStyle.h"

#include "OverlayEngine/OverlayCompositor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using BarModel = OverlaySessionModel;

QColor barColour(const MarkupColor& color)
{
    // The alpha component is dropped, so swatches and dots are drawn opaque whatever the colour's
    // alpha.
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), 1.0f);
}

QHBoxLayout* barRow(int spacing)
{
    // Zero margins let these rows nest inside the column without extra inset.
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel* barCaption(const QString& text, QWidget* parent, const QColor& colour = QColor(Qt::white), double size = 11)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UtilityWindowStyle::font(size));
    // The colour is set through a style sheet on this label alone.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

// A one-line name, cut in the middle when it is wider than width.
QLabel* barNameLabel(const QString& text, QWidget* parent, int width)
{
    // Measured with the label's own font so the cut fits what is drawn; the full text stays in the
    // tooltip and accessible name.
    QLabel* label = barCaption(text, parent);
    const QFontMetrics metrics(label->font());
    label->setText(metrics.elidedText(text, Qt::ElideMiddle, width));
    label->setMaximumWidth(width);
    label->setToolTip(text);
    label->setAccessibleName(text);
    return label;
}

QPushButton* barTextButton(const QString& text, QWidget* parent, const QString& help = QString())
{
    auto* button = new QPushButton(text, parent);
    button->setFont(UtilityWindowStyle::font(11));
    button->setCursor(Qt::ArrowCursor);
    // NoFocus: a click on a bar button leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                         " padding: 1px 2px; }"
                                         "QPushButton:pressed { color: rgb(180, 180, 180); }"));
    if (!help.isEmpty())
        button->setToolTip(help);
    return button;
}

QToolButton* barSymbolButton(PanelSymbols::Symbol symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(PanelSymbols::icon(symbol, 10, UtilityWindowStyle::grey(0.78), 1.6));
    button->setToolTip(help);
    // Icon-only: a screen reader reads its name.
    button->setAccessibleName(help);
    return button;
}

QIcon barSwatchIcon(const MarkupColor& color, bool suggested)
{
    // 28 device pixels at ratio 2 give a 14×14 logical icon, matching the icon size set on the
    // swatches.
    QPixmap pixmap(28, 28);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColour(color));
    painter.drawEllipse(circle);
    // The ring lies inside the circle.
    const double width = suggested ? 1.5 : 0.5;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(suggested ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.4f), width));
    painter.drawEllipse(circle.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    painter.end();
    return QIcon(pixmap);
}

QString barPairsButtonStyle(bool active)
{
    // The active pair-count button takes the pane's accent colour; the other stays grey.
    const QColor accent = PaneContainerView::accentColor();
    return active ? QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 5px;"
                                   " padding: 3px 8px; }")
                        .arg(accent.name())
                  : QStringLiteral("QPushButton { color: rgb(199, 199, 199); background: rgb(71, 71, 71);"
                                   " border: none; border-radius: 5px; padding: 3px 8px; }");
}

QString colourKey(const MarkupColor& c)
{
    // All four components go into the key, so any colour change alters shape() and rebuilds the
    // rows.
    return QStringLiteral("%1,%2,%3,%4").arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha);
}

} // namespace

OverlayBar::OverlayBar(CanvasController* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("OverlayBar"));
    // With a translucent background, the rounded rectangle drawn in paintEvent is the whole
    // visible bar and its corners stay clear.
    setAttribute(Qt::WA_TranslucentBackground);
    UtilityWindowStyle::applyDark(this);
    setMinimumWidth(280);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 9, 12, 9);
    m_column->setSpacing(8);
    // SetMinimumSize makes the column size the bar to at least what its content needs, so rebuilt
    // rows grow or shrink it.
    m_column->setSizeConstraint(QLayout::SetMinimumSize);

    auto* header = barRow(8);
    QLabel* title = barCaption(tr("Overlay"), this);
    title->setFont(UtilityWindowStyle::font(11, QFont::DemiBold));
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(PanelSymbols::icon(PanelSymbols::Symbol::xmark, 9, UtilityWindowStyle::grey(0.78), 1.8));
    close->setToolTip(tr("Close the overlay — the sheet returns to normal"));
    close->setAccessibleName(tr("Close the overlay"));
    close->setAccessibleDescription(close->toolTip());
    // The session is looked up at click time, so the button does nothing once the overlay has
    // already ended.
    connect(close, &QToolButton::clicked, this, [this] {
        if (OverlaySession* overlay = session())
            overlay->canvas().endSession(overlay);
    });
    header->addWidget(title);
    header->addSpacing(12);
    header->addStretch(1);
    header->addWidget(close);
    m_column->addLayout(header);
    // The first sync finds no rows yet and builds them.
    sync();
}

OverlaySession* OverlayBar::session() const
{
    // Without a canvas there is no session, and every handler then does nothing.
    return m_canvas ? m_canvas->session<OverlaySession>() : nullptr;
}

void OverlayBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    // Inset by a quarter pixel so the 0.5 px outline, centred on the path, stays inside the
    // widget.
    ground.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    painter.fillPath(ground, QColor::fromRgbF(0.16f, 0.16f, 0.16f, 0.96f));
    painter.setPen(QPen(UtilityWindowStyle::grey(0.35), 0.5));
    painter.drawPath(ground);
}

QString OverlayBar::shape() const
{
    // No session gives an empty key, so the bar rebuilds to an empty rows widget when a session
    // goes away.
    const OverlaySession* overlay = session();
    if (!overlay)
        return {};
    const BarModel& model = overlay->model();
    // Opacities are left out of the key, so dragging a slider does not rebuild the row being
    // dragged; sync moves the sliders instead.
    QStringList parts{colourKey(model.baseColor())};
    for (const BarModel::Layer& layer : model.layers())
        parts << layer.id.toString() << layer.name << colourKey(layer.color);
    if (const auto& pending = model.pending())
        parts << QStringLiteral("pending") << pending->documentName << QString::number(pending->pageIndex)
              << QString::number(pending->offersSheetChoice) << pending->sheetTitles.join(QLatin1Char('\n'));
    parts << QString::number(model.sweepingRegion()) << QString::number(model.region().has_value());
    if (const auto& alignment = model.alignment())
        parts << QStringLiteral("aligning") << alignment->layerID.toString() << QString::number(alignment->pairTarget)
              << QString::number(alignment->pairs.size()) << QString::number(alignment->pendingMoving.has_value())
              << QString::number(alignment->collecting);
    return parts.join(QLatin1Char('|'));
}

void OverlayBar::sync()
{
    const OverlaySession* overlay = session();
    const QString now = shape();
    // The first call always builds, even when the key is empty; later calls rebuild only on a
    // changed key.
    if (!m_rows || now != m_shape) {
        m_shape = now;
        rebuild();
    }
    if (!overlay)
        return;
    const BarModel& model = overlay->model();
    for (auto it = m_sliders.cbegin(); it != m_sliders.cend(); ++it) {
        if (!it.value())
            continue;
        // A null key is the base sheet's slider; a layer no longer in the model reads as fully
        // opaque.
        const std::optional<BarModel::Layer> layer = it.key().isNull() ? std::nullopt : model.layer(it.key());
        const double opacity = it.key().isNull() ? model.baseOpacity() : (layer ? layer->opacity : 1);
        // Blocking signals stops setValue from emitting valueChanged, which would write the value
        // back into the model and refresh the chrome again.
        const QSignalBlocker blocker(it.value());
        // Rounded to the nearest percent: an opacity of 0.28 sets the slider to 28.
        it.value()->setValue(int(std::lround(opacity * 100)));
    }
}

void OverlayBar::rebuild()
{
    if (m_rows) {
        // Deleted once the event under way (perhaps from one of its controls) is done.
        m_rows->hide();
        m_rows->deleteLater();
    }
    // Cleared before the new rows register their sliders, so sync never touches the old ones.
    m_sliders.clear();
    m_rows = new QWidget(this);
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_column->addWidget(m_rows);
    OverlaySession* overlay = session();
    // Without a session the rows widget stays empty.
    if (!overlay)
        return;
    const BarModel& model = overlay->model();
    // While aligning, only the alignment controls are shown; layers, adding and region are hidden.
    if (model.alignment()) {
        rows->addWidget(alignmentControls(m_rows));
    } else {
        // The base sheet's row uses a null id, which every handler in layerRow takes as the base
        // sheet.
        rows->addWidget(layerRow(m_rows, tr("This sheet"), tr("This sheet"), QUuid()));
        for (const BarModel::Layer& layer : model.layers())
            rows->addWidget(layerRow(m_rows, layer.name, layer.name, layer.id));
        // A pending layer replaces the Add menu until it is committed or dismissed.
        rows->addWidget(model.pending() ? pendingRows(m_rows) : addRow(m_rows));
        rows->addWidget(regionRow(m_rows));
        // Export is offered only when at least one layer has been added.
        if (!model.layers().isEmpty()) {
            QPushButton* exportButton = barTextButton(tr("Export overlay as PDF…"), m_rows);
            connect(exportButton, &QPushButton::clicked, this, [this] {
                if (OverlaySession* overlay = session())
                    overlay->exportOverlayPDF();
            });
            rows->addWidget(exportButton, 0, Qt::AlignLeft);
        }
    }
    // A child made after the bar is shown stays hidden until shown itself.
    m_rows->show();
    // Resizes the bar to fit the new rows.
    adjustSize();
}

QWidget* OverlayBar::layerRow(QWidget* parent, const QString& name, const QString& accessibleName, const QUuid& id)
{
    auto* widget = new QWidget(parent);
    auto* layout = barRow(6);
    widget->setLayout(layout);
    const BarModel& model = session()->model();
    // The base row shows the base colour; a layer row reads its layer's colour.
    const MarkupColor current = id.isNull() ? model.baseColor() : model.layer(id).value().color;

    auto* colour = new BarPopUp(tr("This layer's colour"), widget);
    colour->setAccessibleName(tr("Colour of %1").arg(accessibleName));
    QList<BarPopUp::Item> items;
    for (const BarModel::ColorChoice& choice : BarModel::colorChoices()) {
        // The choice equal to the row's colour is shown checked; picking one sets the base or the
        // layer colour according to the id.
        BarPopUp::Item item = BarPopUp::Item::choice(choice.name, choice.color == current, [this, id, choice] {
            OverlaySession* overlay = session();
            if (!overlay)
                return;
            if (id.isNull())
                overlay->model().setBaseColor(choice.color);
            else
                overlay->model().setLayerColor(id, choice.color);
            overlay->canvas().refreshChrome();
        });
        item.swatch = barColour(choice.color);
        items.append(item);
    }
    colour->setItems(items);
    layout->addWidget(colour);
    layout->addWidget(barNameLabel(name, widget, 150));

    auto* slider = new QSlider(Qt::Horizontal, widget);
    // Percent from 10 to 100, so the slider cannot go below an opacity of 0.1; a value of 35 is
    // stored as 0.35.
    slider->setRange(10, 100);
    slider->setFixedWidth(60);
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setToolTip(tr("Layer opacity"));
    slider->setAccessibleName(tr("Opacity of %1").arg(accessibleName));
    connect(slider, &QSlider::valueChanged, this, [this, id](int value) {
        OverlaySession* overlay = session();
        if (!overlay)
            return;
        if (id.isNull())
            overlay->model().setBaseOpacity(value / 100.0);
        else
            overlay->model().setLayerOpacity(id, value / 100.0);
        overlay->canvas().refreshChrome();
    });
    // Registered under the row's id so sync can find the slider again.
    m_sliders.insert(id, slider);
    layout->addWidget(slider);

    // Only added layers get Align and Remove; the base sheet has neither.
    if (!id.isNull()) {
        auto* trailing = barRow(4);
        QPushButton* align =
            barTextButton(tr("Align"), widget, tr("Line this layer up on the sheet with matched points"));
        align->setAccessibleName(tr("Align %1").arg(accessibleName));
        connect(align, &QPushButton::clicked, this, [this, id] {
            if (OverlaySession* overlay = session())
                overlay->model().beginAlignment(id);
        });
        QToolButton* remove = barSymbolButton(PanelSymbols::Symbol::xmarkCircleFill, tr("Remove this layer"), widget);
        connect(remove, &QToolButton::clicked, this, [this, id] {
            if (OverlaySession* overlay = session())
                overlay->model().removeLayer(id);
        });
        trailing->addWidget(align);
        trailing->addWidget(remove);
        layout->addLayout(trailing);
    }
    layout->addStretch(1);
    return widget;
}

QWidget* OverlayBar::pendingRows(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    const BarModel::PendingLayer pending = *session()->model().pending();

    auto* first = barRow(6);
    first->addWidget(barNameLabel(pending.documentName, widget, 150));
    // The sheet picker appears only when the pending document offers a choice; item i is page
    // index i and is checked when it matches pendingIndex.
    if (pending.offersSheetChoice) {
        auto* sheets = new BarPopUp(tr("Which sheet of it to overlay"), widget);
        sheets->setAccessibleName(tr("Which sheet of it to overlay"));
        QList<BarPopUp::Item> items;
        for (int i = 0; i < pending.sheetTitles.size(); ++i)
            items.append(BarPopUp::Item::choice(pending.sheetTitles[i], i == pending.pageIndex, [this, i] {
                OverlaySession* overlay = session();
                // Checked again at click time, since the pending layer may have been committed or
                // dismissed meanwhile.
                if (overlay && overlay->model().pending()) {
                    overlay->model().setPendingPageIndex(i);
                    overlay->canvas().refreshChrome();
                }
            }));
        sheets->setItems(items);
        first->addWidget(sheets);
    }
    QToolButton* dismiss = barSymbolButton(PanelSymbols::Symbol::xmarkCircleFill, tr("Never mind"), widget);
    connect(dismiss, &QToolButton::clicked, this, [this] {
        if (OverlaySession* overlay = session()) {
            // Clearing the pending layer changes shape(), so the next sync brings back the Add
            // menu.
            overlay->model().setPending(std::nullopt);
            overlay->canvas().refreshChrome();
        }
    });
    first->addWidget(dismiss);
    first->addStretch(1);
    column->addLayout(first);

    auto* second = barRow(6);
    second->addWidget(barCaption(tr("Colour"), widget, UtilityWindowStyle::secondaryText(), 10));
    // The suggested colour's swatch gets the brighter ring.
    const MarkupColor suggested = session()->model().suggestedColor();
    for (const BarModel::ColorChoice& choice : BarModel::colorChoices()) {
        auto* swatch = new QToolButton(widget);
        swatch->setObjectName(choice.name);
        swatch->setAutoRaise(true);
        swatch->setFocusPolicy(Qt::NoFocus);
        swatch->setIcon(barSwatchIcon(choice.color, choice.color == suggested));
        swatch->setIconSize(QSize(14, 14));
        const QString help = tr("Add as %1").arg(choice.name.toLower());
        swatch->setToolTip(help);
        swatch->setAccessibleName(help);
        // The colour is captured by value; commitPending turns the pending layer into a layer of
        // that colour.
        connect(swatch, &QToolButton::clicked, this, [this, color = choice.color] {
            if (OverlaySession* overlay = session())
                overlay->model().commitPending(color);
        });
        second->addWidget(swatch);
    }
    second->addStretch(1);
    column->addLayout(second);
    return widget;
}

QWidget* OverlayBar::addRow(QWidget* parent)
{
    auto* add = new PullDownMenu(parent);
    add->setObjectName(QStringLiteral("overlayAddLayer"));
    PullDownMenu::Face face;
    face.symbolName = QStringLiteral("plus.circle");
    face.title = tr("Add layer");
    face.helpText = tr("Overlay another sheet on this one");
    face.usesSystemInk = false;
    face.showsSystemArrow = false;
    add->setFace(face);
    add->setAccessibleName(tr("Add layer"));
    add->setAccessibleDescription(face.helpText);
    QList<PullDownMenu::Item> items;
    // Each source's title becomes a menu entry and its choose callback the entry's action.
    for (const OverlaySession::LayerSource& source : session()->layerSources()) {
        PullDownMenu::Item item;
        item.title = source.title;
        item.action = source.choose;
        items.append(item);
    }
    add->setItems(items);
    // The holder's stretch keeps the menu at its own width on the left.
    auto* holder = new QWidget(parent);
    auto* layout = barRow(0);
    holder->setLayout(layout);
    layout->addWidget(add);
    layout->addStretch(1);
    return holder;
}

QWidget* OverlayBar::regionRow(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = barRow(8);
    widget->setLayout(layout);
    const BarModel& model = session()->model();
    // Three states: sweeping shows a prompt and Cancel, no region shows the sweep button, a region
    // shows Whole sheet and Re-sweep.
    if (model.sweepingRegion()) {
        layout->addWidget(
            barCaption(tr("Drag the region to compare"), widget, QColor::fromRgbF(0.55f, 0.7f, 0.85f), 10));
        QPushButton* cancel = barTextButton(tr("Cancel"), widget);
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (OverlaySession* overlay = session()) {
                overlay->model().setSweepingRegion(false);
                overlay->canvas().refreshChrome();
                // The canvas cursor is worked out again now that no sweep is under way.
                overlay->canvas().invalidateCanvasCursor();
            }
        });
        layout->addWidget(cancel);
    } else if (!model.region()) {
        QPushButton* sweep =
            barTextButton(tr("Compare a region only"), widget,
                          tr("Sweep a rectangle; the overlay applies inside it and the sheet stays normal outside"));
        connect(sweep, &QPushButton::clicked, this, [this] {
            if (OverlaySession* overlay = session())
                overlay->model().beginRegionSweep();
        });
        layout->addWidget(sweep);
    } else {
        layout->addWidget(barCaption(tr("Comparing a region"), widget, UtilityWindowStyle::secondaryText(), 10));
        QPushButton* whole = barTextButton(tr("Whole sheet"), widget);
        connect(whole, &QPushButton::clicked, this, [this] {
            if (OverlaySession* overlay = session()) {
                // A null region makes the overlay apply to the whole sheet again.
                overlay->model().setRegion(std::nullopt);
                overlay->canvas().refreshChrome();
            }
        });
        QPushButton* again = barTextButton(tr("Re-sweep"), widget);
        connect(again, &QPushButton::clicked, this, [this] {
            if (OverlaySession* overlay = session())
                overlay->model().beginRegionSweep();
        });
        layout->addWidget(whole);
        layout->addWidget(again);
    }
    layout->addStretch(1);
    return widget;
}

QWidget* OverlayBar::alignmentControls(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const BarModel& model = session()->model();
    // Only reached while alignment() is set, since rebuild calls this only then.
    const BarModel::AlignmentState alignment = *model.alignment();
    const std::optional<BarModel::Layer> layer = model.layer(alignment.layerID);

    // Falls back to a generic name when the layer being aligned is not in the model.
    column->addWidget(barNameLabel(tr("Aligning %1").arg(layer ? layer->name : tr("layer")), widget, 256));

    auto* targets = barRow(4);
    const struct
    {
        QString title;
        int pairs;
        QString help;
    } buttons[] = {
        {tr("2 points"), 2, tr("Shift, rotate and scale — grid intersections")},
        {tr("3 points"), 3, tr("Adds stretch — for a revision plotted fit-to-page")},
    };
    for (const auto& entry : buttons) {
        auto* button = new QPushButton(entry.title, widget);
        button->setFont(UtilityWindowStyle::font(11));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(entry.help);
        button->setCheckable(true);
        // Check state and style both follow pairTarget; a click sets the target, and the changed
        // key rebuilds the buttons.
        button->setChecked(alignment.pairTarget == entry.pairs);
        button->setStyleSheet(barPairsButtonStyle(alignment.pairTarget == entry.pairs));
        connect(button, &QPushButton::clicked, this, [this, pairs = entry.pairs] {
            if (OverlaySession* overlay = session())
                overlay->model().setPairTarget(pairs);
        });
        targets->addWidget(button);
    }
    targets->addStretch(1);
    column->addLayout(targets);

    if (alignment.collecting) {
        // Without the layer, its dot and prompt use the first layer colour.
        const MarkupColor layerColor = layer ? layer->color : OverlayCompositor::layerColors[0];
        // The number of the pair now being placed: with two pairs done, the prompt reads "Point 3
        // of 3".
        const int n = int(alignment.pairs.size()) + 1;
        const QString prompt =
            alignment.pendingMoving
                ? tr("…now the same spot on the %1 sheet (this sheet)").arg(BarModel::colorName(model.baseColor()))
                : tr("Point %1 of %2: click a spot on the %3 layer (the added sheet)")
                      .arg(n)
                      .arg(alignment.pairTarget)
                      .arg(BarModel::colorName(layerColor));
        auto* promptRow = barRow(5);
        auto* dot = new QLabel(widget);
        // 14 device pixels at ratio 2 give a 7×7 logical dot, matching the label's fixed size.
        QPixmap pixmap(14, 14);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(barColour(alignment.pendingMoving ? model.baseColor() : layerColor));
            painter.drawEllipse(QRectF(0, 0, 7, 7));
        }
        dot->setPixmap(pixmap);
        dot->setFixedSize(7, 7);
        promptRow->addWidget(dot);
        QLabel* promptLabel = barCaption(prompt, widget, QColor::fromRgbF(0.55f, 0.7f, 0.85f), 10);
        promptLabel->setObjectName(QStringLiteral("overlayAlignPrompt"));
        promptLabel->setAccessibleName(prompt);
        promptRow->addWidget(promptLabel);
        promptRow->addStretch(1);
        column->addLayout(promptRow);
        column->addWidget(barCaption(tr("Pick a spot both drawings share — a grid intersection is ideal.\n"
                                        "The cursor snaps to line ends; hold Alt to place freely."),
                                     widget, UtilityWindowStyle::secondaryText(), 10));
    } else {
        column->addWidget(
            barCaption(tr("Aligned — check the linework registers"), widget, UtilityWindowStyle::secondaryText(), 10));
    }

    auto* actions = barRow(10);
    // Redo and Done appear only after all points are collected; Cancel is there in both states.
    if (!alignment.collecting) {
        QPushButton* redo = barTextButton(tr("Redo points"), widget);
        connect(redo, &QPushButton::clicked, this, [this] {
            if (OverlaySession* overlay = session())
                overlay->model().redoAlignment();
        });
        QPushButton* done = barTextButton(tr("Done"), widget);
        connect(done, &QPushButton::clicked, this, [this] {
            if (OverlaySession* overlay = session())
                overlay->model().finishAlignment();
        });
        actions->addWidget(redo);
        actions->addWidget(done);
    }
    QPushButton* cancel = barTextButton(tr("Cancel"), widget, tr("Put the layer back where it started"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (OverlaySession* overlay = session())
            overlay->model().cancelAlignment();
    });
    actions->addWidget(cancel);
    actions->addStretch(1);
    column->addLayout(actions);
    return widget;
}

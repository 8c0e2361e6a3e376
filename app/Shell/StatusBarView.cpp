/*
 * Builds and refreshes a drawing window's status bar. The bar shows the scale group, the focused
 * pane's sheet and zoom, on/off chips for the app settings, the second-pane menu and orientation
 * switch, snip-memory actions and the legend button. Each source it follows (settings, snip
 * clipboard, open documents, split controller, both pane statuses and the focused canvas's
 * willChange) only calls scheduleRefresh. refresh() then rereads everything and rewrites each
 * widget. Clicks write settings or call the split controller or the focused canvas, and the bar
 * changes through the change signal that follows, not through the click itself.
 */
#include "StatusBarView.h"

#include "Foundation/DeferredCall.h"

#include "AmbrelithDocument.h"
#include "Canvas/CanvasController.h"
#include "Details/AppDetailLibrary.h"
#include "DocumentController.h"
#include "DocumentWindowView.h"
#include "Foundation/AppSettings.h"
#include "Measuring/CalibrationSession.h"
#include "SheetView/ViewerStatus.h"
#include "Editing/SnipClipboard.h"
#include "Snips/SnipMemoryMenu.h"
#include "SplitController.h"
#include "ToolbarView.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Measurement/PageCalibration.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "SheetView/DrawingView.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QToolButton>

namespace {

// The points of one unit of the user space of the canvas's current sheet: a scale is per
// unit, and reads as a drawing scale only with it.
double currentUserUnit(const CanvasController* canvas)
{
    // Without a canvas, a current page or a view, the unit is taken as 1.
    const std::optional<int> page = canvas ? canvas->currentPageIndex() : std::nullopt;
    const DrawingView* view = canvas ? canvas->pdfView() : nullptr;
    if (!page || !view)
        return 1;
    try {
        const PdfDocument document = view->document();
        // A page index past the page count gives 1, and a PdfError while reading the page also
        // gives 1.
        return *page < document.pageCount() ? document.page(*page).userUnit() : 1.0;
    } catch (const PdfError&) {
        return 1;
    }
}

// Name of the dynamic property each chip carries, holding whether it is on; isOn reads it back.
const char* const kOnProperty = "chipOn";

QColor dimInk()
{
    return QColor::fromRgbF(0.55f, 0.55f, 0.55f, 1.0f);
}

QColor groupNoteInk()
{
    return QColor::fromRgbF(0.55f, 0.7f, 0.9f, 1.0f);
}

QString colourName(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

QIcon symbolIcon(const QString& name, const QColor& ink)
{
    // The bar is brought up to date after every change of the canvas; drawing the symbols
    // once per look keeps that cheap.
    static QHash<QPair<QString, QRgb>, QIcon> made;
    // Icons are keyed by name and RGBA, so one symbol in two inks is cached twice; an unknown name
    // caches an empty icon.
    const QPair<QString, QRgb> key(name, ink.rgba());
    if (const auto found = made.constFind(key); found != made.constEnd())
        return *found;
    QIcon icon;
    if (const std::optional<PanelSymbols::Symbol> symbol = PanelSymbols::named(name))
        icon = PanelSymbols::icon(*symbol, 13, ink, 1.2);
    made.insert(key, icon);
    return icon;
}

QToolButton* plainButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(13, 13));
    button->setCursor(Qt::PointingHandCursor);
    // Set on the button itself: a button with a style sheet of its own does not take the
    // bar's font.
    button->setFont(UtilityWindowStyle::monospaceFont(12));
    return button;
}

// Style sheets are applied only when they change: each one polishes the button anew.
void setSheet(QToolButton* button, const QString& sheet)
{
    // Equal sheets are skipped, since refresh() sets them again on every pass.
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

void setButtonInk(QToolButton* button, const QColor& ink)
{
    setSheet(button, QStringLiteral("QToolButton { border: none; padding: 0px; color: %1; background: transparent; }")
                         .arg(colourName(ink)));
}

QLabel* textLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The label's own palette is copied, so only its text colour changes.
    QPalette shades = label->palette();
    shades.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    label->setPalette(shades);
    return label;
}

} // namespace

StatusBarView::StatusBarView(DocumentWindowView* window) : QWidget(window), m_window(window)
{
    // The deferred refresh exists before any of the connections below can schedule it.
    m_refresh = new DeferredCall([this] { refresh(); }, this);
    UtilityWindowStyle::applyDark(this);
    setAutoFillBackground(true);
    QPalette shades = palette();
    shades.setColor(QPalette::Window, UtilityWindowStyle::grey(0.2));
    setPalette(shades);
    setFont(UtilityWindowStyle::monospaceFont(12));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 5, 12, 5);
    row->setSpacing(16);
    // The bar never makes the window wider: in a narrow window its last items are cut off.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // The scale group: the group's own scale, when it has one, beside the sheet's.
    auto* scale = new QHBoxLayout();
    scale->setSpacing(8);
    m_groupNote = textLabel(this);
    QPalette noteShades = m_groupNote->palette();
    noteShades.setColor(QPalette::WindowText, groupNoteInk());
    m_groupNote->setPalette(noteShades);
    m_groupNote->setToolTip(tr("The selected group is a scaled view — numbers inside it read this scale"));
    m_calibration = plainButton(this);
    m_calibration->setToolTip(tr("Calibrate this page"));
    scale->addWidget(m_groupNote);
    scale->addWidget(m_calibration);
    row->addLayout(scale);

    m_sheet = textLabel(this);
    m_zoom = textLabel(this);
    row->addWidget(m_sheet);
    row->addWidget(m_zoom);

    m_snap = plainButton(this);
    m_angle = plainButton(this);
    // The angle menu is an 18 by 18 chevron beside the angle chip, offering the step choices.
    m_angleMenu = new PullDownMenu(this);
    PullDownMenu::Face angleFace;
    angleFace.symbolName = QStringLiteral("chevron.down");
    angleFace.helpText = tr("The step angles are held to");
    angleFace.symbolPointSize = 9;
    m_angleMenu->setFace(angleFace);
    m_angleMenu->setFixedSize(18, 18);
    m_wheel = plainButton(this);
    m_pageDisplay = plainButton(this);
    m_splitOn = plainButton(this);
    m_secondPaneMenu = new PullDownMenu(this);
    m_orientation = plainButton(this);
    // Row order: snap, angle, angle steps, wheel, page display, split chip, second-pane menu,
    // orientation.
    for (QWidget* item :
         {static_cast<QWidget*>(m_snap), static_cast<QWidget*>(m_angle), static_cast<QWidget*>(m_angleMenu),
          static_cast<QWidget*>(m_wheel), static_cast<QWidget*>(m_pageDisplay), static_cast<QWidget*>(m_splitOn),
          static_cast<QWidget*>(m_secondPaneMenu), static_cast<QWidget*>(m_orientation)})
        row->addWidget(item);

    m_snipMenu = new SnipMemoryMenu(this);
    m_fileAsDetail = plainButton(this);
    m_fileAsDetail->setText(tr("File as detail"));
    m_fileAsDetail->setIcon(symbolIcon(QStringLiteral("tray.and.arrow.down"), UtilityWindowStyle::secondaryText()));
    m_fileAsDetail->setToolTip(tr("Add the latest capture to your detail library's Inbox"));
    setButtonInk(m_fileAsDetail, UtilityWindowStyle::secondaryText());
    row->addWidget(m_snipMenu);
    row->addWidget(m_fileAsDetail);
    row->addStretch(1);
    m_placeLegend = plainButton(this);
    m_placeLegend->setText(tr("Place legend"));
    m_placeLegend->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_placeLegend->setToolTip(tr("Place a legend of this sheet's measurements — it stays up to date"));
    setButtonInk(m_placeLegend, UtilityWindowStyle::secondaryText());
    row->addWidget(m_placeLegend);

    // What the switches do.
    connect(m_calibration, &QToolButton::clicked, this, [this] {
        CanvasController* canvas = focusedCanvas();
        if (!canvas)
            return;
        // The button starts a calibration session on the focused canvas, or ends the one that is
        // running.
        if (canvas->session<CalibrationSession>())
            canvas->endSession<CalibrationSession>();
        else
            CalibrationSession::begin(*canvas, false, CalibrationSession::Purpose::measure);
    });
    connect(m_snap, &QToolButton::clicked, this, [] {
        AppSettings& settings = AppSettings::instance();
        // Settings are only written here; AppSettings::changed brings the chip up to date.
        settings.setValue(AppSettings::snapToLineworkKey, !settings.snapToLinework());
    });
    connect(m_angle, &QToolButton::clicked, this, [] {
        AppSettings& settings = AppSettings::instance();
        settings.setValue(AppSettings::angleLockKey, !settings.angleLock());
    });
    connect(m_wheel, &QToolButton::clicked, this, [] {
        AppSettings& settings = AppSettings::instance();
        // The wheel action flips between zoom and scroll and is stored as its string form.
        const auto other = settings.wheelAction() == AppSettings::WheelAction::zoom ? AppSettings::WheelAction::scroll
                                                                                    : AppSettings::WheelAction::zoom;
        settings.setValue(AppSettings::wheelActionKey, AppSettings::toString(other));
    });
    connect(m_pageDisplay, &QToolButton::clicked, this, [] {
        AppSettings& settings = AppSettings::instance();
        const auto other = settings.pageDisplay() == AppSettings::PageDisplay::pageByPage
                               ? AppSettings::PageDisplay::continuous
                               : AppSettings::PageDisplay::pageByPage;
        settings.setValue(AppSettings::pageDisplayModeKey, AppSettings::toString(other));
    });
    connect(m_splitOn, &QToolButton::clicked, this, [this] {
        // The split chip shows only while split, and clicking it closes the second pane.
        if (SplitController* controller = split())
            controller->closeSplit();
    });
    connect(m_orientation, &QToolButton::clicked, this, [this] {
        SplitController* controller = split();
        if (!controller)
            return;
        const SplitOrientation other = controller->orientation() == SplitOrientation::sideBySide
                                           ? SplitOrientation::stacked
                                           : SplitOrientation::sideBySide;
        // While split, only the orientation flips; otherwise a split opens in the other
        // orientation.
        if (controller->isSplit())
            controller->setOrientation(other);
        else
            controller->openSplit(other);
    });
    connect(m_fileAsDetail, &QToolButton::clicked, this, [] {
        // Nothing happens when the snip clipboard holds no capture.
        if (const std::optional<SnipEntry> latest = SnipClipboard::shared().latest())
            AppDetailLibrary::shared().file(*latest);
    });
    connect(m_placeLegend, &QToolButton::clicked, this, [this] {
        if (CanvasController* canvas = focusedCanvas())
            canvas->placeLegend();
    });

    // What it follows.
    connect(&AppSettings::instance(), &AppSettings::changed, this, &StatusBarView::scheduleRefresh);
    connect(&SnipClipboard::shared(), &SnipClipboard::changed, this, &StatusBarView::scheduleRefresh);
    connect(&DocumentController::shared(), &DocumentController::documentsChanged, this,
            &StatusBarView::scheduleRefresh);
    // The split controller is followed from construction on; a window without one then is not
    // followed later.
    if (SplitController* controller = split())
        connect(controller, &SplitController::changed, this, &StatusBarView::scheduleRefresh);
    connect(window->primaryStatus(), &ViewerStatus::changed, this, &StatusBarView::scheduleRefresh);
    connect(window->secondaryStatus(), &ViewerStatus::changed, this, &StatusBarView::scheduleRefresh);
    // The first fill is done at once, so the bar never shows empty.
    refresh();
}

SplitController* StatusBarView::split() const
{
    // With no window there is no controller, and every lookup below returns null.
    return m_window ? m_window->split() : nullptr;
}

CanvasController* StatusBarView::focusedCanvas() const
{
    SplitController* controller = split();
    return controller ? controller->focused() : nullptr;
}

ViewerStatus* StatusBarView::focusedStatus() const
{
    if (!m_window)
        return nullptr;
    SplitController* controller = split();
    // The sheet and zoom come from the status of the pane that has the focus.
    if (controller && controller->focusedPane() == SplitPane::secondary)
        return m_window->secondaryStatus();
    return m_window->primaryStatus();
}

bool StatusBarView::isOn(const QToolButton* chip)
{
    return chip->property(kOnProperty).toBool();
}

void StatusBarView::scheduleRefresh()
{
    m_refresh->schedule();
}

void StatusBarView::followFocusedCanvas()
{
    CanvasController* canvas = focusedCanvas();
    // With the same canvas still focused, its connection stays.
    if (canvas == m_followedCanvas)
        return;
    // The old canvas's connection is cut, so a canvas that has lost the focus no longer triggers
    // refreshes.
    for (const QMetaObject::Connection& connection : std::as_const(m_canvasConnections))
        disconnect(connection);
    m_canvasConnections.clear();
    m_followedCanvas = canvas;
    if (canvas)
        m_canvasConnections.append(
            connect(canvas, &CanvasController::willChange, this, &StatusBarView::scheduleRefresh));
}

void StatusBarView::setChip(QToolButton* chip, bool on, const QString& title, const QString& symbol,
                            const QString& help)
{
    // An on chip has white ink on the accent colour; an off chip has dim ink on a transparent
    // background.
    const QColor ink = on ? QColor(Qt::white) : dimInk();
    // The state is stored on the chip itself, so isOn can read it without going back to the
    // settings.
    chip->setProperty(kOnProperty, on);
    chip->setText(title);
    chip->setIcon(symbolIcon(symbol, ink));
    chip->setToolTip(help);
    setSheet(chip, QStringLiteral("QToolButton { border: none; border-radius: 5px; padding: 2px 7px; "
                                  "color: %1; background: %2; }")
                       .arg(colourName(ink), on ? colourName(ToolbarView::accent()) : QStringLiteral("transparent")));
}

QList<PullDownMenu::Item> StatusBarView::angleStepItems() const
{
    const AppSettings& settings = AppSettings::instance();
    const bool locked = settings.angleLock();
    const double current = settings.angleLockStepDegrees();
    QList<PullDownMenu::Item> items{PullDownMenu::Item::header(tr("Hold angles to"))};
    for (const double step : CanvasController::angleStepChoices()) {
        PullDownMenu::Item item;
        item.title = CanvasController::stepLabel(step);
        // A step is ticked only while angles are locked and it equals the stored step exactly;
        // choosing a step also turns the lock on.
        item.checked = locked && current == step;
        item.action = [step] {
            AppSettings& settings = AppSettings::instance();
            settings.setValue(AppSettings::angleLockStepDegreesKey, step);
            settings.setValue(AppSettings::angleLockKey, true);
        };
        items.append(item);
    }
    return items;
}

QList<PullDownMenu::Item> StatusBarView::splitChoiceItems() const
{
    // Menu actions may run after the controller has gone, so they capture a QPointer and check it.
    QPointer<SplitController> controller = split();
    QList<PullDownMenu::Item> items{PullDownMenu::Item::header(tr("Show in the second pane"))};
    if (!controller)
        return items;

    PullDownMenu::Item same;
    same.title = tr("This drawing");
    // "This drawing" is ticked while split with no other drawing in the second pane.
    same.checked = controller->isSplit() && !controller->foreignSource();
    same.action = [controller] {
        if (controller)
            controller->openSplit(controller->orientation());
    };
    items.append(same);

    // This window's drawing is the one whose panes these are.
    AmbrelithDocument* own = nullptr;
    const QList<AmbrelithDocument*>& open = DocumentController::shared().documents();
    for (AmbrelithDocument* document : open) {
        if (document->split() == controller)
            own = document;
    }
    QPointer<AmbrelithDocument> weakOwn(own);
    bool anyOther = false;
    for (AmbrelithDocument* document : open) {
        // The own document and documents without a PDF are not offered.
        if (document == own || document->pdfDocument().isNull())
            continue;
        anyOther = true;
        PullDownMenu::Item other;
        const QString name = document->displayName();
        other.title = name.isEmpty() ? tr("Untitled") : name;
        // The id of the second pane's source is compared with each document's address.
        other.checked = controller->foreignSource() && controller->foreignSource()->id == document;
        QPointer<AmbrelithDocument> weakOther(document);
        // The action needs both documents to still exist; showInSplit on the own document opens
        // the other one.
        other.action = [weakOwn, weakOther] {
            if (weakOwn && weakOther)
                weakOwn->showInSplit(weakOther);
        };
        items.append(other);
    }
    // With no other drawing to offer, a note takes the place of the list.
    if (!anyOther)
        items.append(PullDownMenu::Item::header(tr("Open another drawing to show it beside this one")));
    if (controller->isSplit()) {
        items.append(PullDownMenu::Item::separator());
        PullDownMenu::Item close;
        close.title = tr("Close split");
        close.symbolName = QStringLiteral("xmark");
        close.action = [controller] {
            if (controller)
                controller->closeSplit();
        };
        items.append(close);
    }
    return items;
}

void StatusBarView::refresh()
{
    followFocusedCanvas();
    CanvasController* canvas = focusedCanvas();
    SplitController* controller = split();
    const AppSettings& settings = AppSettings::instance();

    // Scale group.
    std::optional<double> groupScale;
    if (canvas) {
        // The group being edited gives the scale first; without one, the selected group's scale is
        // used.
        if (const std::optional<QUuid> editing = canvas->editingGroupID())
            groupScale = canvas->groupScale(*editing);
        if (!groupScale)
            groupScale = canvas->selectionGroupScaleMMPerPoint();
    }
    m_groupNote->setVisible(groupScale.has_value());
    if (groupScale)
        m_groupNote->setText(PageCalibration{*groupScale}.scaleLabel() + tr(" · group"));
    const std::optional<PageCalibration> calibration = canvas ? canvas->currentCalibration() : std::nullopt;
    if (calibration) {
        // The sheet's calibration is read with the current sheet's user unit, since a scale is per
        // unit.
        m_calibration->setText(calibration->scaleLabel(currentUserUnit(canvas)) + tr(" · mm"));
        m_calibration->setIcon(QIcon());
        m_calibration->setToolButtonStyle(Qt::ToolButtonTextOnly);
        setButtonInk(m_calibration, UtilityWindowStyle::secondaryText());
    } else {
        // An uncalibrated sheet shows an orange warning icon and text.
        const QColor orange(255, 159, 10);
        m_calibration->setText(tr("Not calibrated"));
        m_calibration->setIcon(symbolIcon(QStringLiteral("exclamationmark.triangle.fill"), orange));
        m_calibration->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setButtonInk(m_calibration, orange);
    }

    // Where the focused pane stands.
    if (ViewerStatus* status = focusedStatus()) {
        m_sheet->setText(tr("Sheet %1 of %2").arg(status->sheetNumber()).arg(status->sheetCount()));
        m_zoom->setText(QString::number(status->zoomPercent()) + QStringLiteral("%"));
    }

    // The switches.
    const bool snaps = settings.snapToLinework();
    setChip(m_snap, snaps, snaps ? tr("Snap on") : tr("Snap off"), QStringLiteral("dot.scope"),
            snaps ? tr("Drawing and measuring snap to linework and markups, and moves straighten to 45° steps — "
                       "click to turn off (Alt bypasses one click)")
                  : tr("Snapping is off — click to turn on"));

    const bool locked = settings.angleLock();
    const QString step = CanvasController::stepLabel(settings.angleLockStepDegrees());
    setChip(m_angle, locked, locked ? tr("Angle ") + step : tr("Angle free"), QStringLiteral("angle"),
            locked ? tr("Lines, leaders, nodes and moves are held to %1 steps — click to release them (hold Shift "
                        "to draw free for one gesture)")
                         .arg(step)
                   : tr("Angles are free — click to hold them to %1 steps (Shift already constrains one gesture at "
                        "a time)")
                         .arg(step));
    // The step items are rebuilt on each pass, so their ticks follow the settings.
    m_angleMenu->setItems(angleStepItems());

    const bool scrolls = settings.wheelAction() == AppSettings::WheelAction::scroll;
    // The wheel chip counts as on when the wheel scrolls.
    if (scrolls)
        setChip(m_wheel, true, tr("Wheel scrolls"), QStringLiteral("arrow.up.arrow.down"),
                tr("The wheel moves the sheet up and down; Ctrl and the wheel zoom — click to zoom with the wheel "
                   "instead"));
    else
        setChip(m_wheel, false, tr("Wheel zooms"), QStringLiteral("plus.magnifyingglass"),
                tr("The wheel zooms at the cursor, so the point under it stays put — click to scroll with it "
                   "instead"));

    const bool continuous = settings.pageDisplay() == AppSettings::PageDisplay::continuous;
    // The page-display chip counts as on in continuous display.
    if (continuous)
        setChip(m_pageDisplay, true, tr("Continuous"), QStringLiteral("rectangle.stack"),
                tr("Sheets run on one after another, so dragging carries into the next sheet — click to show one "
                   "sheet at a time"));
    else
        setChip(m_pageDisplay, false, tr("Page by page"), QStringLiteral("rectangle"),
                tr("One sheet at a time — click to run the sheets on continuously (the wheel still zooms either "
                   "way)"));

    // The second pane.
    const bool isSplit = controller && controller->isSplit();
    m_splitOn->setVisible(isSplit);
    m_orientation->setVisible(isSplit);
    PullDownMenu::Face paneFace;
    // While split, the menu is a fixed 18 by 18 chevron; otherwise it shows a titled face and its
    // size limits are lifted so it can fit that title.
    if (isSplit) {
        setChip(m_splitOn, true, tr("Split on"), QStringLiteral("rectangle.split.2x1"), tr("Close the second pane"));
        paneFace.symbolName = QStringLiteral("chevron.down");
        paneFace.helpText = tr("What the second pane shows");
        paneFace.symbolPointSize = 9;
        m_secondPaneMenu->setFixedSize(18, 18);
        const bool sideBySide = controller->orientation() == SplitOrientation::sideBySide;
        m_orientation->setText(sideBySide ? tr("Side by side") : tr("Stacked"));
        m_orientation->setIcon(symbolIcon(
            sideBySide ? QStringLiteral("rectangle.split.2x1") : QStringLiteral("rectangle.split.1x2"), dimInk()));
        m_orientation->setToolTip(sideBySide ? tr("Panes sit left and right — click to stack them")
                                             : tr("Panes are stacked — click to put them side by side"));
        setButtonInk(m_orientation, dimInk());
    } else {
        paneFace.symbolName = QStringLiteral("rectangle.split.2x1");
        paneFace.title = tr("Split off");
        paneFace.helpText = tr("Show a second pane — this drawing again, or another open one");
        paneFace.showsSystemArrow = true;
        paneFace.faceFontSize = 12;
        m_secondPaneMenu->setMinimumSize(0, 0);
        m_secondPaneMenu->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    m_secondPaneMenu->setFace(paneFace);
    // The second-pane choices are rebuilt every pass, because documents and the split may have
    // changed.
    m_secondPaneMenu->setItems(splitChoiceItems());

    // The snip memory.
    const QList<SnipEntry>& entries = SnipClipboard::shared().entries();
    // The snip menu and the filing button show only while the snip memory holds entries.
    m_snipMenu->setVisible(!entries.isEmpty());
    m_fileAsDetail->setVisible(!entries.isEmpty());
    m_fileAsDetail->setEnabled(AppDetailLibrary::shared().canFile());
    // Choosing an entry later arms a paste on whichever canvas has the focus then, if the bar
    // still exists.
    QPointer<StatusBarView> self(this);
    m_snipMenu->setEntries(entries, [self](const SnipEntry& entry) {
        if (!self)
            return;
        if (CanvasController* target = self->focusedCanvas())
            target->armSnipPaste(entry);
    });

    // The legend button shows only when the focused canvas's current sheet has measurements.
    m_placeLegend->setVisible(canvas && canvas->currentPageHasMeasurements());
}

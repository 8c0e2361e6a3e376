/*
 * Builds the Settings window: a tab strip over four panes stacked in one area, each pane a column
 * of grey cards holding labelled controls tied to AppSettings keys. Each control writes its key
 * when the user changes it, and each pane builder registers an updater closure that reads the
 * settings back into its controls. refresh() runs every updater and selects the stored tab. It
 * runs once at construction and again on each AppSettings::changed, with m_refreshing set so that
 * check boxes and sliders moved by it do not write back. SettingsWindow holds the single view,
 * creating it on first show and reusing it afterwards.
 */
#include "SettingsWindow.h"

#include "Canvas/CanvasController.h"
#include "Details/AppDetailLibrary.h"
#include "EscapeCloses.h"
#include "Foundation/AppSettings.h"
#include "MainMenu.h"
#include "RecentFiles.h"
#include "Widgets/PaneContainerView.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kDetailLibraryFolderKey = QStringLiteral("detailLibraryFolder");

// Builds a style-sheet colour rule from a grey level, for labels coloured this way rather than by
// palette.
QString colourStyle(double level)
{
    return QStringLiteral("color: %1;").arg(UtilityWindowStyle::grey(level).name());
}

PanelSymbols::Symbol tabSymbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return PanelSymbols::Symbol::gearshape;
    case SettingsTab::viewing:
        return PanelSymbols::Symbol::eye;
    case SettingsTab::drawing:
        return PanelSymbols::Symbol::pencilAndRuler;
    case SettingsTab::library:
        return PanelSymbols::Symbol::booksVertical;
    }
    // Reached only for a value outside the enum; it falls back to the General tab's symbol.
    return PanelSymbols::Symbol::gearshape;
}

// One tab of the strip: icon and title on a rounded accent plate when selected.
class TabButton : public QAbstractButton
{
public:
    TabButton(SettingsTab tab, QWidget* parent) : QAbstractButton(parent), m_tab(tab)
    {
        setText(SettingsView::title(tab));
        setCheckable(true);
        // The buttons are not exclusive among themselves; refresh() checks exactly the button of
        // the stored tab.
        setAutoExclusive(false);
        // The button takes focus from Tab, not from a click.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics title(titleFont());
        // The width is a left margin of 10, the 11-pixel icon, a gap of 5, the title and a right
        // margin of 10, so a title 40 pixels wide gives 76. The height is the taller of title and
        // icon, plus 10.
        return QSize(10 + kIcon + 5 + title.horizontalAdvance(text()) + 10, std::max(title.height(), kIcon) + 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const bool selected = isChecked();
        if (selected) {
            QPainterPath plate;
            plate.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(plate, PaneContainerView::accentColor());
        }
        const QColor label = selected ? QColor(Qt::white) : UtilityWindowStyle::grey(0.72);
        const QRectF icon(10, (height() - kIcon) / 2.0, kIcon, kIcon);
        PanelSymbols::paint(painter, tabSymbol(m_tab), icon, label, 1.15);
        painter.setFont(titleFont());
        painter.setPen(label);
        // The title starts 5 past the icon and stops 10 short of the right edge, the same margins
        // that sizeHint reserves.
        painter.drawText(QRectF(icon.right() + 5, 0, width() - icon.right() - 5 - 10, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        // The ring is drawn only when focus came by Tab or Backtab, as recorded in focusInEvent.
        if (hasFocus() && m_keyboardFocus) {
            painter.setPen(QPen(UtilityWindowStyle::grey(0.6), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
    }

    // Any other focus reason clears the flag, so the ring stays hidden until focus next arrives by
    // Tab.
    void focusInEvent(QFocusEvent* event) override
    {
        // The focus ring is for keyboard users; a window that just opened shows none.
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    static constexpr int kIcon = 11;
    bool m_keyboardFocus = false;
    static QFont titleFont() { return UtilityWindowStyle::font(12, QFont::Medium); }
    SettingsTab m_tab;
};

// A row of mutually exclusive choices. It may show no choice at all, when the stored value
// matches none of them.
class Segmented : public QWidget
{
public:
    Segmented(const QStringList& titles, QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (qsizetype i = 0; i < titles.size(); ++i) {
            auto* button = new QPushButton(titles.at(i), this);
            button->setCheckable(true);
            button->setAutoDefault(false);
            button->setFont(UtilityWindowStyle::font(12));
            const bool first = i == 0;
            const bool last = i == titles.size() - 1;
            // Only the outer corners are rounded, and every button but the first drops its left
            // border, so neighbours share one line. With three titles, the first rounds its left
            // side, the middle none and the last its right.
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 10px;"
                               " border-top-left-radius: %4px; border-bottom-left-radius: %4px;"
                               " border-top-right-radius: %5px; border-bottom-right-radius: %5px; %6 }"
                               "QPushButton:checked { background: %7; color: white; }"
                               "QPushButton:disabled { color: %8; }")
                    .arg(UtilityWindowStyle::grey(0.30).name(), UtilityWindowStyle::grey(0.92).name(),
                         UtilityWindowStyle::grey(0.38).name())
                    .arg(first ? 5 : 0)
                    .arg(last ? 5 : 0)
                    .arg(first ? QString() : QStringLiteral("border-left: none;"))
                    .arg(PaneContainerView::accentColor().name(), UtilityWindowStyle::grey(0.5).name()));
            row->addWidget(button);
            m_buttons.append(button);
            // A click on a checkable button toggles it, possibly off. setChosen afterwards leaves
            // exactly the clicked button checked before onChosen stores the choice. setChosen
            // alone never calls onChosen, so refresh can set the row without writing.
            QObject::connect(button, &QPushButton::clicked, this, [this, i] {
                setChosen(int(i));
                if (onChosen)
                    onChosen(int(i));
            });
        }
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // -1 shows no choice.
    void setChosen(int index)
    {
        // Any index outside the buttons, not only -1, unchecks them all.
        for (qsizetype i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->setChecked(i == index);
    }

    std::function<void(int)> onChosen;

private:
    QList<QPushButton*> m_buttons;
};

// A card of the settings: rounded grey panel with a title in capitals above its rows.
class SettingsCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        // Only the rounded background is painted; the heading and rows are child widgets laid out
        // by SettingsView::section.
        painter.fillPath(card, UtilityWindowStyle::grey(0.22));
    }
};

// A push button with room on both sides of its title: the desktop style's own margins
// leave a long title touching the button's edges.
QPushButton* pushButton(const QString& title, QWidget* parent = nullptr)
{
    auto* button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    button->setFont(UtilityWindowStyle::font(13));
    // The minimum is 28 pixels more than the title's width, 14 on each side; the style may still
    // make the button wider.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(title) + 28);
    return button;
}

QString homeShortened(const QString& path)
{
    const QString home = QDir::homePath();
    // A home of "/" would shorten every absolute path, so it and an empty home are left alone.
    if (!home.isEmpty() && home != QLatin1String("/")) {
        if (path == home)
            return QStringLiteral("~");
        // The slash check keeps sibling folders intact: with home "/home/u", "/home/u/Library"
        // becomes "~/Library" but "/home/uv" is unchanged.
        if (path.startsWith(home + QLatin1Char('/')))
            return QLatin1Char('~') + path.mid(home.size());
    }
    return path;
}

// A one-line path that gives up its start, not its end, when it does not fit.
class HeadElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setFullText(const QString& text)
    {
        m_full = text;
        // The tooltip keeps the whole path available when the shown text is cut.
        setToolTip(text);
        elide();
    }
    QString fullText() const { return m_full; }

    // The small minimum lets the row shrink the label instead of widening the window; elide() then
    // shortens the text.
    QSize minimumSizeHint() const override { return QSize(40, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(120, QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // The text is elided again after every resize, because the width that fits changes with
        // the layout.
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideLeft, std::max(0, width()))); }

    QString m_full;
};

} // namespace

// ---------------------------------------------------------------------------------------
// SettingsView

QList<SettingsTab> SettingsView::allTabs()
{
    // This order is also the order of the panes in m_panes and of m_tabButtons. selectedTab() and
    // tabButton() map through this index, so all three must change together.
    return {SettingsTab::general, SettingsTab::viewing, SettingsTab::drawing, SettingsTab::library};
}

// These strings are the values stored for the tab; renaming one makes a tab stored under the old
// name fall back to General.
QString SettingsView::toString(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::viewing:
        return QStringLiteral("viewing");
    case SettingsTab::drawing:
        return QStringLiteral("drawing");
    case SettingsTab::library:
        return QStringLiteral("library");
    }
    return QStringLiteral("general");
}

QString SettingsView::title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return tr("General");
    case SettingsTab::viewing:
        return tr("Viewing");
    case SettingsTab::drawing:
        return tr("Drawing");
    case SettingsTab::library:
        return tr("Library");
    }
    return QString();
}

SettingsTab SettingsView::storedTab()
{
    const QString stored = AppSettings::instance().settingsTab();
    for (SettingsTab tab : allTabs()) {
        if (toString(tab) == stored)
            return tab;
    }
    // An unknown or missing stored string selects General.
    return SettingsTab::general;
}

QString SettingsView::detailLibraryFolder()
{
    return DetailLibraryController::resolvedRootDirectory(AppDetailLibrary::shared());
}

SettingsView::SettingsView(QWidget* parent) : QWidget(parent)
{
    UtilityWindowStyle::applyDark(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Tab strip.
    auto* strip = new QWidget(this);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(20, 12, 20, 10);
    stripLayout->setSpacing(4);
    // Each tab button writes its name to the settings; the visible tab then follows from what is
    // stored, not from the button.
    for (SettingsTab tab : allTabs()) {
        auto* button = new TabButton(tab, strip);
        button->setObjectName(QStringLiteral("tab.") + toString(tab));
        // Clicking the selected tab toggles its check off; calling refresh here puts the check
        // back from the stored value.
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            AppSettings::instance().setValue(AppSettings::settingsTabKey, toString(tab));
            refresh(); // also when the stored value was already this tab
        });
        stripLayout->addWidget(button, 0, Qt::AlignVCenter);
        m_tabButtons.append(button);
    }
    stripLayout->addStretch(1);
    stack->addWidget(strip);

    auto* rule = new QWidget(this);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.26));
    rule->setPalette(rulePalette);
    stack->addWidget(rule);

    // All four panes are built; the area keeps the tallest one's height on every tab.
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(20, 20, 20, 20);
    m_panes = new QStackedWidget(content);
    m_panes->addWidget(generalPane());
    m_panes->addWidget(viewingPane());
    m_panes->addWidget(drawingPane());
    m_panes->addWidget(libraryPane());
    contentLayout->addWidget(m_panes);
    stack->addWidget(content);

    // Row labels share one column, 118 pixels wide unless a label needs more in this font.
    int labelWidth = 118;
    // The labels are measured only here because labelled() filled m_rowLabels while the panes
    // above were built; measured earlier, the list would be empty. A label 130 pixels wide makes
    // every label 132.
    for (QLabel* label : m_rowLabels)
        labelWidth = std::max(labelWidth, label->fontMetrics().horizontalAdvance(label->text()) + 2);
    for (QLabel* label : m_rowLabels)
        label->setFixedWidth(labelWidth);

    auto* resetRow = new QHBoxLayout();
    resetRow->setContentsMargins(20, 0, 20, 20);
    resetRow->addStretch(1);
    QPushButton* reset = pushButton(tr("Reset to defaults"), this);
    reset->setObjectName(QStringLiteral("resetToDefaults"));
    connect(reset, &QPushButton::clicked, this, [] { AppSettings::instance().resetToDefaults(); });
    resetRow->addWidget(reset);
    QPushButton* close = pushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    // Closes the top-level window that holds the view, which is the view itself when
    // SettingsWindow shows it.
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    resetRow->addWidget(close);
    stack->addLayout(resetRow);

    // This matches the 620 that SettingsWindow::show passes to setFixedSize.
    setFixedWidth(620);
    // Any settings change, whatever made it, updates every control through refresh().
    connect(&AppSettings::instance(), &AppSettings::changed, this, &SettingsView::refresh);
    // The first refresh must come after the pane builders have registered all the updaters.
    refresh();
}

SettingsTab SettingsView::selectedTab() const
{
    // Reads the pane actually shown, which after refresh() is the stored tab.
    return allTabs().at(m_panes->currentIndex());
}

QAbstractButton* SettingsView::tabButton(SettingsTab tab) const
{
    return m_tabButtons.at(allTabs().indexOf(tab));
}

void SettingsView::refresh()
{
    // While this is set, check boxes and sliders ignore their change signals, so the values pushed
    // into them here are not written back. Without it, a slider clamping an out-of-range stored
    // value would overwrite that value.
    m_refreshing = true;
    const SettingsTab tab = storedTab();
    // Exactly one button ends up checked; any other is unchecked, even if a click has just checked
    // it.
    for (SettingsTab t : allTabs())
        tabButton(t)->setChecked(t == tab);
    m_panes->setCurrentIndex(int(allTabs().indexOf(tab)));
    for (const auto& update : m_updaters)
        update();
    m_refreshing = false;
}

QWidget* SettingsView::pane(const QList<QWidget*>& sections)
{
    // Created without a parent; the stacked widget takes ownership when it is added.
    auto* widget = new QWidget();
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    for (QWidget* s : sections)
        column->addWidget(s);
    // The stretch keeps the cards at the top of any pane shorter than the tallest.
    column->addStretch(1);
    return widget;
}

QWidget* SettingsView::section(const QString& title, const QList<QWidget*>& rows)
{
    auto* card = new SettingsCard();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* heading = new QLabel(title.toUpper(), card);
    heading->setFont(UtilityWindowStyle::font(11, QFont::DemiBold));
    heading->setStyleSheet(colourStyle(0.55));
    column->addWidget(heading);
    for (QWidget* row : rows) {
        // Rows are made without parents and adopted here by the card.
        row->setParent(card);
        column->addWidget(row);
    }
    return card;
}

QWidget* SettingsView::labelled(const QString& label, const QList<QWidget*>& controls)
{
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* text = new QLabel(label, row);
    text->setFont(UtilityWindowStyle::font(13));
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_rowLabels.append(text);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    for (QWidget* control : controls) {
        control->setParent(row);
        // HeadElidedLabel has no Q_OBJECT, so it is recognised with dynamic_cast rather than
        // qobject_cast. Sliders and folder labels take the spare width.
        const bool stretches = qobject_cast<QSlider*>(control) || dynamic_cast<HeadElidedLabel*>(control);
        layout->addWidget(control, stretches ? 1 : 0, Qt::AlignVCenter);
    }
    // Without a stretching control, a trailing stretch keeps the label and controls packed to the
    // left.
    if (std::none_of(controls.begin(), controls.end(),
                     [](QWidget* c) { return qobject_cast<QSlider*>(c) || dynamic_cast<HeadElidedLabel*>(c); }))
        layout->addStretch(1);
    return row;
}

QLabel* SettingsView::readout()
{
    auto* label = new QLabel();
    label->setFont(UtilityWindowStyle::font(12)); // the system font's digits are of equal width
    label->setStyleSheet(colourStyle(0.72));
    // The fixed width stops the slider's length from changing as the readout text changes.
    label->setFixedWidth(92);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* SettingsView::caption()
{
    auto* label = new QLabel();
    label->setFont(UtilityWindowStyle::font(11));
    label->setStyleSheet(colourStyle(0.55));
    label->setWordWrap(true);
    return label;
}

QCheckBox* SettingsView::checkBox(const QString& text, const QString& key)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(key);
    box->setFont(UtilityWindowStyle::font(13));
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
        if (!m_refreshing)
            AppSettings::instance().setValue(key, on);
    });
    return box;
}

QSlider* SettingsView::slider(const QString& key, int minimum, int maximum)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(key);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    connect(slider, &QSlider::valueChanged, this, [this, key](int value) {
        // The key is written as a double even though the slider moves in whole steps.
        if (!m_refreshing)
            AppSettings::instance().setValue(key, double(value));
    });
    return slider;
}

QWidget* SettingsView::generalPane()
{
    AppSettings& settings = AppSettings::instance();

    QCheckBox* restore = checkBox(tr("Reopen last session"), AppSettings::restoreLastSessionKey);
    QLabel* restoreCaption = caption();
    restoreCaption->setObjectName(AppSettings::restoreLastSessionKey + QStringLiteral(".caption"));
    m_updaters.append([restore, restoreCaption, &settings] {
        const bool on = settings.restoresLastSession();
        restore->setChecked(on);
        restoreCaption->setText(on ? tr("Opening the app brings back the drawings that were open when it closed.")
                                   : tr("Opening the app shows the drawings window."));
    });

    // The upper end equals RecentFilesStore::kMaximumRecent, 40.
    QSlider* recent = slider(AppSettings::recentDrawingsListedKey, 5, 40);
    QLabel* recentReadout = readout();
    recentReadout->setObjectName(AppSettings::recentDrawingsListedKey + QStringLiteral(".readout"));
    QLabel* recentCaption = caption();
    recentCaption->setText(tr("How far back the Recent column reaches. %1 opens are remembered either way, and "
                              "pinned drawings keep their own column.")
                               .arg(RecentFilesStore::kMaximumRecent));
    // While the slider moves, its readout follows it before the write comes back.
    connect(recent, &QSlider::valueChanged, recentReadout, [recentReadout](int value) {
        recentReadout->setText(tr("%1 drawings").arg(AppSettings::recentListed(value)));
    });
    m_updaters.append([recent, recentReadout, &settings] {
        const int listed = settings.recentDrawingsListed();
        // During refresh, setValue still fires the readout connection; the next line then sets the
        // readout from the stored count.
        recent->setValue(listed);
        recentReadout->setText(tr("%1 drawings").arg(listed));
    });

    return pane({section(tr("Launch"), {restore, restoreCaption}),
                 section(tr("Drawings window"),
                         {labelled(tr("Recent drawings shown"), {recent, recentReadout}), recentCaption})});
}

QWidget* SettingsView::viewingPane()
{
    AppSettings& settings = AppSettings::instance();

    auto* display = new Segmented({tr("Page by page"), tr("Continuous")}, nullptr);
    display->setObjectName(AppSettings::pageDisplayModeKey);
    // Index 1 is Continuous; any other index stores page by page.
    display->onChosen = [](int i) {
        AppSettings::instance().setValue(AppSettings::pageDisplayModeKey,
                                         AppSettings::toString(i == 1 ? AppSettings::PageDisplay::continuous
                                                                      : AppSettings::PageDisplay::pageByPage));
    };
    QLabel* displayCaption = caption();
    displayCaption->setObjectName(AppSettings::pageDisplayModeKey + QStringLiteral(".caption"));
    m_updaters.append([display, displayCaption, &settings] {
        const bool continuous = settings.pageDisplay() == AppSettings::PageDisplay::continuous;
        display->setChosen(continuous ? 1 : 0);
        displayCaption->setText(continuous ? tr("Sheets run on one after another, so dragging carries straight into "
                                                "the next sheet. The wheel still zooms.")
                                           : tr("One sheet at a time. Arrow keys and Page Up / Page Down step between "
                                                "them, keeping the same region of the sheet in view."));
    });

    auto* wheel = new Segmented({tr("Zoom"), tr("Scroll")}, nullptr);
    wheel->setObjectName(AppSettings::wheelActionKey);
    wheel->onChosen = [](int i) {
        AppSettings::instance().setValue(
            AppSettings::wheelActionKey,
            AppSettings::toString(i == 1 ? AppSettings::WheelAction::scroll : AppSettings::WheelAction::zoom));
    };
    QLabel* wheelCaption = caption();
    wheelCaption->setObjectName(AppSettings::wheelActionKey + QStringLiteral(".caption"));

    QSlider* step = slider(AppSettings::wheelZoomStepPercentKey, 2, 16);
    QLabel* stepReadout = readout();
    stepReadout->setObjectName(AppSettings::wheelZoomStepPercentKey + QStringLiteral(".readout"));
    connect(step, &QSlider::valueChanged, stepReadout,
            [stepReadout](int value) { stepReadout->setText(tr("%1% per notch").arg(value)); });

    QCheckBox* reversed = checkBox(tr("Reverse zoom direction"), AppSettings::wheelZoomReversedKey);
    QLabel* reversedCaption = caption();
    reversedCaption->setObjectName(AppSettings::wheelZoomReversedKey + QStringLiteral(".caption"));

    m_updaters.append([=, &settings] {
        const bool scrolls = settings.wheelAction() == AppSettings::WheelAction::scroll;
        wheel->setChosen(scrolls ? 1 : 0);
        // The wheel is zoomed with Ctrl on this desktop.
        wheelCaption->setText(scrolls ? tr("The wheel moves the sheet up and down. Hold Ctrl and the wheel to zoom.")
                                      : tr("The wheel zooms at the cursor, so the point under it stays put."));
        // The readout shows what is stored, even outside the slider's range.
        const double stored = settings.number(AppSettings::wheelZoomStepPercentKey);
        // A stored 0 is taken as unset and shown as the default 8. A stored 20 puts the slider at
        // its end, 16, while the readout says 20%, and the refresh guard stops 16 being written
        // back.
        const long shown = std::lround(stored == 0 ? 8 : stored);
        step->setValue(int(std::clamp<long>(shown, 2, 16)));
        stepReadout->setText(tr("%1% per notch").arg(shown));
        const bool isReversed = settings.wheelZoomReversed();
        reversed->setChecked(isReversed);
        // The sentence is built from parts: reversed with the wheel set to scroll gives "Scrolling
        // up zooms out while Ctrl is held."
        reversedCaption->setText(tr("Scrolling up zooms ") + (isReversed ? tr("out") : tr("in")) +
                                 (scrolls ? tr(" while Ctrl is held.") : QStringLiteral(".")));
    });

    return pane({section(tr("Sheets"), {labelled(tr("Scrolling"), {display}), displayCaption}),
                 section(tr("Navigation"),
                         {labelled(tr("Scroll wheel"), {wheel}), wheelCaption,
                          labelled(tr("Wheel zoom speed"), {step, stepReadout}), reversed, reversedCaption})});
}

QWidget* SettingsView::drawingPane()
{
    AppSettings& settings = AppSettings::instance();

    QCheckBox* snap = checkBox(tr("Snap to linework"), AppSettings::snapToLineworkKey);
    QSlider* distance = slider(AppSettings::snapDistanceViewPointsKey, 4, 24);
    QLabel* distanceReadout = readout();
    distanceReadout->setObjectName(AppSettings::snapDistanceViewPointsKey + QStringLiteral(".readout"));
    connect(distance, &QSlider::valueChanged, distanceReadout,
            [distanceReadout](int value) { distanceReadout->setText(tr("%1 px").arg(value)); });
    m_snapDistanceRow = labelled(tr("Snap distance"), {distance, distanceReadout});
    // The opacity effect dims the whole row while snapping is off; it is owned by the row it dims.
    auto* dim = new QGraphicsOpacityEffect(m_snapDistanceRow);
    m_snapDistanceRow->setGraphicsEffect(dim);

    QCheckBox* lock = checkBox(tr("Angle lock"), AppSettings::angleLockKey);
    QStringList labels;
    // The button titles come from the same list that onChosen indexes, so button i stores choice
    // i.
    for (double step : CanvasController::angleStepChoices())
        labels.append(CanvasController::stepLabel(step));
    auto* angle = new Segmented(labels, nullptr);
    angle->setObjectName(AppSettings::angleLockStepDegreesKey);
    // The step value itself is stored, not the button's index.
    angle->onChosen = [](int i) {
        AppSettings::instance().setValue(AppSettings::angleLockStepDegreesKey,
                                         CanvasController::angleStepChoices().at(i));
    };
    QLabel* angleCaption = caption();
    angleCaption->setText(tr("The step applies while the lock is on, or while shift is held."));

    // this is captured so that the updater can reach m_snapDistanceRow.
    m_updaters.append([=, this, &settings] {
        const bool snaps = settings.snapToLinework();
        snap->setChecked(snaps);
        const double stored = settings.number(AppSettings::snapDistanceViewPointsKey);
        // As with the zoom step, 0 shows the default 10, and a value outside 4 to 24 moves the
        // slider to the nearer end while the readout shows the stored number.
        const long shown = std::lround(stored == 0 ? 10 : stored);
        distance->setValue(int(std::clamp<long>(shown, 4, 24)));
        distanceReadout->setText(tr("%1 px").arg(shown));
        // The distance keeps its value while snapping is off; it just cannot be changed.
        m_snapDistanceRow->setEnabled(snaps);
        dim->setOpacity(snaps ? 1.0 : 0.4);
        lock->setChecked(settings.angleLock());
        // An absent step shows the default; a stored step that is none of the choices shows none.
        const double step = settings.number(AppSettings::angleLockStepDegreesKey);
        // indexOf returns -1 for a step not in the list, and setChosen turns that into no button
        // checked.
        angle->setChosen(int(CanvasController::angleStepChoices().indexOf(step == 0 ? 15.0 : step)));
    });

    return pane({section(tr("Drawing aids"),
                         {snap, m_snapDistanceRow, lock, labelled(tr("Angle step"), {angle}), angleCaption})});
}

QWidget* SettingsView::libraryPane()
{
    auto* folder = new HeadElidedLabel();
    folder->setObjectName(kDetailLibraryFolderKey);
    folder->setFont(UtilityWindowStyle::font(12));
    folder->setStyleSheet(colourStyle(0.72));
    folder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QPushButton* choose = pushButton(tr("Choose…"));
    connect(choose, &QPushButton::clicked, this, &SettingsView::chooseDetailFolder);
    QLabel* folderCaption = caption();
    folderCaption->setText(tr("Where captured details are kept, shared by every document."));
    // The path is read again on each refresh and shortened with "~" for the home folder.
    m_updaters.append([folder] { folder->setFullText(homeShortened(detailLibraryFolder())); });

    return pane({section(tr("Detail library"), {labelled(tr("Folder"), {folder, choose}), folderCaption})});
}

void SettingsView::chooseDetailFolder()
{
    // The dialog has no parent and starts in the current library folder.
    auto* panel =
        new QFileDialog(nullptr, tr("Choose the folder that holds the detail library"), detailLibraryFolder());
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    // The dialog is not modal and deletes itself when closed, however it is closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this, [](const QString& path) {
        // A cancelled dialog emits no fileSelected; an empty path is ignored as well, and the
        // chosen path is cleaned before it is set.
        if (!path.isEmpty())
            AppDetailLibrary::shared().setRootDirectory(QDir::cleanPath(path));
    });
    panel->show();
}

// ---------------------------------------------------------------------------------------
// SettingsWindow

SettingsWindow& SettingsWindow::shared()
{
    // Created on first use and never deleted.
    static SettingsWindow* instance = new SettingsWindow();
    return *instance;
}

SettingsWindow::SettingsWindow() = default;

SettingsWindow::~SettingsWindow()
{
    // The view has no parent, so the window is deleted here.
    delete m_window;
}

void SettingsWindow::show()
{
    // Later calls reuse the existing window and bring it forward with its tab and position as they
    // were left.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_view = new SettingsView();
    // Only a title and a close button: no minimise or maximise.
    m_view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_view->setWindowTitle(tr("Settings"));
    MainMenu::installProgramShortcuts(m_view);
    new EscapeCloses(m_view);
    // Titled and closable only: the window keeps the size its content asks for.
    m_view->setFixedSize(620, std::max(m_view->layout()->totalHeightForWidth(620), m_view->sizeHint().height()));
    m_window = m_view;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), m_window->size());
        // The window is centred on the primary screen's free area only on first show; later shows
        // keep it wherever it was moved.
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

/*
 * Builds the trailing panel: a strip of three checkable tab buttons over a stack with one page per
 * Tab, in kTabs order. The markups list is made here; the library and details pages are
 * placeholders until the window supplies them. The open tab is held only in AppSettings. A button
 * click writes it, and both the click and the settings' changed signal call showOpenTab.
 * showOpenTab checks the matching button, recolors the icons, shows the page and restarts a tab's
 * view when it differs from the last one shown. The width follows its stored setting the same way
 * through applyWidth, and setCanvas passes the canvas on to each page that has a setter.
 */
#include "RightPanel.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"
#include "MarkupsListPanel.h"
#include "SidebarResizeHandle.h"
#include "Widgets/PaneContainerView.h"
#include "Widgets/SymbolImages.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Its order matches the enum's values (0, 1, 2), which is what lets button and page indexes be
// written as int(tab).
constexpr RightPanel::Tab kTabs[] = {RightPanel::Tab::library, RightPanel::Tab::details, RightPanel::Tab::markups};
constexpr int kSymbolSide = 13;

// Maps each tab to the symbol drawn on its button; library falls through to the last return.
QString symbolOf(RightPanel::Tab tab)
{
    switch (tab) {
    case RightPanel::Tab::details:
        return QStringLiteral("books.vertical");
    case RightPanel::Tab::markups:
        return QStringLiteral("list.bullet.rectangle");
    case RightPanel::Tab::library:
        break;
    }
    return QStringLiteral("pencil.tip.crop.circle");
}

} // namespace

RightPanel::RightPanel(QWidget* parent) : QWidget(parent)
{
    UtilityWindowStyle::applyDark(this);
    auto* layout = new QVBoxLayout(this);
    // The leading margin is the grip's width, so the tab content starts past the grip.
    layout->setContentsMargins(SidebarResizeHandle::kGripWidth, 6, 6, 0);
    layout->setSpacing(0);

    auto* strip = new QHBoxLayout();
    strip->setSpacing(4);
    // Titles are in kTabs order, so the library tab's button reads "Markups" and the markups tab's
    // reads "List".
    const QStringList titles{tr("Markups"), tr("Details"), tr("List")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(titles[i], this);
        button->setFlat(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(UtilityWindowStyle::font(10, QFont::Medium));
        button->setIconSize(QSize(kSymbolSide, kSymbolSide));
        // Checked text is white and the rest 0.62 or 0.4 grey, the same inks showOpenTab gives the
        // icons.
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %2; border: none; padding: 3px; border-radius: 5px; }"
                           "QPushButton:checked { color: white; background: %1; }"
                           "QPushButton:disabled { color: %3; }")
                .arg(PaneContainerView::accentColor().name(), UtilityWindowStyle::grey(0.62).name(),
                     UtilityWindowStyle::grey(0.4).name()));
        // The details tab can be chosen once its panel is given.
        button->setEnabled(kTabs[i] != Tab::details);
        const Tab tab = kTabs[i];
        connect(button, &QPushButton::clicked, this, [this, tab] {
            AppSettings::instance().setValue(tabKey, rawValue(tab));
            // The click toggled the button; a click on the open tab changes no setting, so
            // the buttons are brought back to the setting here.
            showOpenTab();
        });
        strip->addWidget(button, 1);
        m_buttons.append(button);
    }
    layout->addLayout(strip);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.3));
    divider->setPalette(palette);
    layout->addSpacing(6);
    layout->addWidget(divider);

    m_stack = new QStackedWidget(this);
    m_markupsList = new MarkupsListPanel(m_stack);
    // Pages are added in kTabs order so each page's index equals int(tab); the library and details
    // pages start as empty placeholders.
    for (const Tab tab : kTabs)
        m_stack->addWidget(tab == Tab::markups ? m_markupsList : new QWidget(m_stack));
    layout->addWidget(m_stack, 1);

    new SidebarResizeHandle(this, widthKey, kDefaultWidth, -1, kMinimumWidth, kMaximumWidth);
    // Width and tab are applied once here, then again on each matching settings change below.
    applyWidth();
    showOpenTab();
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == widthKey)
            applyWidth();
        else if (key == tabKey)
            showOpenTab();
    });
}

RightPanel::Tab RightPanel::openTab()
{
    // Any value other than these two names, a missing setting included, opens the library.
    const QString raw = AppSettings::instance().value(tabKey).toString();
    if (raw == QLatin1String("details"))
        return Tab::details;
    if (raw == QLatin1String("markups"))
        return Tab::markups;
    return Tab::library;
}

QString RightPanel::rawValue(Tab tab)
{
    switch (tab) {
    case Tab::details:
        return QStringLiteral("details");
    case Tab::markups:
        return QStringLiteral("markups");
    case Tab::library:
        break;
    }
    return QStringLiteral("library");
}

QWidget* RightPanel::tabContent(Tab tab) const
{
    // Relies on each page staying at int(tab), which replacePage keeps.
    return m_stack->widget(int(tab));
}

QWidget* RightPanel::currentContent() const
{
    return m_stack->currentWidget();
}

void RightPanel::showOpenTab()
{
    const Tab tab = openTab();
    // The tab's page stands for a view made anew each time the tab is shown.
    if (m_shownTab && *m_shownTab != tab)
        startAfresh(tab);
    m_shownTab = tab;
    m_stack->setCurrentIndex(int(tab));
    for (int i = 0; i < m_buttons.size(); ++i) {
        const bool open = kTabs[i] == tab;
        m_buttons[i]->setChecked(open);
        // The symbol in the ink of its title.
        const double grey = open ? 1.0 : m_buttons[i]->isEnabled() ? 0.62 : 0.4;
        m_buttons[i]->setIcon(SymbolImages::icon(symbolOf(kTabs[i]), kSymbolSide, UtilityWindowStyle::grey(grey)));
    }
}

void RightPanel::startAfresh(Tab tab)
{
    switch (tab) {
    case Tab::markups:
        m_markupsList->startAfresh();
        break;
    case Tab::library:
        // Library and details restart only through the callbacks their owners passed; an empty
        // callback does nothing.
        if (m_startLibraryAfresh)
            m_startLibraryAfresh();
        break;
    case Tab::details:
        if (m_startDetailsAfresh)
            m_startDetailsAfresh();
        break;
    }
}

void RightPanel::applyWidth()
{
    // Rounded to whole pixels: a stored 200.6 gives 201.
    setFixedWidth(qRound(SidebarResizeHandle::storedWidth(widthKey, kDefaultWidth)));
}

CanvasController* RightPanel::canvas() const
{
    return m_canvas;
}

void RightPanel::setCanvas(CanvasController* canvas)
{
    m_canvas = canvas;
    // The markups list always exists; the other pages hear of the canvas only if their setter was
    // supplied.
    m_markupsList->setCanvas(canvas);
    if (m_setLibraryCanvas)
        m_setLibraryCanvas(canvas);
    if (m_setDetailsCanvas)
        m_setDetailsCanvas(canvas);
}

void RightPanel::replacePage(Tab tab, QWidget* panel)
{
    const int index = int(tab);
    QWidget* placeholder = m_stack->widget(index);
    // Inserting first pushes the placeholder to index + 1, and removing it then leaves the panel
    // at index. For details at 1, markups moves from 2 to 3 and back to 2.
    m_stack->insertWidget(index, panel);
    m_stack->removeWidget(placeholder);
    placeholder->deleteLater();
}

void RightPanel::setDetailsPanel(QWidget* panel, std::function<void(CanvasController*)> setCanvas,
                                 std::function<void()> startAfresh)
{
    replacePage(Tab::details, panel);
    m_detailsPanel = panel;
    // Indexing buttons by int(tab) relies on them being made in kTabs order.
    m_buttons[int(Tab::details)]->setEnabled(true);
    m_setDetailsCanvas = std::move(setCanvas);
    m_startDetailsAfresh = std::move(startAfresh);
    // The new panel is told the current canvas at once, which may be null.
    if (m_setDetailsCanvas)
        m_setDetailsCanvas(m_canvas);
    // Points the stack back at the page the setting names after the swap. The shown tab is
    // unchanged, so nothing starts afresh.
    showOpenTab();
}

void RightPanel::setLibraryPanel(QWidget* panel, std::function<void(CanvasController*)> setCanvas,
                                 std::function<void()> startAfresh)
{
    replacePage(Tab::library, panel);
    m_libraryPanel = panel;
    m_setLibraryCanvas = std::move(setCanvas);
    m_startLibraryAfresh = std::move(startAfresh);
    if (m_setLibraryCanvas)
        m_setLibraryCanvas(m_canvas);
    // The same as for details: the stack is pointed back at the open tab's page.
    showOpenTab();
}

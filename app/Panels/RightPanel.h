#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CanvasController;
class MarkupsListPanel;
class QPushButton;
class QStackedWidget;

// The panel on the trailing side of a drawing window, with three tabs: the tool library
// (button "Markups"), the detail library ("Details") and the markups list ("List"). The
// open tab is the user setting "rightPanelTab" ("library", "details" or "markups"; any
// other value counts as "library") and the width the setting "rightPanelWidth" (default
// 200), which the grip on its leading edge changes within 160 to 480 points. The tabs act
// on the focused pane's canvas. A tab shown again after another starts afresh: what was
// typed in its filter is gone, and the markups list has no anchor.
class RightPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Tab { library, details, markups };

    static inline const QString tabKey = QStringLiteral("rightPanelTab");
    static inline const QString widthKey = QStringLiteral("rightPanelWidth");
    static constexpr double kDefaultWidth = 200;
    static constexpr double kMinimumWidth = 160;
    static constexpr double kMaximumWidth = 480;

    explicit RightPanel(QWidget* parent = nullptr);

    CanvasController* canvas() const;
    void setCanvas(CanvasController* canvas);

    // The open tab by the setting.
    static Tab openTab();
    static QString rawValue(Tab tab);
    QList<QPushButton*> tabButtons() const { return m_buttons; }
    // The content shown for a tab; its own panel fills it.
    QWidget* tabContent(Tab tab) const;
    QWidget* currentContent() const;
    MarkupsListPanel* markupsList() const { return m_markupsList; }
    // The library tab's panel, made by the window that holds this panel, how it learns the
    // focused pane's canvas and how it starts afresh; the tab shows an empty page until it
    // is given.
    void setLibraryPanel(QWidget* panel, std::function<void(CanvasController*)> setCanvas,
                         std::function<void()> startAfresh = {});
    QWidget* libraryPanel() const { return m_libraryPanel; }
    // The details tab's panel, given the same way; until it is given the tab cannot be chosen.
    void setDetailsPanel(QWidget* panel, std::function<void(CanvasController*)> setCanvas,
                         std::function<void()> startAfresh = {});
    QWidget* detailsPanel() const { return m_detailsPanel; }

private:
    // Puts a panel in place of a tab's page.
    void replacePage(Tab tab, QWidget* panel);
    void showOpenTab();
    void applyWidth();
    void startAfresh(Tab tab);

    QPointer<CanvasController> m_canvas;
    QList<QPushButton*> m_buttons;
    QStackedWidget* m_stack;
    MarkupsListPanel* m_markupsList;
    QWidget* m_libraryPanel = nullptr;
    std::function<void(CanvasController*)> m_setLibraryCanvas;
    QWidget* m_detailsPanel = nullptr;
    std::function<void(CanvasController*)> m_setDetailsCanvas;
    std::function<void()> m_startLibraryAfresh;
    std::function<void()> m_startDetailsAfresh;
    // The tab shown last; none before the first.
    std::optional<Tab> m_shownTab;
};

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class AmbrelithDocument;
class DrawingWindow;
class QMenu;
class QTabBar;

// The menu of a drawing window's tab: "Show in File Manager", "Open in split", "Close
// Tab", "Close Other Tabs" and "Move Tab to New Window", for the tab under the pointer. It
// is the tab bar's context menu, caught for every drawing window by one application-wide
// event filter installed at launch. A right click anywhere else passes on untouched.
class TabContextMenuController : public QObject
{
    Q_OBJECT

public:
    static TabContextMenuController& shared();

    bool isInstalled() const { return m_installed; }
    // Installs the event filter; a second call does nothing.
    void install();

    // Shows the menu for the tab of a drawing window's tab bar at position (in the bar's
    // coordinates); false, leaving the event alone, when the bar is not a drawing
    // window's or no tab lies there.
    bool handle(QTabBar* bar, const QPoint& position, const QPoint& globalPosition);
    // The menu for one tab of a window, built but not shown; the caller owns it.
    QMenu* menuFor(DrawingWindow* window, int tabIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TabContextMenuController() = default;

    bool m_installed = false;
};

#pragma once

#include "Widgets/PullDownMenu.h"

#include <QPointer>
#include <QWidget>

class CanvasController;
class DeferredCall;
class DocumentWindowView;
class QLabel;
class QToolButton;
class SnipMemoryMenu;
class SplitController;
class ViewerStatus;

// The strip along the bottom of a drawing window: where the focused pane stands (scale,
// sheet, zoom) and the canvas's quick switches (snapping, angle lock, wheel, page display,
// the second pane), the snip memory, and placing a legend. It keeps no state of its own:
// everything it shows is read from the settings, the split controller, the focused pane's
// status and canvas and the snip memory whenever any of them changes, and every switch
// writes a setting or calls the split controller or the canvas.
class StatusBarView : public QWidget
{
    Q_OBJECT

public:
    explicit StatusBarView(DocumentWindowView* window);

    // Brings everything shown in line now (changes are otherwise gathered for the next
    // turn of the event loop).
    void refresh();

    // The items of the angle step menu and of the second-pane menu as they stand now.
    QList<PullDownMenu::Item> angleStepItems() const;
    QList<PullDownMenu::Item> splitChoiceItems() const;

    QLabel* groupScaleNote() const { return m_groupNote; }
    QToolButton* calibrationButton() const { return m_calibration; }
    QLabel* sheetText() const { return m_sheet; }
    QLabel* zoomText() const { return m_zoom; }
    QToolButton* snapChip() const { return m_snap; }
    QToolButton* angleChip() const { return m_angle; }
    PullDownMenu* angleStepMenu() const { return m_angleMenu; }
    QToolButton* wheelChip() const { return m_wheel; }
    QToolButton* pageDisplayChip() const { return m_pageDisplay; }
    QToolButton* splitOnChip() const { return m_splitOn; }
    // The second-pane menu: a small chevron beside "Split on" while split, "Split off"
    // with the platform's arrow otherwise.
    PullDownMenu* secondPaneMenu() const { return m_secondPaneMenu; }
    QToolButton* orientationButton() const { return m_orientation; }
    SnipMemoryMenu* snipMenu() const { return m_snipMenu; }
    QToolButton* fileAsDetailButton() const { return m_fileAsDetail; }
    QToolButton* placeLegendButton() const { return m_placeLegend; }

    // Whether a chip shows its on look.
    static bool isOn(const QToolButton* chip);

private:
    SplitController* split() const;
    CanvasController* focusedCanvas() const;
    ViewerStatus* focusedStatus() const;
    void scheduleRefresh();
    void followFocusedCanvas();
    void setChip(QToolButton* chip, bool on, const QString& title, const QString& symbol, const QString& help);

    QPointer<DocumentWindowView> m_window;
    QPointer<CanvasController> m_followedCanvas;
    QList<QMetaObject::Connection> m_canvasConnections;
    DeferredCall* m_refresh;

    QLabel* m_groupNote;
    QToolButton* m_calibration;
    QLabel* m_sheet;
    QLabel* m_zoom;
    QToolButton* m_snap;
    QToolButton* m_angle;
    PullDownMenu* m_angleMenu;
    QToolButton* m_wheel;
    QToolButton* m_pageDisplay;
    QToolButton* m_splitOn;
    PullDownMenu* m_secondPaneMenu;
    QToolButton* m_orientation;
    SnipMemoryMenu* m_snipMenu;
    QToolButton* m_fileAsDetail;
    QToolButton* m_placeLegend;
};

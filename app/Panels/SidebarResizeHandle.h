#pragma once

#include <QString>
#include <QWidget>

// A thin grip over one side edge of a side panel that changes the panel's width, stored
// in a user setting, while it is dragged. Direction +1 widens the panel when dragged to
// the right (a panel on the leading side, grip on its trailing edge); -1 when dragged to
// the left (a panel on the trailing side, grip on its leading edge). The width is kept
// within the range.
class SidebarResizeHandle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kGripWidth = 7;

    SidebarResizeHandle(QWidget* panel, const QString& settingsKey, double defaultWidth, int direction, double minimum,
                        double maximum);

    // The panel's width in force: the stored setting, or the default when it is absent
    // or 0. A stored value is used as it is.
    static double storedWidth(const QString& settingsKey, double defaultWidth);

    // Width after dragging from startWidth by dx points.
    double draggedWidth(double startWidth, double dx) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();

    QWidget* m_panel;
    QString m_key;
    double m_defaultWidth;
    int m_direction;
    double m_minimum;
    double m_maximum;
    bool m_dragging = false;
    double m_startX = 0;
    double m_startWidth = 0;
};

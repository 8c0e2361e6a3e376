#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// The view of one canvas pane: the pane's drawing view fills it, and a 2-point focus strip
// along its top edge marks the focused pane while two panes are open. The strip never
// takes a click: clicks on it reach the drawing view and its overlay beneath.
class PaneContainerView : public QWidget
{
    Q_OBJECT

public:
    explicit PaneContainerView(QWidget* parent = nullptr);

    // The pane accent (sRGB 0.32, 0.45, 0.58), shared by all panes; the focus strip's colour.
    static QColor accentColor();

    // The widget that fills the pane (the drawing view). The container keeps it at its own
    // size and keeps the focus strip above it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    QWidget* marker() const { return m_marker; }
    bool showsFocusMarker() const { return m_showsFocusMarker; }
    // Records whether the strip is wanted and shows or hides it accordingly.
    void setShowsFocusMarker(bool shows);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPane();

    QWidget* m_marker;
    bool m_showsFocusMarker = false;
    QPointer<QWidget> m_content;
};

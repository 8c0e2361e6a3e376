#pragma once

#include <QObject>

class QWidget;

// Escape closes a utility window (Settings, Keyboard shortcuts, Drawings), as it closes a
// dialog: a key press its fields leave alone reaches the window, and Escape closes it. A
// filter field keeps its own Escape while it holds text (it clears the text first).
class EscapeCloses : public QObject
{
    Q_OBJECT

public:
    // Watches the window; owned by it.
    explicit EscapeCloses(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

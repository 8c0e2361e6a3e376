#pragma once

#include "Canvas/CanvasController.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The floating bar in which the size of the markup being drawn is typed: a length, a width
// and a height (Tab between them), or a circle's diameter, radius or width and height. It
// reads and writes the canvas's circle entry mode; Return hands the typed size to the
// canvas, which passes it to the drawing tool.
class DimensionEntryBarContent : public QWidget
{
    Q_OBJECT

public:
    DimensionEntryBarContent(CanvasController* canvas, bool acceptsSize, bool acceptsCircle,
                             std::function<void()> cancel, QWidget* parent = nullptr);

    // Brings the mode buttons, placeholders and the second field in line with the canvas.
    void sync();
    bool showsTwoFields() const;
    QLineEdit* firstField() const { return m_first; }
    QLineEdit* secondField() const { return m_second; }
    QPushButton* modeButton(CanvasController::CircleEntryMode mode) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void commitTyped();

    QPointer<CanvasController> m_canvas;
    bool m_acceptsSize;
    bool m_acceptsCircle;
    std::function<void()> m_cancel;
    QLabel* m_caption = nullptr;
    QPushButton* m_modes[3] = {};
    QLineEdit* m_first;
    QLabel* m_times;
    QLineEdit* m_second;
    QLabel* m_unit;
};

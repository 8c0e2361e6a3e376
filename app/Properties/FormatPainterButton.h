#pragma once

#include <QColor>
#include <QToolButton>

class CanvasController;

// The properties bar's format painter toggle, among a single markup's trailing buttons: a
// click picks up the selected markup's look for painting onto the markups clicked next, a
// second click puts the painter away. While the painter is on the brush is tinted; the
// canvas may end the painter on its own (a change of tool, Escape), and refresh() follows.
class FormatPainterButton : public QToolButton
{
    Q_OBJECT

public:
    explicit FormatPainterButton(CanvasController& canvas, QWidget* parent = nullptr);

    // Shows whether the canvas's painter is on.
    void refresh();
    bool isTinted() const { return m_tinted; }
    // The brush's colour while the painter is on.
    static QColor onColour();

private:
    CanvasController& m_canvas;
    bool m_tinted = false;
};

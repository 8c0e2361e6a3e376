#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class BarPopUp;
class CanvasController;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The calibration bar: the open calibration session of a pane, shown and edited. A title
// with a close button, the two modes, then for "Sheet and scale" the sheet and scale
// pop-ups with the resulting scale and its "Use" button, for "Known dimension" the
// instruction to draw a line, or, once one is drawn, the length field with "Use" and
// "Redraw line". What cannot act is left out. The bar keeps nothing of its own: sync()
// shows the canvas's session as it is now.
class CalibrationBar : public QWidget
{
    Q_OBJECT

public:
    explicit CalibrationBar(CanvasController* canvas, QWidget* parent = nullptr);

    // Shows the session's values; nothing when the canvas has no session.
    void sync();
    // The pane's overlay may be given another canvas.
    void setCanvas(CanvasController* canvas) { m_canvas = canvas; }

    // The bar's parts, for the pane's keyboard hand-back and for tests.
    QLabel* title() const { return m_title; }
    QToolButton* closeButton() const { return m_close; }
    QPushButton* presetButton() const { return m_preset; }
    QPushButton* manualButton() const { return m_manual; }
    BarPopUp* sheetPopUp() const { return m_sheetPopUp; }
    BarPopUp* scalePopUp() const { return m_scalePopUp; }
    // The scale line under the pop-ups (hidden without a scale).
    QLabel* presetNote() const { return m_presetNote; }
    QPushButton* presetUseButton() const { return m_presetUse; }
    QLabel* instruction() const { return m_instruction; }
    QLineEdit* lengthField() const { return m_lengthField; }
    QPushButton* manualUseButton() const { return m_manualUse; }
    QPushButton* redrawButton() const { return m_redraw; }

    static constexpr const char* orangeInk = "rgb(255, 149, 0)";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();

    QPointer<CanvasController> m_canvas;
    // What the pop-ups were last built for: they are rebuilt only when it changes, so an
    // open menu is never pulled from under the pointer.
    std::optional<std::pair<QString, double>> m_builtChoices;
    QLabel* m_title;
    QToolButton* m_close;
    QPushButton* m_preset;
    QPushButton* m_manual;
    QWidget* m_presetRows;
    BarPopUp* m_sheetPopUp;
    BarPopUp* m_scalePopUp;
    QLabel* m_presetNote;
    QPushButton* m_presetUse;
    QWidget* m_manualRows;
    QLabel* m_instruction;
    QWidget* m_lineRows;
    QLineEdit* m_lengthField;
    QPushButton* m_manualUse;
    QPushButton* m_redraw;
};

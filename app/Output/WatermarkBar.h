#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

class CanvasController;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class WatermarkSession;

// The watermark bar: the pane's open watermark session, shown and edited. Text or image,
// the three colours and the opacity, angle, size and position, the sheets, then Apply and
// (while any sheet carries a watermark) Remove, with the range hint after a range that
// named no sheets. Every change goes to the session at once, so the preview on the current
// sheet follows each keystroke; no key applies. Drawn dark whatever the system's look.
class WatermarkBar : public QWidget
{
    Q_OBJECT

public:
    explicit WatermarkBar(CanvasController* canvas, QWidget* parent = nullptr);

    // Shows the session's values; nothing when the canvas has no session.
    void sync();
    void setCanvas(CanvasController* canvas) { m_canvas = canvas; }

    QToolButton* closeButton() const { return m_close; }
    QLineEdit* textField() const { return m_text; }
    QPushButton* useImageButton() const { return m_useImage; }
    QLabel* imageLabel() const { return m_imageLabel; }
    QPushButton* useTextButton() const { return m_useText; }
    QToolButton* swatch(int index) const { return m_swatches[size_t(index)]; }
    QSlider* opacitySlider() const { return m_opacity; }
    QLineEdit* angleField() const { return m_angle; }
    QLineEdit* sizeField() const { return m_size; }
    // Row by row from the top left.
    QToolButton* anchorDot(int index) const { return m_anchors[size_t(index)]; }
    QPushButton* scopeButton(int index) const { return m_scopes[size_t(index)]; }
    QLineEdit* rangeField() const { return m_range; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* removeButton() const { return m_remove; }
    QLabel* rangeHint() const { return m_hint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WatermarkSession* session() const;
    // Stores an edit in the session and lets the preview follow.
    template <typename Edit> void edit(Edit&& change);

    QPointer<CanvasController> m_canvas;
    QToolButton* m_close;
    QWidget* m_textRow;
    QLineEdit* m_text;
    QPushButton* m_useImage;
    QWidget* m_imageRow;
    QLabel* m_imageLabel;
    QPushButton* m_useText;
    std::array<QToolButton*, 3> m_swatches{};
    QSlider* m_opacity;
    QLineEdit* m_angle;
    QLineEdit* m_size;
    std::array<QToolButton*, 9> m_anchors{};
    std::array<QPushButton*, 3> m_scopes{};
    QLineEdit* m_range;
    QPushButton* m_apply;
    QPushButton* m_remove;
    QLabel* m_hint;
};

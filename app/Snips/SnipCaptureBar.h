#pragma once

#include "SnipEngine/SnipEntry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CanvasController;
class QToolButton;

// The dark bar shown where a capture ended: it says the capture is in the snip memory (a
// click closes the bar) and offers to file it in the detail library as well. It shows
// nothing of its own: the pane shows it while the canvas holds a capture offer.
class SnipCaptureBar : public QWidget
{
    Q_OBJECT

public:
    explicit SnipCaptureBar(CanvasController* canvas, QWidget* parent = nullptr);

    // Files a remembered snip as a detail; installed by the application. While it is empty
    // "File as detail" only closes the bar.
    static std::function<void(const SnipEntry& entry)>& fileAsDetail();

    QToolButton* copiedButton() const { return m_copied; }
    QToolButton* fileButton() const { return m_file; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Closes the offer, then files its entry.
    void fileOffer();

    QPointer<CanvasController> m_canvas;
    QToolButton* m_copied = nullptr;
    QToolButton* m_file = nullptr;
};

#pragma once

class CanvasController;

// The calibration of one sheet, open while the calibration bar shows. So far it knows its
// sheet, its purpose and whether it waits for a reference line; the bar and the scale
// presets come with calibration itself.
class CalibrationSession
{
public:
    enum class Purpose { measure, placeProfile };

    CalibrationSession(CanvasController* canvas, int pageIndex, Purpose purpose)
        : m_canvas(canvas), m_pageIndex(pageIndex), m_purpose(purpose)
    {
    }

    int pageIndex() const { return m_pageIndex; }
    Purpose purpose() const { return m_purpose; }
    // True while the session is in manual mode and waits for a reference line.
    bool wantsLine() const { return m_manual && !m_lineDrawn; }
    void setManual(bool manual) { m_manual = manual; }
    void setLineDrawn(bool drawn) { m_lineDrawn = drawn; }

private:
    CanvasController* m_canvas;
    int m_pageIndex;
    Purpose m_purpose;
    bool m_manual = false;
    bool m_lineDrawn = false;
};

#pragma once

#include "Canvas/PaneSession.h"

#include <QString>

class CanvasController;

// The watermark bar's session. So far its scope; the draft watermark comes with
// watermarks. Ending it redraws the sheet, which shows its stored watermark again.
class WatermarkSession : public PaneSession
{
public:
    enum class Scope { all, current, custom };

    WatermarkSession(CanvasController& canvas, Scope scope, const QString& customRange)
        : PaneSession(canvas), scope(scope), customRange(customRange)
    {
    }

    // Opens the bar, or gives the open one the scope.
    static WatermarkSession* begin(CanvasController& canvas, Scope scope, const QString& customRange);
    // Ends the open bar, else opens it for all sheets: the menu's toggle.
    static void toggle(CanvasController& canvas);

    Scope scope;
    QString customRange;

    int escapeRank() const override { return watermark; }
    std::optional<Panel> panel() const override { return Panel{QStringLiteral("Watermark"), false}; }
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override
    {
        return QPointF(frame.pane.center().x() - size.width() / 2, frame.pane.top() + 12);
    }
    bool returnsFocusOnEnd() const override { return true; }

protected:
    void ended() override;
};

#pragma once

#include "Canvas/PaneSession.h"

class CanvasController;

// The pane's text search. So far only its focus flag and its end; the search itself comes
// with text search.
class SearchSession : public PaneSession
{
public:
    explicit SearchSession(CanvasController& canvas) : PaneSession(canvas) {}

    // Opens the search bar, or gives the open one the keyboard again.
    static SearchSession* begin(CanvasController& canvas);

    // True when the search field should take the keyboard.
    bool needsFocus = true;

    int escapeRank() const override { return search; }
    std::optional<Panel> panel() const override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override
    {
        return QPointF(frame.pane.right() - size.width() - 12, frame.pane.top() + 12);
    }
    bool takePanelFocusRequest() override;
    bool returnsFocusOnEnd() const override { return true; }
};

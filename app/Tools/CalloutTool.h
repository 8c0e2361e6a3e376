#pragma once

#include "Canvas/ToolController.h"

#include "MarkupModel/Markup.h"

#include <optional>

// Callouts: press on what to point at, drag to where the text goes, release. The text
// editor then opens at the release point and the callout is added when its text is
// committed. A drag shorter than 8 view points opens nothing. The leader shows while
// dragging and while the text is typed.
class CalloutTool : public ToolController
{
public:
    using ToolController::ToolController;

    const std::optional<Markup>& sessionDraft() const { return m_sessionDraft; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    bool hasWorkInProgress() const override { return m_head.has_value(); }
    void cancel() override;

    // 8 view points in page points at a view scale (at least 0.0001).
    static double minimumDrag(double scaleFactor);

private:
    PagePoint constrained(const PagePoint& point, const PointerEvent& event) const;
    MarkupStyle style() const;
    double fontSize() const;

    std::optional<PagePoint> m_head;
    std::optional<PagePoint> m_current;
    std::optional<int> m_pageIndex;
    std::optional<Markup> m_sessionDraft;
};

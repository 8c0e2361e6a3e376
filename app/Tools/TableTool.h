#pragma once

#include "Canvas/ToolController.h"

#include "MarkupModel/Markup.h"

#include <optional>

// Draws a table by press, drag and release, or by two clicks. The box is quantised: its
// height is a whole number of one-line rows at the table's font size (1 to 40 rows), its
// width at least 42 page points, and it starts with three equal columns; on a sheet shown
// turned a quarter, rows follow the screen's vertical, which is the page's x axis. The new
// table is added as the step "Add table" and its first cell opens for typing at once.
class TableTool : public ToolController
{
public:
    using ToolController::ToolController;

    static constexpr int columns = 3;
    static constexpr int maximumRows = 40;
    static constexpr double minimumWidth = 42;

    const std::optional<PagePoint>& anchor() const { return m_anchor; }
    const std::optional<Markup>& draft() const { return m_draft; }
    bool awaitingSecondPoint() const { return m_awaitingSecondPoint; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    bool hasWorkInProgress() const override { return m_draft.has_value(); }
    bool wantsLineworkSnapping() const override { return true; }
    void cancel() override;

    // The table a drag from start to end on a sheet would add now.
    Markup table(const PagePoint& start, const PagePoint& end, int pageIndex) const;

private:
    bool withinClickThreshold(const PagePoint& a, const PagePoint& b) const;
    void follow(const PagePoint& point);
    void commit(const PagePoint& point);

    std::optional<PagePoint> m_anchor;
    std::optional<Markup> m_draft;
    bool m_awaitingSecondPoint = false;
};

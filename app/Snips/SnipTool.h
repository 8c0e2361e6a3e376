#pragma once

#include "Canvas/ToolController.h"
#include "Editing/SnipClipboard.h"

#include <optional>

// The snip capture tools and snip cropping. So far stand-ins with the interface's answers;
// capturing and cropping come with snips.

class SnipTool : public ToolController
{
public:
    // Whether a remembered snip or a pasted image can be placed on a sheet. Until it can,
    // no command offers a remembered snip: Paste takes the copied markups, and the rows of
    // the snip memory show disabled.
    static constexpr bool placesSnips = false;

    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void cancel() override;

    // A remembered capture to place instead of cutting a new one.
    void armPaste(const SnipClipboard::Entry& entry) { m_armedEntry = entry; }
    const std::optional<SnipClipboard::Entry>& armedEntry() const { return m_armedEntry; }

private:
    std::optional<SnipClipboard::Entry> m_armedEntry;
};

class PolygonSnipTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};

class SnipCropTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    // Abandons a corner drag and refreshes the chrome; cropping stays open.
    void cancel() override;
};

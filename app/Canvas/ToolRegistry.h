#pragma once

#include "ToolController.h"
#include "ToolKind.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>

// The process-wide table of the tools the user picks: for each tool kind, the factory that
// makes its tool for a canvas. The canvas asks the table for the tool of a kind and never
// names a tool class; each tool enters itself from its own source file, through a static
// registration that runs as the library loads:
//
//     namespace {
//     [[maybe_unused]] const bool shapeToolRegistered =
//         ToolRegistry::registerTool<ShapeTool>({ToolKind::line, ToolKind::arrow});
//     }
//
// (the name of the flag is the tool's own, so that sources compiled in one batch do not
// clash). A kind nobody registered gets an inert tool: it ignores every event and has no
// work in progress, so a missing registration shows as a tool that does nothing, never as a
// crash; a warning names the kind each time such a tool is made (once per canvas).
//
// Used from the GUI thread only (registration happens before main runs).
class ToolRegistry
{
public:
    using Factory = std::function<std::unique_ptr<ToolController>(CanvasController*, ToolKind)>;

    // Puts a factory in place for a kind and returns the one it replaces (empty when the
    // kind had none); an empty factory removes the kind's entry. Tests put a fake in place
    // and restore what this returned.
    static Factory setFactory(ToolKind kind, Factory factory);
    static bool isRegistered(ToolKind kind);
    // The tool of a kind for a canvas, from the kind's factory; the inert tool for a kind
    // without one, or when the factory makes nothing.
    static std::unique_ptr<ToolController> make(CanvasController* canvas, ToolKind kind);

    // Registers Tool for each of the kinds: made as Tool(canvas, kind) where Tool takes the
    // kind (one class drawing several kinds), as Tool(canvas) otherwise. Returns true, for
    // the static flag that makes the call run as the library loads.
    template <typename Tool> static bool registerTool(std::initializer_list<ToolKind> kinds)
    {
        static_assert(std::is_base_of_v<ToolController, Tool>);
        for (ToolKind kind : kinds)
            setFactory(kind, [](CanvasController* canvas, ToolKind made) -> std::unique_ptr<ToolController> {
                if constexpr (std::is_constructible_v<Tool, CanvasController*, ToolKind>)
                    return std::make_unique<Tool>(canvas, made);
                else
                    return std::make_unique<Tool>(canvas);
            });
        return true;
    }

    // The tools the pane runs for a state of its own rather than for a picked kind: the armed
    // stamp and the format painter. Registered the same way, each from its own source file;
    // the pane makes each once, on first use. (A session's tool, such as the move/copy
    // instrument's, comes with its session.)
    enum class Special { stamp, formatPainter };
    using SpecialFactory = std::function<std::unique_ptr<ToolController>(CanvasController*)>;
    static SpecialFactory setSpecialFactory(Special which, SpecialFactory factory);
    // The special tool for a canvas; the inert tool when nobody registered it.
    static std::unique_ptr<ToolController> makeSpecial(CanvasController* canvas, Special which);
    template <typename Tool> static bool registerSpecial(Special which)
    {
        static_assert(std::is_base_of_v<ToolController, Tool>);
        setSpecialFactory(which, [](CanvasController* canvas) -> std::unique_ptr<ToolController> {
            return std::make_unique<Tool>(canvas);
        });
        return true;
    }
};

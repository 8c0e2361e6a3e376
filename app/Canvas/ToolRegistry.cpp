#include "ToolRegistry.h"

#include <QDebug>

#include <map>

namespace {

// Built on first use, so that registrations running as the library loads find it whatever
// the order in which the library's sources are initialised.
std::map<ToolKind, ToolRegistry::Factory>& registeredFactories()
{
    static std::map<ToolKind, ToolRegistry::Factory> factories;
    return factories;
}

// The tool of a kind nobody registered: every operation keeps ToolController's answer of a
// tool with nothing to do.
class UnregisteredKindTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint&, const PointerEvent&) override {}
};

} // namespace

ToolRegistry::Factory ToolRegistry::setFactory(ToolKind kind, Factory factory)
{
    auto& factories = registeredFactories();
    Factory previous;
    if (auto found = factories.find(kind); found != factories.end()) {
        previous = std::move(found->second);
        factories.erase(found);
    }
    if (factory)
        factories.emplace(kind, std::move(factory));
    return previous;
}

bool ToolRegistry::isRegistered(ToolKind kind)
{
    return registeredFactories().contains(kind);
}

std::unique_ptr<ToolController> ToolRegistry::make(CanvasController* canvas, ToolKind kind)
{
    const auto& factories = registeredFactories();
    if (auto found = factories.find(kind); found != factories.end()) {
        if (std::unique_ptr<ToolController> made = found->second(canvas, kind))
            return made;
    }
    qWarning("No tool is registered for the %s tool kind; it does nothing", qUtf8Printable(storedName(kind)));
    return std::make_unique<UnregisteredKindTool>(canvas);
}

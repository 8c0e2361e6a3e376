/*
 * Keeps the two factory tables behind ToolRegistry's static calls. setFactory and
 * setSpecialFactory put or remove entries, and make and makeSpecial look a key up and call its
 * factory. Both fall back to the inert UnregisteredKindTool with a warning when no factory is
 * found or the factory returns null. The tables are function-local statics, so every call reaches
 * the same map.
 */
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

std::map<ToolRegistry::Special, ToolRegistry::SpecialFactory>& registeredSpecialFactories()
{
    static std::map<ToolRegistry::Special, ToolRegistry::SpecialFactory> factories;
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
    // The old entry is moved out and erased before the new one goes in, because emplace does
    // nothing when the key is already present. The erase is also what lets an empty factory remove
    // a kind, since the empty one is then never inserted.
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
        // A factory that returns null is treated like a missing one and falls through to the
        // warning and the inert tool.
        if (std::unique_ptr<ToolController> made = found->second(canvas, kind))
            return made;
    }
    qWarning("No tool is registered for the %s tool kind; it does nothing", qUtf8Printable(storedName(kind)));
    return std::make_unique<UnregisteredKindTool>(canvas);
}

ToolRegistry::SpecialFactory ToolRegistry::setSpecialFactory(Special which, SpecialFactory factory)
{
    auto& factories = registeredSpecialFactories();
    SpecialFactory previous;
    if (auto found = factories.find(which); found != factories.end()) {
        previous = std::move(found->second);
        factories.erase(found);
    }
    if (factory)
        factories.emplace(which, std::move(factory));
    return previous;
}

std::unique_ptr<ToolController> ToolRegistry::makeSpecial(CanvasController* canvas, Special which)
{
    const auto& factories = registeredSpecialFactories();
    if (auto found = factories.find(which); found != factories.end()) {
        if (std::unique_ptr<ToolController> made = found->second(canvas))
            return made;
    }
    qWarning("No tool is registered for the pane's special tool %d; it does nothing", int(which));
    return std::make_unique<UnregisteredKindTool>(canvas);
}

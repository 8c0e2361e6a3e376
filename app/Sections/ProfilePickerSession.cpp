#include "ProfilePickerSession.h"

#include "Canvas/CanvasController.h"

ProfilePickerSession* ProfilePickerSession::begin(CanvasController& canvas, const QString& family)
{
    return canvas.startSession(std::make_unique<ProfilePickerSession>(canvas, family), {.picksSelectTool = true});
}

namespace {

// A tool of the active set that picks a section opens the picker: installed as the library
// loads, before any pane is made.
const bool sectionPickerInstalled = [] {
    CanvasController::beginSectionPicker() = [](CanvasController& canvas, const QString& family) {
        ProfilePickerSession::begin(canvas, family);
    };
    return true;
}();

} // namespace

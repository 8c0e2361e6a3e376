/*
 * Ties the one detail library to the canvas and to the program's settings. A static flag set at
 * load time installs the canvas's filing hook, which forwards each record to the shared
 * controller. The controller is made only on the first call that needs it.
 */
#include "AppDetailLibrary.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"

namespace {

// The canvas files selections through this.
[[maybe_unused]] const bool detailHooksRegistered = [] {
    CanvasController::fileDetail() = [](const DetailRecord& record) {
        AppDetailLibrary::shared().controller().file(record);
    };
    return true;
}();

} // namespace

AppDetailLibrary& AppDetailLibrary::shared()
{
    // Allocated once and never deleted, so the instance outlives any static that still calls it at
    // exit.
    static AppDetailLibrary* library = new AppDetailLibrary;
    return *library;
}

DetailLibraryController& AppDetailLibrary::controller()
{
    if (!m_controller)
        m_controller = std::make_unique<DetailLibraryController>(*this);
    return *m_controller;
}

bool AppDetailLibrary::canFile() const
{
    const std::optional<SnipEntry> latest = SnipClipboard::shared().latest();
    return latest && !latest->data.isEmpty();
}

void AppDetailLibrary::file(const SnipEntry& entry)
{
    if (!entry.data.isEmpty())
        controller().file(entry);
}

void AppDetailLibrary::setRootDirectory(const QString& path)
{
    // Before the controller exists, only the stored setting changes, and rootDirectory then
    // resolves the folder from that setting.
    if (m_controller)
        m_controller->setRootDirectory(path);
    else
        setValue(DetailLibraryController::libraryFolderKey, path);
}

QString AppDetailLibrary::rootDirectory() const
{
    return m_controller ? m_controller->store().rootDirectory() : DetailLibraryController::resolvedRootDirectory(*this);
}

QVariant AppDetailLibrary::value(const QString& key) const
{
    return AppSettings::instance().value(key);
}

void AppDetailLibrary::setValue(const QString& key, const QVariant& value)
{
    AppSettings::instance().setValue(key, value);
}

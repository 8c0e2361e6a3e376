#include "AppDetailLibrary.h"

#include "Foundation/AppSettings.h"

AppDetailLibrary& AppDetailLibrary::shared()
{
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
    const std::optional<SnipClipboard::Entry> latest = SnipClipboard::shared().latest();
    return latest && latest->capture;
}

void AppDetailLibrary::file(const SnipClipboard::Entry& entry)
{
    if (entry.capture)
        controller().file(*entry.capture);
}

void AppDetailLibrary::setRootDirectory(const QString& path)
{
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

#pragma once

#include "DetailLibrary/DetailLibraryController.h"
#include "DetailLibrary/DetailLibrarySettings.h"

#include "Editing/SnipClipboard.h"

#include <QString>
#include <QVariant>

#include <memory>

// The application's one detail library: the library controller over the program's settings,
// made on first use (its first rescan starts then), and the entry points of the shell: filing
// the latest snip and switching the library folder. Main thread only.
class AppDetailLibrary : public DetailLibrarySettings
{
public:
    static AppDetailLibrary& shared();

    // The controller every detail library view observes.
    DetailLibraryController& controller();

    // Whether the latest remembered snip can be filed: it must carry its payload, so that
    // "File as detail" shows disabled rather than doing nothing.
    bool canFile() const;
    // Files a remembered snip (a capture or an imported image) as a new detail in the Inbox;
    // an entry without a payload is not filed.
    void file(const SnipEntry& entry);
    // The folder chosen in the settings: stored, and the live library switches to it. Before
    // the library is first used only the setting is stored.
    void setRootDirectory(const QString& path);
    // The folder the library uses or will use.
    QString rootDirectory() const;

    // The settings the library reads and writes are the program's.
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    AppDetailLibrary() = default;

    std::unique_ptr<DetailLibraryController> m_controller;
};

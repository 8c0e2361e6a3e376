#pragma once

#include <QString>
#include <QVariant>

// The user settings the detail library reads and writes, handed in by the application so
// that the library keeps the program's one settings store. Keys are the stored names:
// "detailLibraryFolder", "detailLibraryCollapsedFolders", "rightPanelTab" and
// "showLibraryPanel". An absent key reads as an invalid QVariant.
class DetailLibrarySettings
{
public:
    virtual ~DetailLibrarySettings() = default;

    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
};

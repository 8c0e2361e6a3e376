#pragma once

#include "Foundation/AppSettings.h"

#include <QTemporaryDir>

// Points the program's settings at a store of the test's own, in a temporary folder, so
// that no test reads or writes the user's settings. Make one before any view.
class TestSettingsStore
{
public:
    TestSettingsStore() { AppSettings::instance().useStore(m_dir.filePath(QStringLiteral("settings.json"))); }

    QString path() const { return m_dir.filePath(QStringLiteral("settings.json")); }

private:
    QTemporaryDir m_dir;
};

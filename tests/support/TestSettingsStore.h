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

    // The drawing aids off (snapping to linework, the angle lock) and the lock's step at its
    // default: what the tool tests start each case from, so that a point lands where it is
    // put. A test that wants an aid turns it on.
    static void turnDrawingAidsOff()
    {
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
        AppSettings::instance().setValue(AppSettings::angleLockKey, false);
        AppSettings::instance().remove(AppSettings::angleLockStepDegreesKey);
    }

private:
    QTemporaryDir m_dir;
};

#pragma once

// The application a benchmark of the program's widgets runs in: off screen unless a platform
// is named, and with its settings in a store of its own, so that no run reads or changes the
// user's settings.

#include "Foundation/AppSettings.h"

#include <QApplication>
#include <QTemporaryDir>

class BenchApplication
{
public:
    BenchApplication(int& argc, char** argv) : m_offscreen(chooseOffscreen()), m_application(argc, argv)
    {
        AppSettings::instance().useStore(m_settingsDir.filePath(QStringLiteral("settings.json")));
    }

private:
    static bool chooseOffscreen()
    {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            return false;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    bool m_offscreen; // set before the application reads the platform
    QApplication m_application;
    QTemporaryDir m_settingsDir;
};

#pragma once

// A test program's own home: every test program makes one in its main(), before the
// application object, so that settings, recent drawings, caches, the Trash and the instance
// channel's socket land in a temporary folder of the run, never in the real home of the person
// running it, however the program is started (by CTest, by hand, from a debugger). The folder
// goes when the program ends.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

class TestHome
{
public:
    TestHome()
    {
        const QString pattern = QDir(QDir::tempPath()).filePath(QStringLiteral("ambrelith-test-XXXXXX"));
        auto dir = std::make_unique<QTemporaryDir>(pattern);
        if (!dir->isValid())
            qFatal("A test program needs a temporary home of its own: %s cannot be made (%s).", qPrintable(pattern),
                   qPrintable(dir->errorString()));
        for (const auto& [variable, folder] : kFolders) {
            const QString path = dir->filePath(QLatin1String(folder));
            if (!QDir().mkpath(path))
                qFatal("A test program's home folder %s cannot be made.", qPrintable(path));
            qputenv(variable, QFile::encodeName(path));
        }
        // Qt and the instance channel refuse a runtime folder that others may read.
        QFile::setPermissions(dir->filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        current() = std::move(dir);
    }

    ~TestHome() { current().reset(); }

    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // The folder that holds this run's HOME and XDG folders; empty outside a test program.
    static QString root() { return current() ? current()->path() : QString(); }

    // Whether path lies in this run's home: a test that deletes or rewrites there touches
    // nothing of the person running it.
    static bool holds(const QString& path)
    {
        const QString home = root();
        return !home.isEmpty() && QDir::cleanPath(path).startsWith(QDir::cleanPath(home) + QLatin1Char('/'));
    }

    // Removes the folder now, for a program that ends without returning from main().
    static void removeNow() { current().reset(); }

private:
    static constexpr std::pair<const char*, const char*> kFolders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };

    static std::unique_ptr<QTemporaryDir>& current()
    {
        static std::unique_ptr<QTemporaryDir> dir;
        return dir;
    }
};

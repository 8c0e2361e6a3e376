#pragma once

// Test helper: the application shell on folders of the test's own. Data (recent drawings),
// settings, configuration and home lie in a temporary folder, the delegate's hooks are
// installed, and clear() ends every drawing and window between tests without asking.

#include "Foundation/AppSettings.h"
#include "Settle.h"
#include "Shell/AmbrelithDocument.h"
#include "Shell/AppDelegate.h"
#include "Shell/DocumentController.h"
#include "Shell/DrawingWindow.h"
#include "Shell/RecentDrawingsPanel.h"
#include "Shell/TabContextMenu.h"
#include "TestPdfs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class ShellEnvironment
{
public:
    // Make one in initTestCase(), before anything reads the data folder or the settings.
    ShellEnvironment()
    {
        for (const char* folder : {"data", "config", "home", "files"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
        AppSettings::instance().useStore(m_dir.filePath(QStringLiteral("settings.json")));
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->applicationWillFinishLaunching();
        m_delegate->applicationDidFinishLaunching();
    }

    ~ShellEnvironment() { clear(); }

    AppDelegate& delegate() { return *m_delegate; }
    // A folder for the test's drawings.
    QString files() const { return m_dir.filePath(QStringLiteral("files")); }
    QString file(const QString& name) const { return QDir(files()).filePath(name); }

    // Writes a drawing of pages 600 × 400 points and returns its path.
    QString writeDrawing(const QString& name, int pages = 2) const
    {
        const QString path = file(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(makeTestPdf(QList<TestPage>(pages, TestPage{QSizeF(600, 400)})));
        return path;
    }

    // Opens a file as a drawing with its tab shown; null when it could not be opened.
    static AmbrelithDocument* open(const QString& path)
    {
        AmbrelithDocument* opened = nullptr;
        DocumentController::shared().openDocumentAt(
            path, true,
            [&opened](AmbrelithDocument* document, const std::optional<DocumentError>&) { opened = document; });
        settle();
        return opened;
    }

    // Writes a drawing of pages 600 × 400 points and opens it.
    AmbrelithDocument* openNew(const QString& name, int pages = 2) const { return open(writeDrawing(name, pages)); }

    // Copies a file into the test's folder under a name and returns the copy's path.
    QString copy(const QString& source, const QString& name) const
    {
        const QString path = file(name);
        QFile::remove(path);
        QFile::copy(source, path);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        return path;
    }

    // Ends every drawing and drawing window without asking and forgets the quitting.
    static void clear()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->deleteLater();
        }
        AppDelegate::setTerminating(true);
        DocumentController::shared().discardAll();
        AppDelegate::setTerminating(false);
        AppDelegate::setExiting(false);
        if (QWidget* drawings = RecentDrawingsWindow::shared().window())
            drawings->close();
        settle();
    }

    // Runs the deferred steps: next-turn updates and deferred deletions.
    static void settle() { ::settle(); }

    // Answers the next application-modal alert (run with exec()) once it is up.
    static void answerNextModal(std::function<void(QMessageBox*)> answer)
    {
        auto* timer = new QTimer();
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            timer->deleteLater();
            answer(box);
            if (box->isVisible())
                box->done(QMessageBox::Ok);
        });
        timer->start();
    }

    // The window-modal alert of the drawing's window with that object name, or null.
    static QMessageBox* alertOf(AmbrelithDocument* document, const QString& name)
    {
        DrawingWindow* window = DrawingWindow::windowOf(document);
        if (!window)
            return nullptr;
        for (QMessageBox* box : window->findChildren<QMessageBox*>(name)) {
            if (box->isVisible())
                return box;
        }
        return nullptr;
    }

    // A message box of that name shown now, in any window, or null.
    static QMessageBox* shownAlert(const QString& name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible() && box->objectName() == name)
                return box;
        }
        return nullptr;
    }

    // A file's bytes; empty when it cannot be read.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The button of an alert with that text, or null.
    static QAbstractButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppDelegate> m_delegate;
};

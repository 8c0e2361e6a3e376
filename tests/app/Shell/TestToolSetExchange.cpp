// "Export tool set…" and "Import tool set…" through the program's command path: the file a
// user picks, what it holds, what an import adds, and the alert a bad file brings.
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Library/LibraryController.h"
#include "Shell/AppDelegate.h"
#include "Shell/ToolSetExchange.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Closes the next alert, keeping its texts.
struct AlertAnswer
{
    QString text;
    QString informative;

    AlertAnswer()
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            informative = box->informativeText();
            box->done(QMessageBox::Ok);
            timer->deleteLater();
        });
        timer->start();
    }
};

// Answers the next file panel as a user does: reads it, types a name into its name field
// unless the one it holds will do, and confirms with Return.
struct PanelAnswer
{
    QString title;
    QString proposed;

    explicit PanelAnswer(const QString& typed = QString())
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, typed] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = panel ? panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return;
            timer->stop();
            timer->deleteLater();
            title = panel->windowTitle();
            proposed = name->text();
            if (!typed.isEmpty()) {
                name->selectAll();
                QTest::keyClicks(name, typed);
            }
            QTest::keyClick(name, Qt::Key_Return);
        });
        timer->start();
    }
};

} // namespace

class TestToolSetExchange : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_settings;
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { m_settings = std::make_unique<TestSettingsStore>(); }
    void cleanup() { ToolSetExchange::chooser() = nullptr; }

    void exportThenImport()
    {
        LibraryController& library = LibraryController::shared();
        ToolSet set;
        set.name = QStringLiteral("Doors");
        set.tools = {SavedTool::capturing(QStringLiteral("Door"), ToolPlacementMode::stamp,
                                          {CanvasPane::rectangle(0, 10, 10, 60, 80)}, 0)};
        library.replaceLibrary(ToolLibrary{1, {set}, set.id});

        QString proposed;
        const QString path = m_dir.filePath(QStringLiteral("exported.ambrelithtools"));
        ToolSetExchange::chooser() = [&](bool save, const QString& name) {
            proposed = name;
            return save ? path : QString();
        };
        QVERIFY(AppDelegate::staticMetaObject.indexOfMethod("exportToolSet()") >= 0);
        ToolSetExchange::exportToolSet(nullptr);
        QCOMPARE(proposed, QStringLiteral("Doors.ambrelithtools"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(written.value(QStringLiteral("schemaVersion")).toInt(), 1);
        QCOMPARE(written.value(QStringLiteral("set")).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Doors"));

        // Into a library without it: a new active set with fresh ids, placing as the original.
        library.replaceLibrary(ToolLibrary::makeDefault());
        ToolSetExchange::chooser() = [&](bool save, const QString&) { return save ? QString() : path; };
        ToolSetExchange::importToolSet(nullptr);
        QCOMPARE(library.userSets().size(), 2);
        const ToolSet imported = *library.activeSet();
        QCOMPARE(imported.name, QStringLiteral("Doors"));
        QVERIFY(imported.id != set.id && imported.tools.first().id != set.tools.first().id);
        const SavedTool::Placement original = set.tools.first().placed({100, 100}, 0, 1, 0);
        const SavedTool::Placement again = imported.tools.first().placed({100, 100}, 0, 1, 0);
        QCOMPARE(SavedTool::combinedBounds(again.markups), SavedTool::combinedBounds(original.markups));
    }

    // Through the panels themselves: each says what it is for, the export naming the set as
    // it is named (the proposed file name cannot hold its slash); the name proposed is
    // written in the home folder, and that file, typed into the import panel, is read.
    void thePanelsSayWhatTheyAreFor()
    {
        LibraryController& library = LibraryController::shared();
        ToolSet set;
        set.name = QStringLiteral("Doors / Windows");
        set.tools = {SavedTool::capturing(QStringLiteral("Door"), ToolPlacementMode::stamp,
                                          {CanvasPane::rectangle(0, 10, 10, 60, 80)}, 0)};
        library.replaceLibrary(ToolLibrary{1, {set}, set.id});
        const QString file = QStringLiteral("Doors - Windows.ambrelithtools");
        QFile::remove(QDir::home().filePath(file));

        PanelAnswer exported;
        ToolSetExchange::exportToolSet(nullptr);
        QCOMPARE(exported.title, QStringLiteral("Export the “Doors / Windows” tool set"));
        QCOMPARE(exported.proposed, file);
        QVERIFY(QFile::exists(QDir::home().filePath(file)));

        library.replaceLibrary(ToolLibrary::makeDefault());
        PanelAnswer imported(file);
        ToolSetExchange::importToolSet(nullptr);
        QCOMPARE(imported.title, QStringLiteral("Choose a tool set to import"));
        QVERIFY(library.activeSet());
        QCOMPARE(library.activeSet()->name, QStringLiteral("Doors / Windows"));
    }

    // The library file is no exchange file: the alert says so and the library is unchanged.
    void aBadFileIsReported()
    {
        LibraryController& library = LibraryController::shared();
        library.replaceLibrary(ToolLibrary::makeDefault());
        const ToolLibrary before = library.library();
        ToolSetExchange::chooser() = [&](bool, const QString&) { return library.store().fileURL(); };
        AlertAnswer answer;
        ToolSetExchange::importToolSet(nullptr);
        QCOMPARE(answer.text, QStringLiteral("The tool set could not be imported."));
        QVERIFY(answer.informative.endsWith(QStringLiteral(" Check the file and try again.")));
        QVERIFY(answer.informative.size() > QStringLiteral(" Check the file and try again.").size());
        QCOMPARE(library.library(), before);

        ToolSetExchange::chooser() = [&](bool, const QString&) {
            return m_dir.filePath(QStringLiteral("no/such/folder/x.ambrelithtools"));
        };
        AlertAnswer exported;
        ToolSetExchange::exportToolSet(nullptr);
        QCOMPARE(exported.text, QStringLiteral("The tool set could not be exported."));
    }
};

QTEST_MAIN(TestToolSetExchange)
#include "TestToolSetExchange.moc"

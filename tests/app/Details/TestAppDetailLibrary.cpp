// The application's detail library: the folder chosen in the settings switches the live
// library, and "File as detail" in a drawing's status bar files the latest snip into the
// Inbox and turns the right-hand panel to its details.
#include "ShellTestSupport.h"

#include "Details/AppDetailLibrary.h"
#include "Shell/AmbrelithDocument.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SettingsWindow.h"
#include "Shell/SplitController.h"
#include "Shell/StatusBarView.h"
#include "Editing/SnipClipboard.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

bool landed(DetailLibraryController& controller)
{
    // Only a rootChanged emitted after the spy connects is counted, so each call waits for the
    // next publication and not one that already happened; spy.wait runs the event loop for up to
    // ten seconds and returns false if no signal arrives.
    QSignalSpy spy(&controller, &DetailLibraryController::rootChanged);
    return spy.wait(10000);
}

// Resolves symbolic links and relative parts, so a temporary folder's path compares equal to the
// canonical form the store reports; for a path that does not exist Qt returns an empty string.
QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

class TestAppDetailLibrary : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;
    // Two separate folders, each deleted with the test object. The first test switches the library
    // from the first to the second, and the second test files into the second.
    QTemporaryDir m_first, m_second;

private slots:
    // One shell environment for the whole run: it is built before the first test and torn down
    // after the last.
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }

    void theChosenFolderSwitchesTheLiveLibrary();
    void fileAsDetailFilesTheLatestSnip();
};

void TestAppDetailLibrary::theChosenFolderSwitchesTheLiveLibrary()
{
    // Before the library is first used, the choice is only stored.
    AppDetailLibrary& library = AppDetailLibrary::shared();
    // The settings keep the path exactly as given, while the store below reports it in canonical
    // form, which is why the two comparisons differ.
    library.setRootDirectory(m_first.path());
    QCOMPARE(AppSettings::instance().value(DetailLibraryController::libraryFolderKey).toString(), m_first.path());
    DetailLibraryController& controller = library.controller();
    QCOMPARE(controller.store().rootDirectory(), canonical(m_first.path()));
    // The store switches at once, but the published tree arrives later through rootChanged; only
    // after it lands does the Inbox folder exist in the chosen folder.
    QVERIFY(landed(controller));
    QVERIFY(QFileInfo(QDir(m_first.path()).filePath(QStringLiteral("Inbox"))).isDir());

    // The settings window's folder choice, as the user makes it.
    SettingsView view;
    view.show();
    QPushButton* choose = nullptr;
    // The button is found by its visible text, written with a single ellipsis character; if
    // several buttons share the text, the last one found is used.
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Choose…"))
            choose = button;
    }
    QVERIFY(choose);
    QTest::mouseClick(choose, Qt::LeftButton);
    QFileDialog* panel = nullptr;
    // The click opens a file dialog as a top-level widget, so it is found among the visible
    // top-level widgets and not as a child of the view.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            panel = dialog;
    }
    QVERIFY(panel);
    // Emitting fileSelected acts as the user's pick without going through the dialog's own
    // widgets; the view reacts as it would to a real choice.
    emit panel->fileSelected(m_second.path());
    panel->close();
    // The switch is synchronous for both the store and the shared library, while the controller's
    // root only follows after the next rootChanged.
    QCOMPARE(controller.store().rootDirectory(), canonical(m_second.path()));
    QCOMPARE(library.rootDirectory(), canonical(m_second.path()));
    QVERIFY(landed(controller));
    QCOMPARE(controller.root()->url, canonical(m_second.path()));
    // Lets the settings view catch up before its folder label is read; the tooltip shows the path
    // as chosen, not the canonical one.
    ShellEnvironment::settle();
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("detailLibraryFolder"))->toolTip(), m_second.path());
}

void TestAppDetailLibrary::fileAsDetailFilesTheLatestSnip()
{
    AppDetailLibrary& library = AppDetailLibrary::shared();
    // The library is pointed at the second folder again, so this test does not depend on the order
    // in which the tests run.
    library.setRootDirectory(m_second.path());
    DetailLibraryController& controller = library.controller();
    AmbrelithDocument* plan = m_env->openNew(QStringLiteral("Plan.pdf"), 2);
    QVERIFY(plan);
    StatusBarView* bar = plan->window()->statusBar();

    // A remembered snip without a payload cannot be filed: shown, but disabled.
    SnipEntry bare;
    bare.label = QStringLiteral("Sheet 1 · 60 × 40 mm");
    // A snip with only a label and no PDF data: the button still appears, so the user can see it,
    // but filing stays off.
    SnipClipboard::shared().remember(bare);
    bar->refresh();
    QVERIFY(!bar->fileAsDetailButton()->isHidden());
    QVERIFY(!bar->fileAsDetailButton()->isEnabled());
    QVERIFY(!library.canFile());

    // A copy of the bare snip with an id, a one-page PDF payload and its source rectangle, page
    // and sheet label, which together make it fileable.
    SnipEntry captured = bare;
    captured.id = QUuid::createUuid();
    captured.data = makeTestPdf({TestPage{QSizeF(170, 113)}});
    captured.sourceRect = PageRect{100, 100, 170, 113};
    captured.sourcePageIndex = 0;
    captured.sourceSheetLabel = QStringLiteral("S-201");
    SnipClipboard::shared().remember(captured);
    bar->refresh();
    QVERIFY(library.canFile());
    QVERIFY(bar->fileAsDetailButton()->isEnabled());
    // Filing is synchronous: the new file is already in the Inbox and in rename mode before any
    // rescan is published.
    QTest::mouseClick(bar->fileAsDetailButton(), Qt::LeftButton);

    const QString inbox = QDir(canonical(m_second.path())).filePath(QStringLiteral("Inbox"));
    QVERIFY(controller.renamingEntryID());
    QCOMPARE(QFileInfo(*controller.renamingEntryID()).path(), inbox);
    QCOMPARE(QDir(inbox).entryList(QDir::Files).size(), 1);
    // Filing also turns the right-hand panel to its details tab by writing this key.
    QCOMPARE(AppSettings::instance().value(DetailLibraryController::rightPanelTabKey).toString(),
             QStringLiteral("details"));
    QVERIFY(landed(controller));
    QCOMPARE(controller.root()->allDetails().size(), 1);
    // The name comes from the sheet label: "S-201" gives "Detail — S-201", with an em dash.
    QCOMPARE(controller.root()->allDetails().first().record.name, QString::fromUtf8("Detail — S-201"));
    // Clears the shared clipboard so that no later test starts with a fileable snip.
    SnipClipboard::shared().clear();
}

QTEST_MAIN(TestAppDetailLibrary)
#include "TestAppDetailLibrary.moc"

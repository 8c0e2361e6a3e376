// The drawing document: reading, new drawings, saving through a scratch file, the close
// alert and its Save panel, committing text before closing, undo in a second pane.
#include "ShellTestSupport.h"
#include "TestData.h"
#include "TestMarkups.h"
#include "TestPdfs.h"

#include "Canvas/CanvasController.h"
#include "Editing/SnipClipboard.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/LastSession.h"
#include "Shell/MainMenu.h"
#include "Shell/RecentFiles.h"
#include "Shell/SplitController.h"
#include "Snips/SnipTool.h"
#include "Tools/TextEditingSession.h"

#include "Measurement/SheetSize.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QUndoStack>
#include <QUuid>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Lists the hidden regular files in the folder that match the save scratch-file pattern. Tests
// expect this list to be empty after each save, whether the save succeeded or failed.
QStringList scratchFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".ambrelith-save-*")}, QDir::Files | QDir::Hidden);
}

// While it lives, no file of this process grows beyond the limit: a write past it fails
// (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    // Saves the old limit and the old SIGXFSZ handler, then ignores the signal before lowering the
    // soft limit. It changes only rlim_cur, so the hard limit stays as it was.
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_was);
        // The signal is ignored first, so that no write happens under the new limit while SIGXFSZ
        // could still end the process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_was;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Lifts the limit before putting the old handler back, so the signal stays ignored for as long
    // as the lower limit holds.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_was);
        std::signal(SIGXFSZ, m_handler);
    }
    // Not copyable: a copy would restore the saved limit and handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // The limit in force before the constructor ran, restored as it is.
    rlimit m_was{};
    // The SIGXFSZ handler returned by std::signal, restored by the destructor.
    void (*m_handler)(int) = nullptr;
};

AmbrelithDocument* openDrawing(const QString& path)
{
    return ShellEnvironment::open(path);
}

// Returns the blank template with this name. If no name matches, it falls back to the first
// template, so callers always get a reference.
const SheetSize& templateNamed(const QString& name)
{
    for (const SheetSize& size : SheetSize::blankTemplates()) {
        if (size.name == name)
            return size;
    }
    return SheetSize::blankTemplates().first();
}

} // namespace

class TestAmbrelithDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

private slots:
    // The shell environment is built once for the whole run and torn down at its end.
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }
    // Runs after every test function and after each data row.
    void cleanup() { ShellEnvironment::clear(); }

    void unreadableFilesFailWithTheirName_data()
    {
        QTest::addColumn<QString>("source");
        // An empty source means that a text file is written under the PDF name.
        QTest::newRow("not a PDF") << QString();
        // "empty" means a file of zero bytes.
        QTest::newRow("empty") << QStringLiteral("empty");
        // "missing" means that no file is written at all.
        QTest::newRow("missing") << QStringLiteral("missing");
        // Any other source is a test data path that is copied in; this one is an encrypted PDF
        // that needs a password.
        QTest::newRow("needs a password") << testdata::path("encrypted/aes128_user-pw_password.pdf");
    }

    void unreadableFilesFailWithTheirName()
    {
        QFETCH(QString, source);
        const QString path = m_env->file(QStringLiteral("Plan.pdf"));
        // Removes whatever the previous row left, so each row starts without a Plan.pdf.
        QFile::remove(path);
        if (source.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("This is a letter, not a drawing.\n");
        } else if (source == QLatin1String("empty")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (source != QLatin1String("missing")) {
            m_env->copy(source, QStringLiteral("Plan.pdf"));
        }
        AmbrelithDocument document;
        try {
            document.read(path);
            // Reached only if read returned, which makes the test fail.
            QFAIL("the file was read");
        } catch (const DocumentError& error) {
            // All four rows fail with the same code and the same message, which names only the
            // file.
            QCOMPARE(error.code(), DocumentError::Code::readCorrupt);
            QCOMPARE(error.description(), QStringLiteral("Plan.pdf could not be read as a PDF."));
        }
        // A failed read leaves the document without a PDF and without a path.
        QVERIFY(document.pdfDocument().isNull());
        QVERIFY(document.filePath().isEmpty());
    }

    void newDrawingsAreBlankEditedAndUntitled_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QString>("name");
        // A1 landscape is 2384 × 1684 points. Portrait swaps the width and height and adds "
        // portrait" to the name.
        QTest::newRow("A1") << "A1" << false << QSizeF(2384, 1684) << "Untitled A1";
        QTest::newRow("A1 portrait") << "A1" << true << QSizeF(1684, 2384) << "Untitled A1 portrait";
        QTest::newRow("A3 portrait") << "A3" << true << QSizeF(842, 1191) << "Untitled A3 portrait";
        // B5 landscape is 709 × 499 points.
        QTest::newRow("B5") << "B5" << false << QSizeF(709, 499) << "Untitled B5";
    }

    void newDrawingsAreBlankEditedAndUntitled()
    {
        QFETCH(QString, size);
        QFETCH(bool, portrait);
        QFETCH(QSizeF, points);
        QFETCH(QString, name);
        AmbrelithDocument* document = AppDelegate::newDrawing(templateNamed(size), portrait);
        QVERIFY(document);
        ShellEnvironment::settle();
        QCOMPARE(document->pdfDocument().pageCount(), 1);
        QCOMPARE(document->pdfDocument().page(0).mediaBox(), QRectF(QPointF(0, 0), points));
        QCOMPARE(document->displayName(), name);
        QVERIFY(document->filePath().isEmpty());
        // A new drawing has no file, so it starts edited.
        QVERIFY(document->isDocumentEdited());
        QVERIFY(document->split());
        DrawingWindow* window = DrawingWindow::windowOf(document);
        QVERIFY(window);
        // The title ends with Qt's "[*]" placeholder, which shows the modified mark while the
        // window is modified.
        QCOMPARE(window->windowTitle(), name + QStringLiteral("[*]"));
        QVERIFY(window->isWindowModified());
        QCOMPARE(window->tabs()->tabText(window->indexOf(document)), name);
    }

    // Page setup on an A1 drawing starts from A1 landscape, quietly.
    void pageSetupStartsFromTheDrawingsSheet()
    {
        AmbrelithDocument* document = AppDelegate::newDrawing(templateNamed(QStringLiteral("A1")), false);
        QVERIFY(document);
        ShellEnvironment::settle();
        // Any warning that matches this pattern fails the test. This is what "quietly" means in
        // the comment above.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPageSetupDialog|QPrint|[Pp]aper|[Pp]age size")));
        // The printer does not exist until the page layout runs for the first time.
        QVERIFY(!document->printer());
        document->runPageLayout();
        QVERIFY(document->printer());
        const QPageLayout layout = document->printer()->pageLayout();
        QCOMPARE(layout.pageSize().id(), QPageSize::A1);
        QCOMPARE(layout.orientation(), QPageLayout::Landscape);
        // The page setup dialog stays open as a child of the drawing's window. The test dismisses
        // it itself.
        auto* dialog = DrawingWindow::windowOf(document)->findChild<QPageSetupDialog*>();
        QVERIFY(dialog);
        dialog->reject();
        ShellEnvironment::settle();
        // What the user chose stays for the next time.
        document->printer()->setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Portrait, QMarginsF()));
        document->runPageLayout();
        QCOMPARE(document->printer()->pageLayout().pageSize().id(), QPageSize::A3);
        // Dismisses the second dialog if there is one, so it does not outlive the test.
        if (auto* again = DrawingWindow::windowOf(document)->findChild<QPageSetupDialog*>())
            again->reject();
        ShellEnvironment::settle();
    }

    void aSheetWithoutAreaIsNotMade()
    {
        // A sheet of width 0 has no area. No document is made, and none is registered with the
        // controller.
        QVERIFY(!AppDelegate::newDrawing(SheetSize{QStringLiteral("Z"), 0, 100}, false));
        QVERIFY(DocumentController::shared().documents().isEmpty());
    }

    void savingWritesThroughAScratchFileAndMarksSaved()
    {
        const QString path = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        // The owner can read and write, and the group can read. A save through a scratch file must
        // carry this mode over to the replaced file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        AmbrelithDocument* document = openDrawing(path);
        QVERIFY(document);
        QVERIFY(!document->isDocumentEdited());
        document->collection()->add(textMarkup(1, {100, 100, 120, 40}, QStringLiteral("Check the lintel")),
                                    QStringLiteral("Add text"));
        ShellEnvironment::settle();
        QVERIFY(document->isDocumentEdited());
        // Clears the recent files and the last session, so that only this save can fill them.
        RecentFilesStore::shared().clearRecent();
        AppSettings::instance().remove(LastSession::key);
        const QFile::Permissions permissions = QFile::permissions(path);

        // The outer optional records whether the completion ran; the inner one holds the error, if
        // there was one. The checks straight after save, with no settle between, show that the
        // completion ran before save returned.
        std::optional<std::optional<DocumentError>> result;
        document->save(path, AmbrelithDocument::SaveOperation::save,
                       [&result](const std::optional<DocumentError>& error) { result = error; });
        QVERIFY(result.has_value());
        QVERIFY(!result->has_value());
        QVERIFY(!document->isDocumentEdited());
        // The scratch file that the save wrote through is gone.
        QVERIFY(scratchFiles(m_env->files()).isEmpty());
        QCOMPARE(QFile::permissions(path), permissions);
        QCOMPARE(RecentFilesStore::shared().recent().value(0).path, QFileInfo(path).absoluteFilePath());
        // The last session now holds exactly this drawing's absolute path.
        QCOMPARE(LastSession::storedPaths(), QStringList{QFileInfo(path).absoluteFilePath()});

        // The file holds the markup.
        MarkupCollection reopened(PdfDocument::open(path));
        QCOMPARE(reopened.markups(1).size(), 1);
        QCOMPARE(reopened.markups(1).first().text, std::optional<QString>(QStringLiteral("Check the lintel")));
    }

    void aFileChangedByAnotherProgramIsReplacedOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("response");
        QTest::newRow("cancel") << QStringLiteral("Cancel");
        QTest::newRow("replace") << QStringLiteral("Replace");
    }

    void aFileChangedByAnotherProgramIsReplacedOnlyWhenAsked()
    {
        QFETCH(QString, response);
        const QString path = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        AmbrelithDocument* document = openDrawing(path);
        QVERIFY(document);
        document->collection()->add(textMarkup(1, {100, 100, 120, 40}, QStringLiteral("Check the lintel")),
                                    QStringLiteral("Add text"));
        ShellEnvironment::settle();

        // Another program writes its own version of the drawing meanwhile.
        const QByteArray theirs = makeTestPdf({TestPage{QSizeF(300, 300)}});
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(theirs);
        }

        // Because the file changed on disk, the save puts up a window-modal alert instead of
        // writing.
        document->saveDocument();
        QMessageBox* alert = ShellEnvironment::alertOf(document, QStringLiteral("changedOnDiskAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QCOMPARE(alert->text(),
                 QStringLiteral("“Plan.pdf” was changed by another program since it was opened or last saved."));
        // Nothing is written while the alert is up: the file still holds the other program's
        // bytes.
        QCOMPARE(ShellEnvironment::contents(path), theirs);
        QVERIFY(document->isDocumentEdited());

        // Cancel keeps the other program's file and the edited drawing. Replace writes the drawing
        // over it.
        ShellEnvironment::button(alert, response)->click();
        ShellEnvironment::settle();
        if (response == QLatin1String("Cancel")) {
            QCOMPARE(ShellEnvironment::contents(path), theirs);
            QVERIFY(document->isDocumentEdited());
        } else {
            QVERIFY(!document->isDocumentEdited());
            MarkupCollection reopened(PdfDocument::open(path));
            QCOMPARE(reopened.markups(1).size(), 1);
        }
        // In both rows, no scratch file is left behind.
        QVERIFY(scratchFiles(m_env->files()).isEmpty());
    }

    // What a save killed midway left beside the drawing (a scratch file no running program
    // holds any more) goes when the drawing is opened, and when it is saved with Ctrl+S.
    void aKilledSavesScratchFileGoesWhenTheDrawingIsOpenedOrSaved_data()
    {
        QTest::addColumn<bool>("saved");
        // The scratch files are left before the drawing is opened, so opening alone must remove
        // them.
        QTest::newRow("opened") << false;
        // The scratch files are left after opening, so only the save through Ctrl+S can remove
        // them.
        QTest::newRow("saved with Ctrl+S") << true;
    }

    void aKilledSavesScratchFileGoesWhenTheDrawingIsOpenedOrSaved()
    {
        QFETCH(bool, saved);
        const QString path = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        // Named as the save's own scratch files are: the fixed prefix, an upper-case UUID without
        // braces, and .pdf.
        const QString left = m_env->file(
            QStringLiteral(".ambrelith-save-%1.pdf").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
        // Matches the scratch-file pattern but holds no UUID, so it must be kept.
        const QString notOurs = m_env->file(QStringLiteral(".ambrelith-save-notauuid.pdf"));
        const auto leaveBehind = [&] {
            for (const QString& file : {left, notOurs}) {
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                // At most the first 4000 bytes of a PDF, as a save cut off partway would leave.
                out.write(makeTestPdf({TestPage{QSizeF(600, 400)}}).left(4000));
            }
        };
        if (!saved)
            leaveBehind();
        AmbrelithDocument* document = openDrawing(path);
        QVERIFY(document);
        if (saved) {
            leaveBehind();
            QVERIFY(QFile::exists(left));
            // An edit gives Ctrl+S something to save.
            document->collection()->add(rectangleMarkup(0, 40, 40), QStringLiteral("Add"));
            ShellEnvironment::settle();
            DrawingWindow* window = DrawingWindow::windowOf(document);
            window->activateWindow();
            // The shortcut reaches the window only once it is active.
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
            ShellEnvironment::settle();
            QVERIFY(!document->isDocumentEdited());
        }
        // The UUID-named file has gone in both rows.
        QVERIFY(!QFile::exists(left));
        // The file without a UUID is left; the test removes it itself.
        QVERIFY(QFile::exists(notOurs));
        QFile::remove(notOurs);
    }

    // The close question's Save (closing the tab, or quitting) over a file another program
    // changed or removed meanwhile asks as Save does: Cancel keeps the drawing open with its
    // changes and the other program's file as it is; Replace writes the drawing and lets it
    // close.
    void theCloseQuestionsSaveAsksBeforeReplacingAFileChangedElsewhere_data()
    {
        // Three columns of two choices each give eight rows.
        QTest::addColumn<bool>("quitting");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("response");
        for (const bool quitting : {false, true}) {
            for (const bool removed : {false, true}) {
                for (const char* response : {"Cancel", "Replace"}) {
                    QTest::addRow("%s, file %s, %s", quitting ? "quitting" : "closing the tab",
                                  removed ? "removed" : "changed", response)
                        << quitting << removed << QString::fromLatin1(response);
                }
            }
        }
    }

    void theCloseQuestionsSaveAsksBeforeReplacingAFileChangedElsewhere()
    {
        QFETCH(bool, quitting);
        QFETCH(bool, removed);
        QFETCH(QString, response);
        const QString path = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        // Held in a QPointer because the document may be deleted when it closes. The checks below
        // allow for either a null pointer or a closed document.
        QPointer<AmbrelithDocument> document = openDrawing(path);
        QVERIFY(document);
        const Markup added = textMarkup(1, {100, 100, 120, 40}, QStringLiteral("Check the lintel"));
        document->collection()->add(added, QStringLiteral("Add text"));
        // Quitting asks about this second edited drawing after the first: cancelling there
        // keeps the program running.
        AmbrelithDocument* other = openDrawing(m_env->writeDrawing(QStringLiteral("Other.pdf")));
        QVERIFY(other);
        // Marks the second drawing edited without any markup, so quitting has another drawing to
        // ask about.
        other->updateChangeCount();
        ShellEnvironment::settle();

        // Another program writes its own version of the drawing meanwhile, or removes it.
        const QByteArray theirs = makeTestPdf({TestPage{QSizeF(300, 300)}});
        // The removed rows delete the file; the other rows overwrite it with a different drawing.
        if (removed) {
            QVERIFY(QFile::remove(path));
        } else {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(theirs);
        }

        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Ctrl+Q quits; the tab's close button closes just this drawing.
        if (quitting) {
            QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        } else {
            QTabBar* bar = window->tabs()->tabBar();
            auto* close = qobject_cast<QAbstractButton*>(bar->tabButton(window->indexOf(document), QTabBar::RightSide));
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
        }
        ShellEnvironment::settle();
        QMessageBox* question = ShellEnvironment::alertOf(document, QStringLiteral("closeAlert"));
        QVERIFY(question);
        // Answers the close question with Save.
        QTest::mouseClick(ShellEnvironment::button(question, QStringLiteral("Save")), Qt::LeftButton);
        ShellEnvironment::settle();

        // Neither a changed file nor a removed one gives a save error. Both bring the
        // changed-on-disk alert, with the same text.
        QVERIFY(!ShellEnvironment::alertOf(document, QStringLiteral("saveErrorAlert")));
        QMessageBox* alert = ShellEnvironment::alertOf(document, QStringLiteral("changedOnDiskAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->text(),
                 QStringLiteral("“Plan.pdf” was changed by another program since it was opened or last saved."));
        QStringList titles;
        for (QAbstractButton* button : alert->buttons())
            titles.append(button->text());
        titles.sort();
        // Sorted before the comparison, so the order of the buttons does not matter.
        QCOMPARE(titles, (QStringList{"Cancel", "Replace"}));
        // While the alert is up, the drawing is still open.
        QVERIFY(document && !document->isClosed());

        QTest::mouseClick(ShellEnvironment::button(alert, response), Qt::LeftButton);
        ShellEnvironment::settle();
        QVERIFY(!ShellEnvironment::alertOf(document, QStringLiteral("saveErrorAlert")));
        if (response == QLatin1String("Cancel")) {
            // A removed file stays removed, and a changed file keeps the other program's bytes.
            QCOMPARE(QFile::exists(path), !removed);
            if (!removed)
                QCOMPARE(ShellEnvironment::contents(path), theirs);
            QVERIFY(document && !document->isClosed());
            QVERIFY(DocumentController::shared().documents().contains(document.data()));
            QCOMPARE(DrawingWindow::windowOf(document), window);
            QVERIFY(document->isDocumentEdited());
            // The one added markup is still in the collection, unsaved.
            QCOMPARE(document->collection()->all().size(), 1);
        } else {
            // After Replace, the drawing has closed and its markup is in the file.
            QVERIFY(!document || document->isClosed());
            MarkupCollection written(PdfDocument::open(path));
            QCOMPARE(written.markups(1).size(), 1);
            QCOMPARE(written.markups(1).first().text, added.text);
            if (quitting) {
                // The question moves on to the other drawing; cancelling it stops quitting.
                QMessageBox* next = ShellEnvironment::alertOf(other, QStringLiteral("closeAlert"));
                QVERIFY(next);
                QTest::mouseClick(ShellEnvironment::button(next, QStringLiteral("Cancel")), Qt::LeftButton);
                ShellEnvironment::settle();
            }
        }
        // In every row the program is still running and the other drawing is still open.
        QVERIFY(!AppDelegate::isTerminating());
        QVERIFY(DocumentController::shared().documents().contains(other));
        QVERIFY(scratchFiles(m_env->files()).isEmpty());
    }

    // A drawing whose file may not be written (mode 0444, in a folder that would let a new
    // file take its place) is not replaced by Save, by the close question's Save, nor by
    // Replace after another program changed it: the user is told it is read-only. Cancel
    // writes nothing (the file keeps its bytes and its mode, the drawing stays open and
    // edited); Save As… saves the drawing as a new file and leaves the read-only one as it
    // was.
    void aReadOnlyFileIsNotReplacedWithoutAWord_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("response");
        // Three entries and two responses give six rows.
        for (const char* entry : {"Ctrl+S", "the close question's Save", "Replace"}) {
            for (const char* response : {"Cancel", "Save As…"})
                QTest::addRow("%s, %s", entry, response) << QString::fromLatin1(entry) << QString::fromUtf8(response);
        }
    }

    void aReadOnlyFileIsNotReplacedWithoutAWord()
    {
        QFETCH(QString, entry);
        QFETCH(QString, response);
        const QString path = m_env->file(QStringLiteral("Locked.pdf"));
        const QString copy = m_env->file(QStringLiteral("Locked copy.pdf"));
        // Gives the owner write permission before removing, so that a mode-0444 file left by a
        // failed row can still be removed. It runs before the test and, through the scope guard,
        // after it.
        const auto removeBoth = [&] {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(path);
            QFile::remove(copy);
        };
        removeBoth();
        const auto cleanUp = qScopeGuard(removeBoth);
        // writeDrawing writes to the same path as file(), which the comparison confirms.
        QCOMPARE(m_env->writeDrawing(QStringLiteral("Locked.pdf")), path);
        QPointer<AmbrelithDocument> document = openDrawing(path);
        QVERIFY(document);
        const Markup added = textMarkup(1, {100, 100, 120, 40}, QStringLiteral("Check the lintel"));
        document->collection()->add(added, QStringLiteral("Add text"));
        ShellEnvironment::settle();
        // Mode 0444: everyone may read and no one may write.
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        // The mode as stored: Qt's permissions of the user say what root may do, which is all.
        const auto mode = [&path] {
            struct stat info;
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        // In the Replace row the file is overwritten while it can still be written, so that the
        // save sees a change on disk. It is made read-only only once the alert is up.
        if (entry == QLatin1String("Replace")) {
            // Another program writes its own version meanwhile.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(makeTestPdf({TestPage{QSizeF(300, 300)}}));
        } else {
            // The other two rows make the file read-only before saving.
            QVERIFY(QFile::setPermissions(path, readOnly));
        }
        // The bytes that every row must find unchanged at the end.
        const QByteArray before = ShellEnvironment::contents(path);

        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (entry == QLatin1String("the close question's Save")) {
            QTabBar* bar = window->tabs()->tabBar();
            auto* close = qobject_cast<QAbstractButton*>(bar->tabButton(window->indexOf(document), QTabBar::RightSide));
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
            ShellEnvironment::settle();
            QMessageBox* question = ShellEnvironment::alertOf(document, QStringLiteral("closeAlert"));
            QVERIFY(question);
            QTest::mouseClick(ShellEnvironment::button(question, QStringLiteral("Save")), Qt::LeftButton);
        } else {
            // Ctrl+S is sent both for the Ctrl+S row and for the Replace row.
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        }
        ShellEnvironment::settle();
        if (entry == QLatin1String("Replace")) {
            QMessageBox* changed = ShellEnvironment::alertOf(document, QStringLiteral("changedOnDiskAlert"));
            QVERIFY(changed);
            // ... and leaves it read-only while the question is up.
            QVERIFY(QFile::setPermissions(path, readOnly));
            QTest::mouseClick(ShellEnvironment::button(changed, QStringLiteral("Replace")), Qt::LeftButton);
            ShellEnvironment::settle();
        }

        // Every entry ends at the same read-only alert.
        QMessageBox* alert = ShellEnvironment::alertOf(document, QStringLiteral("readOnlyAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QCOMPARE(alert->text(), QStringLiteral("“Locked.pdf” is read-only."));
        QStringList titles;
        for (QAbstractButton* button : alert->buttons())
            titles.append(button->text());
        titles.sort();
        QCOMPARE(titles, (QStringList{"Cancel", "Save As…"}));
        // Save As… is the default button and Cancel the escape button.
        QCOMPARE(static_cast<QAbstractButton*>(alert->defaultButton()),
                 ShellEnvironment::button(alert, QStringLiteral("Save As…")));
        QCOMPARE(alert->escapeButton(), ShellEnvironment::button(alert, QStringLiteral("Cancel")));
        // Edits remain unsaved until the user picks a response.
        QVERIFY(document->isDocumentEdited());

        QTest::mouseClick(ShellEnvironment::button(alert, response), Qt::LeftButton);
        ShellEnvironment::settle();
        if (response == QLatin1String("Save As…")) {
            QFileDialog* panel = nullptr;
            // Several dialogs may be children of the window, so the visible dialog named savePanel
            // is used.
            for (QFileDialog* candidate : window->findChildren<QFileDialog*>(QStringLiteral("savePanel"))) {
                if (candidate->isVisible())
                    panel = candidate;
            }
            QVERIFY(panel);
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // Types the full path into the name field, as the user would.
            name->setText(copy);
            static_cast<QDialog*>(panel)->accept();
            ShellEnvironment::settle();
            MarkupCollection written(PdfDocument::open(copy));
            QCOMPARE(written.markups(1).size(), 1);
            QCOMPARE(written.markups(1).first().text, added.text);
            // After the close question's Save, the drawing closes once it is saved. The other
            // entries leave it open and point it at the copy.
            if (entry == QLatin1String("the close question's Save")) {
                QVERIFY(!document || document->isClosed());
            } else {
                QVERIFY(!document->isDocumentEdited());
                QCOMPARE(document->filePath(), QFileInfo(copy).absoluteFilePath());
            }
        } else {
            // Cancel writes no copy and leaves the drawing open, edited and on its original path.
            QVERIFY(!QFile::exists(copy));
            QVERIFY(document && !document->isClosed());
            QVERIFY(document->isDocumentEdited());
            QCOMPARE(document->filePath(), QFileInfo(path).absoluteFilePath());
        }
        QVERIFY(!document || !ShellEnvironment::alertOf(document, QStringLiteral("saveErrorAlert")));
        // In every row the read-only file keeps its bytes and its mode.
        QCOMPARE(ShellEnvironment::contents(path), before);
        QCOMPARE(mode(), 0444);
        QVERIFY(scratchFiles(m_env->files()).isEmpty());
    }

    void aRefusedEditIsShown()
    {
        const QString path = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        AmbrelithDocument* document = openDrawing(path);
        QVERIFY(document);
        // A markup whose record could never be read back is refused, and the user is told.
        Markup huge = textMarkup(1, {100, 100, 120, 40}, QStringLiteral("Detail"));
        huge.kind = MarkupKind::snip;
        huge.text.reset();
        // 50 × 1024 × 1024 = 52,428,800 bytes of snip data. The collection refuses the markup and
        // an alert says it is too large.
        huge.snipData = QByteArray(50 * 1024 * 1024, 'x');
        document->collection()->add(huge, QStringLiteral("Add text"));
        ShellEnvironment::settle();
        QMessageBox* alert = ShellEnvironment::alertOf(document, QStringLiteral("refusalAlert"));
        QVERIFY(alert);
        QVERIFY2(alert->informativeText().contains(QStringLiteral("too large")), qPrintable(alert->informativeText()));
        // The refused markup is not in the collection, and the drawing is not marked edited.
        QVERIFY(document->collection()->markups(1).isEmpty());
        QVERIFY(!document->isDocumentEdited());
    }

    void saveAsGivesANewDrawingItsFile()
    {
        AmbrelithDocument* document = AppDelegate::newDrawing(templateNamed(QStringLiteral("A1")), false);
        ShellEnvironment::settle();
        AppSettings::instance().remove(LastSession::key);
        const QString path = m_env->file(QStringLiteral("Untitled A1.pdf"));
        QFile::remove(path);
        bool done = false;
        // done becomes true only if the completion ran without an error.
        document->save(path, AmbrelithDocument::SaveOperation::saveAs,
                       [&done](const std::optional<DocumentError>& e) { done = !e; });
        QVERIFY(done);
        QCOMPARE(document->filePath(), QFileInfo(path).absoluteFilePath());
        // After Save As, the display name is the file's name, extension included.
        QCOMPARE(document->displayName(), QStringLiteral("Untitled A1.pdf"));
        QVERIFY(!document->isDocumentEdited());
        QCOMPARE(DrawingWindow::windowOf(document)->windowTitle(), QStringLiteral("Untitled A1.pdf[*]"));
        QCOMPARE(LastSession::storedPaths(), QStringList{document->filePath()});
        // The A1 landscape sheet size survives being written.
        QCOMPARE(PdfDocument::open(path).page(0).mediaBox().size(), QSizeF(2384, 1684));
    }

    void aFailedSaveLeavesTheFileAndTheEditedDrawing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("destination is a folder") << "folder";
        QTest::newRow("folder refuses writing") << "locked";
        // A file-size limit stops writes as a full disk does, for the super-user too.
        QTest::newRow("the disk fills up") << "full";
    }

    void aFailedSaveLeavesTheFileAndTheEditedDrawing()
    {
        QFETCH(QString, how);
        // Every row works in a folder named "locked". Only the locked row takes away its write
        // permission.
        const QString folder = m_env->file(QStringLiteral("locked"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("Plan.pdf"));
        QFile::remove(path);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(makeTestPdf({TestPage{QSizeF(600, 400)}}));
        out.close();
        const QByteArray before = ShellEnvironment::contents(path);

        AmbrelithDocument* document = openDrawing(path);
        QVERIFY(document);
        document->collection()->add(textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Note")),
                                    QStringLiteral("Add text"));
        ShellEnvironment::settle();
        RecentFilesStore::shared().clearRecent();

        QString destination = path;
        // Its destructor runs when the test function leaves, including through QSKIP. It clears
        // the immutable flag if it was set and gives the owner rwx back, so the folder can be
        // cleaned up.
        struct Unlock
        {
            QString folder;
            bool immutable = false;
            ~Unlock()
            {
                if (immutable)
                    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        } unlock{folder};
        if (how == QLatin1String("folder")) {
            // The destination is an existing directory, used as the target of a Save As.
            destination = QDir(folder).filePath(QStringLiteral("Sheets"));
            QDir().mkpath(destination);
            // Creates a file inside the destination directory.
            QFile marker(QDir(destination).filePath(QStringLiteral("keep.txt")));
            QVERIFY(marker.open(QIODevice::WriteOnly));
        } else if (how == QLatin1String("locked")) {
            // Read and search permission only, with no write permission.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
            if (probe.open(QIODevice::WriteOnly)) {
                // The super-user writes into read-only folders: make it immutable instead.
                probe.close();
                probe.remove();
                // chattr returns 0 only if it set the immutable flag.
                unlock.immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
                QFile again(QDir(folder).filePath(QStringLiteral("probe")));
                // If the flag could not be set, or the folder still takes a new file, this row
                // cannot run here and is skipped.
                if (!unlock.immutable || again.open(QIODevice::WriteOnly)) {
                    again.remove();
                    QSKIP("This folder cannot be made unwritable here.");
                }
            }
        }

        std::optional<DocumentError> failure;
        bool completed = false;
        std::optional<FileSizeLimit> limit;
        // Any write that takes a file past the original size plus 16 bytes fails. For a 2000-byte
        // drawing, for example, the limit is 2016.
        if (how == QLatin1String("full"))
            limit.emplace(before.size() + 16);
        document->save(destination,
                       how == QLatin1String("folder") ? AmbrelithDocument::SaveOperation::saveAs
                                                      : AmbrelithDocument::SaveOperation::save,
                       [&](const std::optional<DocumentError>& error) {
                           completed = true;
                           failure = error;
                       });
        // Lifts the limit straight after the save, so the reads and checks below run without it.
        limit.reset();
        QVERIFY(completed);
        QVERIFY(failure.has_value());
        // All three ways of failing report writeUnknown, with a message that starts "Could not"
        // and names the destination's file.
        QCOMPARE(failure->code(), DocumentError::Code::writeUnknown);
        QVERIFY2(failure->description().startsWith(QStringLiteral("Could not")) &&
                     failure->description().contains(QFileInfo(destination).fileName()),
                 qPrintable(failure->description()));
        QVERIFY(document->isDocumentEdited());
        QCOMPARE(document->filePath(), QFileInfo(path).absoluteFilePath());
        // A failed save adds nothing to the recent files.
        QVERIFY(RecentFilesStore::shared().recent().isEmpty());
        QCOMPARE(ShellEnvironment::contents(path), before);
        // No scratch file is left in the folder after the failure.
        QVERIFY(scratchFiles(folder).isEmpty());
        if (how == QLatin1String("folder"))
            QVERIFY(QFileInfo(destination).isDir());
    }

    // A damaged drawing that cannot be written as it is asks once whether to save it
    // repaired; Cancel leaves its file and the edited drawing, Save Repaired keeps every
    // markup, and later saves repair without asking again.
    void aDamagedDrawingSavesRepairedAfterAsking_data()
    {
        QTest::addColumn<QString>("response");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Save Repaired") << "Save Repaired";
        QTest::newRow("Save As…") << "Save As…";
    }

    void aDamagedDrawingSavesRepairedAfterAsking()
    {
        QFETCH(QString, response);
        // The first sheet's annotation list names the sheet itself: MuPDF cannot write it back
        // as it is.
        const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]";
        const QString path = m_env->file(QStringLiteral("Damaged.pdf"));
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The references assume the objects are numbered from 1 in list order. The first sheet's
        // /Annots lists both the note (7) and the sheet itself (3).
        damaged.write(assemblePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
                                   page + " /Annots [7 0 R 3 0 R] >>", page + " >>", page + " >>", page + " >>",
                                   "<< /Type /Annot /Subtype /Text /Rect [300 200 320 220] /Contents (Note) >>"}));
        damaged.close();
        const QByteArray before = ShellEnvironment::contents(path);

        AmbrelithDocument* document = openDrawing(path);
        QVERIFY(document);
        // One rectangle on each of the four sheets.
        for (int page = 0; page < 4; ++page)
            document->collection()->add(rectangleMarkup(page, 40, 60), QStringLiteral("Add"));
        ShellEnvironment::settle();
        // The first save asks, through a window-modal alert, before writing a repaired file.
        document->saveDocument();
        QMessageBox* alert = ShellEnvironment::alertOf(document, QStringLiteral("saveRepairedAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QVERIFY2(alert->text().contains(QStringLiteral("“Damaged.pdf”")), qPrintable(alert->text()));
        QVERIFY2(alert->informativeText().contains(QStringLiteral("Every sheet and markup is kept.")),
                 qPrintable(alert->informativeText()));
        QStringList titles;
        for (QAbstractButton* button : alert->buttons())
            titles.append(button->text());
        titles.sort();
        QCOMPARE(titles, (QStringList{"Cancel", "Save As…", "Save Repaired"}));
        ShellEnvironment::button(alert, response)->click();
        ShellEnvironment::settle();
        QString saved = path;
        // After Save As…, no repaired-save alert remains, and the original keeps its bytes.
        if (response == QStringLiteral("Save As…")) {
            // The damaged original stays; the repaired drawing goes where the user says.
            QFileDialog* panel = nullptr;
            for (QFileDialog* candidate : DrawingWindow::windowOf(document)->findChildren<QFileDialog*>()) {
                if (candidate->isVisible())
                    panel = candidate;
            }
            QVERIFY(panel);
            saved = m_env->file(QStringLiteral("Repaired.pdf"));
            QFile::remove(saved);
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(saved);
            static_cast<QDialog*>(panel)->accept();
            ShellEnvironment::settle();
            QVERIFY(!ShellEnvironment::alertOf(document, QStringLiteral("saveRepairedAlert")));
            QCOMPARE(ShellEnvironment::contents(path), before);
            QCOMPARE(document->filePath(), QFileInfo(saved).absoluteFilePath());
        }
        QVERIFY(!ShellEnvironment::alertOf(document, QStringLiteral("saveErrorAlert")));
        QVERIFY(scratchFiles(m_env->files()).isEmpty());
        // Cancel writes nothing and leaves the drawing edited, so the rest of the test does not
        // apply to this row.
        if (response == QLatin1String("Cancel")) {
            QVERIFY(document->isDocumentEdited());
            QCOMPARE(ShellEnvironment::contents(path), before);
            return;
        }
        QVERIFY(!document->isDocumentEdited());
        // The repaired file holds all four markups.
        QCOMPARE(MarkupCollection(PdfDocument::open(saved)).all().size(), 4);

        // A fifth markup and a second save: this time the save writes without asking again, and
        // the file then holds five.
        document->collection()->add(rectangleMarkup(3, 140, 60), QStringLiteral("Add"));
        ShellEnvironment::settle();
        document->saveDocument();
        ShellEnvironment::settle();
        QVERIFY(!ShellEnvironment::alertOf(document, QStringLiteral("saveRepairedAlert")));
        QVERIFY(!document->isDocumentEdited());
        QCOMPARE(MarkupCollection(PdfDocument::open(saved)).all().size(), 5);
    }

    // A sheet whose page object is missing from the file shows as an empty sheet and takes
    // a markup like any other.
    void aMissingSheetTakesAMarkup()
    {
        const QString path = m_env->file(QStringLiteral("Missing sheet.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The page list names two sheets, but the second one (9 0 R) is not among the file's
        // objects.
        file.write(assemblePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}));
        file.close();
        AmbrelithDocument* document = openDrawing(path);
        QVERIFY(document);
        // The missing sheet still counts: the drawing has two sheets.
        QCOMPARE(document->pdfDocument().pageCount(), 2);
        document->collection()->add(rectangleMarkup(1, 40, 60), QStringLiteral("Add"));
        ShellEnvironment::settle();
        QVERIFY(!ShellEnvironment::alertOf(document, QStringLiteral("refusalAlert")));
        QCOMPARE(document->collection()->all().size(), 1);
        // The markup sits on the missing sheet at index 1, and no refusal was shown.
        QCOMPARE(document->collection()->all().first().pageIndex, 1);
        QVERIFY(document->isDocumentEdited());
    }

    void aLinkStaysALink()
    {
        const QString target = m_env->writeDrawing(QStringLiteral("Target.pdf"));
        const QString link = m_env->file(QStringLiteral("Link.pdf"));
        QFile::remove(link);
        // The drawing is opened through a symbolic link to Target.pdf.
        QVERIFY(QFile::link(target, link));
        AmbrelithDocument* document = openDrawing(link);
        QVERIFY(document);
        document->collection()->add(textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Through the link")),
                                    QStringLiteral("Add text"));
        ShellEnvironment::settle();
        document->saveDocument();
        QVERIFY(!document->isDocumentEdited());
        // After the save the link is still a link, and the markup was written into the file it
        // points to.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(MarkupCollection(PdfDocument::open(target)).markups(0).size(), 1);
        QVERIFY(scratchFiles(m_env->files()).isEmpty());
    }

    void writingWithoutADrawingFails()
    {
        AmbrelithDocument document;
        try {
            // A document with no PDF cannot be written: write throws writeUnknown.
            document.write(m_env->file(QStringLiteral("Nothing.pdf")));
            QFAIL("written");
        } catch (const DocumentError& error) {
            QCOMPARE(error.code(), DocumentError::Code::writeUnknown);
        }
        // A write that fails this way leaves no file at the path.
        QVERIFY(!QFile::exists(m_env->file(QStringLiteral("Nothing.pdf"))));
    }

    void closingAnUneditedDrawingAsksNothing()
    {
        AmbrelithDocument* document = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        std::optional<bool> answer;
        // An unedited drawing answers true at once, without any alert.
        document->canClose([&answer](bool close) { answer = close; });
        QCOMPARE(answer, std::optional<bool>(true));
        QVERIFY(!ShellEnvironment::alertOf(document, QStringLiteral("closeAlert")));
    }

    void theCloseAlertAsksAboutTheChanges_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<bool>("closes");
        // Escape acts as Cancel, and Ctrl+D as Don't Save.
        QTest::newRow("Cancel") << "Cancel" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("Don't Save") << "Don't Save" << true;
        QTest::newRow("Ctrl+D") << "Ctrl+D" << true;
    }

    void theCloseAlertAsksAboutTheChanges()
    {
        QFETCH(QString, response);
        QFETCH(bool, closes);
        AmbrelithDocument* document = AppDelegate::newDrawing(templateNamed(QStringLiteral("A1")), false);
        ShellEnvironment::settle();
        std::optional<bool> answer;
        document->canClose([&answer](bool close) { answer = close; });
        // A new drawing is edited, so there is no answer until the alert is answered.
        QVERIFY(!answer);
        QMessageBox* alert = ShellEnvironment::alertOf(document, QStringLiteral("closeAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QCOMPARE(alert->text(), QStringLiteral("Do you want to save the changes made to “Untitled A1”?"));
        QCOMPARE(alert->informativeText(), QStringLiteral("Your changes will be lost if you don't save them."));
        QStringList titles;
        for (QAbstractButton* button : alert->buttons())
            titles.append(button->text());
        titles.sort();
        QCOMPARE(titles, (QStringList{"Cancel", "Don't Save", "Save", "Save As…"}));
        QCOMPARE(static_cast<QAbstractButton*>(alert->defaultButton()),
                 ShellEnvironment::button(alert, QStringLiteral("Save")));
        QCOMPARE(alert->escapeButton(), ShellEnvironment::button(alert, QStringLiteral("Cancel")));
        // Don't Save has the destructive role.
        QCOMPARE(alert->buttonRole(ShellEnvironment::button(alert, QStringLiteral("Don't Save"))),
                 QMessageBox::DestructiveRole);

        // The alert has the keyboard, as it has on screen.
        QApplication::setActiveWindow(alert);
        if (response == QLatin1String("Escape"))
            QTest::keyClick(alert, Qt::Key_Escape);
        else if (response == QLatin1String("Ctrl+D"))
            QTest::keyClick(alert, Qt::Key_D, Qt::ControlModifier);
        else
            ShellEnvironment::button(alert, response)->click();
        // A button's shortcut clicks it with a short animation.
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer, std::optional<bool>(closes));
        // None of the responses saves, so the drawing is still edited in every row.
        QVERIFY(document->isDocumentEdited());
    }

    void saveInTheCloseAlertOffersTheDisplayName()
    {
        AmbrelithDocument* document = AppDelegate::newDrawing(templateNamed(QStringLiteral("A1")), false);
        ShellEnvironment::settle();
        std::optional<bool> answer;
        document->canClose([&answer](bool close) { answer = close; });
        ShellEnvironment::button(ShellEnvironment::alertOf(document, QStringLiteral("closeAlert")),
                                 QStringLiteral("Save"))
            ->click();
        ShellEnvironment::settle();
        auto* panel = DrawingWindow::windowOf(document)->findChild<QFileDialog*>(QStringLiteral("savePanel"));
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        // The panel offers the display name with .pdf added.
        QCOMPARE(QFileInfo(panel->selectedFiles().value(0)).fileName(), QStringLiteral("Untitled A1.pdf"));

        // Cancelled: the drawing stays.
        panel->reject();
        ShellEnvironment::settle();
        // Cancelling the panel answers false, and the drawing stays open and edited.
        QCOMPARE(answer, std::optional<bool>(false));
        QVERIFY(document->isDocumentEdited());

        // Confirmed: saved, and the drawing may close.
        answer.reset();
        document->canClose([&answer](bool close) { answer = close; });
        ShellEnvironment::button(ShellEnvironment::alertOf(document, QStringLiteral("closeAlert")),
                                 QStringLiteral("Save"))
            ->click();
        ShellEnvironment::settle();
        panel = nullptr;
        // Looks for the panel again, because the visible one may be a different dialog from the
        // first.
        for (QFileDialog* candidate : DrawingWindow::windowOf(document)->findChildren<QFileDialog*>()) {
            if (candidate->isVisible())
                panel = candidate;
        }
        QVERIFY(panel);
        const QString path = m_env->file(QStringLiteral("Saved A1.pdf"));
        QFile::remove(path);
        // As the user types it.
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        static_cast<QDialog*>(panel)->accept();
        ShellEnvironment::settle();
        // Once the save is confirmed, the close is answered true and the file exists.
        QCOMPARE(answer, std::optional<bool>(true));
        QVERIFY(QFile::exists(path));
        QVERIFY(!document->isDocumentEdited());
    }

    // Text being typed into a pane is committed before the drawing closes, wherever the
    // pane is: in the drawing's own window, or the second pane of another drawing's window.
    void closingCommitsTextBeingTyped_data()
    {
        QTest::addColumn<bool>("inOtherWindow");
        QTest::addColumn<bool>("separateWindows");
        // Columns: whether the text is typed in another window's second pane, and whether that
        // drawing has moved to a window of its own.
        QTest::newRow("own pane") << false << false;
        QTest::newRow("second pane of another drawing's tab") << true << false;
        QTest::newRow("second pane of another window") << true << true;
    }

    void closingCommitsTextBeingTyped()
    {
        QFETCH(bool, inOtherWindow);
        QFETCH(bool, separateWindows);
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        AmbrelithDocument* other = openDrawing(m_env->writeDrawing(QStringLiteral("Other.pdf")));
        QVERIFY(plan && other);
        const Markup stored = textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Beam"));
        plan->collection()->add(stored, QStringLiteral("Add text"));
        ShellEnvironment::settle();
        QVERIFY(plan->isDocumentEdited());
        // An empty completion. The check on the next line shows the save ended before save
        // returned.
        plan->save(plan->filePath(), AmbrelithDocument::SaveOperation::save, {});
        QVERIFY(!plan->isDocumentEdited());

        CanvasController* canvas = plan->split()->primary();
        if (separateWindows) {
            DrawingWindow* window = DrawingWindow::windowOf(other);
            // Moves the other drawing's tab into a new window, so the second pane lies in a
            // different window from the plan.
            QVERIFY(window->moveTabToNewWindow(window->indexOf(other)));
            ShellEnvironment::settle();
            QVERIFY(DrawingWindow::windowOf(other) != DrawingWindow::windowOf(plan));
        }
        if (inOtherWindow) {
            // Shows the plan in the other drawing's second pane. That pane's collection is the
            // plan's own.
            other->showInSplit(plan);
            ShellEnvironment::settle();
            canvas = other->split()->secondary();
            QCOMPARE(&canvas->collection(), plan->collection().get());
        }
        Markup draft = stored;
        draft.text = QStringLiteral("Beam 203 UB");
        // Starts typing that changes "Beam" to "Beam 203 UB", not yet committed.
        canvas->beginTextSession(std::make_unique<TextEditingSession>(canvas, stored, draft));

        std::optional<bool> answer;
        // canClose commits the typing first. The plan is then edited, so the alert asks about
        // saving.
        plan->canClose([&answer](bool close) { answer = close; });
        // The typed text is in the drawing, so the alert asks about saving it.
        QCOMPARE(plan->collection()->markup(stored.id)->text, draft.text);
        QVERIFY(!canvas->textSession());
        QVERIFY(plan->isDocumentEdited());
        QMessageBox* alert = ShellEnvironment::alertOf(plan, QStringLiteral("closeAlert"));
        QVERIFY(alert);
        ShellEnvironment::button(alert, QStringLiteral("Don't Save"))->click();
        ShellEnvironment::settle();
        QCOMPARE(answer, std::optional<bool>(true));

        // Don't Save answered true; closing the plan also closes every pane that showed it.
        plan->close();
        ShellEnvironment::settle();
        // The other window's second pane showed the closed drawing: it has closed.
        QVERIFY(!other->split()->isSplit());
        QVERIFY(!other->split()->foreignSource());
        QCOMPARE(other->split()->focused(), other->split()->primary());
        // Only the other drawing is left open.
        QCOMPARE(DocumentController::shared().documents(), QList<AmbrelithDocument*>{other});
    }

    // The close alert blocks only the drawing's own window: text typed into the drawing in
    // another window meanwhile is committed, and the question comes again, before it closes.
    void textTypedElsewhereWhileTheAlertIsUpIsAskedAbout()
    {
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        AmbrelithDocument* other = openDrawing(m_env->writeDrawing(QStringLiteral("Other.pdf")));
        const Markup stored = textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Wall"));
        plan->collection()->add(stored, QStringLiteral("Add text"));
        ShellEnvironment::settle();
        DrawingWindow* window = DrawingWindow::windowOf(other);
        QVERIFY(window->moveTabToNewWindow(window->indexOf(other)));
        other->showInSplit(plan);
        ShellEnvironment::settle();

        std::optional<bool> answer;
        plan->canClose([&answer](bool close) { answer = close; });
        QMessageBox* alert = ShellEnvironment::alertOf(plan, QStringLiteral("closeAlert"));
        QVERIFY(alert);
        CanvasController* canvas = other->split()->secondary();
        Markup draft = stored;
        draft.text = QStringLiteral("Wall 215 block");
        // Typing starts in the other window while the alert is up, since the alert blocks only the
        // plan's own window.
        canvas->beginTextSession(std::make_unique<TextEditingSession>(canvas, stored, draft));

        // Don't Save does not answer yet, because new text arrived after the question. That text
        // is committed and the question asked again.
        ShellEnvironment::button(alert, QStringLiteral("Don't Save"))->click();
        ShellEnvironment::settle();
        QVERIFY(!answer);
        QCOMPARE(plan->collection()->markup(stored.id)->text, draft.text);
        QVERIFY(!canvas->textSession());
        QMessageBox* again = ShellEnvironment::alertOf(plan, QStringLiteral("closeAlert"));
        QVERIFY(again);
        ShellEnvironment::button(again, QStringLiteral("Cancel"))->click();
        ShellEnvironment::settle();
        // Cancelling the second question answers false and keeps the edited plan open.
        QCOMPARE(answer, std::optional<bool>(false));
        QVERIFY(plan->isDocumentEdited());
    }

    // A drawing's second pane over another drawing goes with the tab: what was typed there
    // stays in the other drawing, which stays open.
    void closingKeepsTextTypedInASecondPaneOverAnotherDrawing()
    {
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        AmbrelithDocument* other = openDrawing(m_env->writeDrawing(QStringLiteral("Other.pdf")));
        QVERIFY(plan && other);
        const Markup stored = textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Column"));
        other->collection()->add(stored, QStringLiteral("Add text"));
        ShellEnvironment::settle();
        other->save(other->filePath(), AmbrelithDocument::SaveOperation::save, {});
        QVERIFY(!other->isDocumentEdited());

        plan->showInSplit(other);
        ShellEnvironment::settle();
        CanvasController* canvas = plan->split()->secondary();
        // The plan's second pane edits the other drawing's collection.
        QCOMPARE(&canvas->collection(), other->collection().get());
        Markup draft = stored;
        draft.text = QStringLiteral("Column C2");
        canvas->beginTextSession(std::make_unique<TextEditingSession>(canvas, stored, draft));
        // Text being typed counts for the drawing whose collection the session edits, not for the
        // window that holds the pane.
        QVERIFY(other->hasTextBeingTyped());
        QVERIFY(!plan->hasTextBeingTyped());

        // The plan itself has no changes: it closes without asking.
        std::optional<bool> answer;
        plan->canClose([&answer](bool close) { answer = close; });
        // The plan has no changes of its own, so it answers true at once.
        QCOMPARE(answer, std::optional<bool>(true));
        plan->close();
        ShellEnvironment::settle();

        QCOMPARE(DocumentController::shared().documents(), QList<AmbrelithDocument*>{other});
        // Closing the plan commits the text into the other drawing, which becomes edited.
        QCOMPARE(other->collection()->markup(stored.id)->text, draft.text);
        QVERIFY(other->isDocumentEdited());
        QVERIFY(!other->hasTextBeingTyped());
        // Its history has the step.
        QVERIFY(other->undoManager()->canUndo());
    }

    // Quitting counts text still being typed as a change: it is committed and the drawing
    // asked about, even when the drawing had no other change.
    void quittingCommitsTextBeingTyped_data()
    {
        QTest::addColumn<bool>("inOtherWindow");
        QTest::newRow("own pane") << false;
        QTest::newRow("second pane of another window") << true;
    }

    void quittingCommitsTextBeingTyped()
    {
        QFETCH(bool, inOtherWindow);
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        AmbrelithDocument* other = openDrawing(m_env->writeDrawing(QStringLiteral("Other.pdf")));
        const Markup stored = textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Slab"));
        plan->collection()->add(stored, QStringLiteral("Add text"));
        ShellEnvironment::settle();
        plan->save(plan->filePath(), AmbrelithDocument::SaveOperation::save, {});
        // After the save, no drawing counts as edited.
        QVERIFY(!DocumentController::shared().hasEditedDocuments());

        CanvasController* canvas = plan->split()->primary();
        if (inOtherWindow) {
            DrawingWindow* window = DrawingWindow::windowOf(other);
            QVERIFY(window->moveTabToNewWindow(window->indexOf(other)));
            other->showInSplit(plan);
            ShellEnvironment::settle();
            canvas = other->split()->secondary();
        }
        Markup draft = stored;
        draft.text = QStringLiteral("Slab 250 thick");
        canvas->beginTextSession(std::make_unique<TextEditingSession>(canvas, stored, draft));
        // An open text session alone makes the plan count as edited.
        QVERIFY(DocumentController::shared().hasEditedDocuments());

        // Quitting answers later because it has a drawing to ask about.
        QCOMPARE(m_env->delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::later);
        ShellEnvironment::settle();
        QCOMPARE(plan->collection()->markup(stored.id)->text, draft.text);
        QVERIFY(plan->isDocumentEdited());
        // The text is committed into the plan only; the other drawing stays unedited.
        QVERIFY(!other->isDocumentEdited());
        QMessageBox* alert = ShellEnvironment::alertOf(plan, QStringLiteral("closeAlert"));
        QVERIFY(alert);
        ShellEnvironment::button(alert, QStringLiteral("Cancel"))->click();
        ShellEnvironment::settle();
        // Cancelling the question stops the quit and leaves both drawings open.
        QVERIFY(!AppDelegate::isTerminating());
        QCOMPARE(DocumentController::shared().documents().size(), 2);
        QVERIFY(plan->isDocumentEdited());
    }

    // Each tab's close button closes its own drawing, wherever the tab has moved.
    void aTabsCloseButtonClosesItsDrawing()
    {
        AmbrelithDocument* a = openDrawing(m_env->writeDrawing(QStringLiteral("A.pdf")));
        AmbrelithDocument* b = openDrawing(m_env->writeDrawing(QStringLiteral("B.pdf")));
        // The third drawing is new, and so edited.
        AmbrelithDocument* c = AppDelegate::newDrawing(templateNamed(QStringLiteral("A3")), false);
        ShellEnvironment::settle();
        DrawingWindow* window = DrawingWindow::windowOf(a);
        QCOMPARE(window->documents(), (QList<AmbrelithDocument*>{a, b, c}));
        QTabBar* bar = window->tabs()->tabBar();
        // Moving tab 0 to 2 reorders the documents to follow the tabs: b, c, a.
        bar->moveTab(0, 2);
        QCOMPARE(window->documents(), (QList<AmbrelithDocument*>{b, c, a}));
        auto closeButton = [bar](int index) {
            return qobject_cast<QAbstractButton*>(bar->tabButton(index, QTabBar::RightSide));
        };
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY(closeButton(i));

        // The button found by a's current index closes a, which is unedited, without a question.
        closeButton(window->indexOf(a))->click();
        ShellEnvironment::settle();
        QCOMPARE(window->documents(), (QList<AmbrelithDocument*>{b, c}));

        // An edited drawing asks first.
        closeButton(window->indexOf(c))->click();
        ShellEnvironment::settle();
        QMessageBox* alert = ShellEnvironment::alertOf(c, QStringLiteral("closeAlert"));
        QVERIFY(alert);
        ShellEnvironment::button(alert, QStringLiteral("Don't Save"))->click();
        ShellEnvironment::settle();
        QCOMPARE(window->documents(), QList<AmbrelithDocument*>{b});
        // The last tab still has its close button.
        QVERIFY(closeButton(0));
    }

    void undoActsOnTheFocusedPanesDrawing()
    {
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        AmbrelithDocument* other = openDrawing(m_env->writeDrawing(QStringLiteral("Other.pdf")));
        other->collection()->add(textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Own")), QStringLiteral("Add text"));
        ShellEnvironment::settle();
        other->showInSplit(plan);
        ShellEnvironment::settle();
        // Focuses the second pane, which shows the plan.
        other->split()->focus(SplitPane::secondary);
        const Markup added = textMarkup(1, {100, 100, 120, 40}, QStringLiteral("Foreign"));
        // The markup goes into the plan through the focused pane.
        other->split()->focused()->collection().add(added, QStringLiteral("Add text"));
        ShellEnvironment::settle();
        QVERIFY(plan->isDocumentEdited());

        // Undo follows the focused pane: with the second pane focused, the command undo manager is
        // the plan's.
        QCOMPARE(other->commandUndoManager(), plan->undoManager());
        other->undo();
        ShellEnvironment::settle();
        // Undo removes the foreign markup from the plan, and the plan is no longer edited.
        QVERIFY(!plan->collection()->markup(added.id));
        QVERIFY(!plan->isDocumentEdited());
        QCOMPARE(other->collection()->all().size(), 1);
        // The other drawing keeps its own markup and its own undo step.
        QVERIFY(other->undoManager()->canUndo());

        // Back on the first pane, undo is the window's own drawing's again.
        other->split()->focus(SplitPane::primary);
        QCOMPARE(other->commandUndoManager(), other->undoManager());
    }

    void duplicateMakesAnEditedCopyWithTheMarkups()
    {
        // A drawing of three sheets, with a markup on the third.
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf"), 3));
        plan->collection()->add(textMarkup(2, {100, 100, 120, 40}, QStringLiteral("Copy me")),
                                QStringLiteral("Add text"));
        ShellEnvironment::settle();
        plan->duplicateDocument();
        ShellEnvironment::settle();
        QCOMPARE(DocumentController::shared().documents().size(), 2);
        AmbrelithDocument* copy = DocumentController::shared().documents().last();
        // The copy is named after the drawing without its extension, followed by " copy". It has
        // no file and starts edited.
        QCOMPARE(copy->displayName(), QStringLiteral("Plan copy"));
        QVERIFY(copy->filePath().isEmpty());
        QVERIFY(copy->isDocumentEdited());
        QCOMPARE(copy->pdfDocument().pageCount(), 3);
        QCOMPARE(copy->collection()->markups(2).value(0).text, std::optional<QString>(QStringLiteral("Copy me")));
        // The copy opens in the same window as the original.
        QCOMPARE(DrawingWindow::windowOf(copy), DrawingWindow::windowOf(plan));
    }

    // An item of "Paste earlier snip" arms the focused pane with its capture, found by id.
    void pastingARememberedSnip()
    {
        SnipClipboard::shared().clear();
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        AmbrelithDocument* other = openDrawing(m_env->writeDrawing(QStringLiteral("Other.pdf")));
        plan->showInSplit(other);
        ShellEnvironment::settle();
        plan->split()->focus(SplitPane::secondary);
        CanvasController* focused = plan->split()->focused();
        // The menu item carries the entry's id as its data, and the entry is looked up by that id.
        QAction item(QStringLiteral("Sheet 1"));
        MainMenu::setCommand(&item, "pasteSnipEntry");
        SnipEntry first;
        first.label = QStringLiteral("Sheet 1 · 60 × 40 mm");
        item.setData(QVariant::fromValue(first.id));
        // Nothing remembered: the item is off and does nothing.
        QVERIFY(!plan->validateUserInterfaceItem(&item));
        plan->pasteSnipEntry(&item);
        QCOMPARE(focused->activeToolKind(), ToolKind::select);

        SnipEntry second;
        second.label = QStringLiteral("Sheet 2 · 10 × 10 mm");
        // Both entries are remembered; the item's id finds the first one.
        SnipClipboard::shared().remember(first);
        SnipClipboard::shared().remember(second);
        QVERIFY(plan->validateUserInterfaceItem(&item));
        plan->pasteSnipEntry(&item);
        QCOMPARE(focused->activeToolKind(), ToolKind::snip);
        QCOMPARE(static_cast<SnipTool*>(focused->tool(ToolKind::snip))->armedEntry(), std::optional<SnipEntry>(first));
        // Only the focused second pane is armed; the first pane keeps the select tool.
        QCOMPARE(plan->split()->primary()->activeToolKind(), ToolKind::select);

        // Not while text is being typed in the focused pane.
        const Markup stored = textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Note"));
        focused->collection().add(stored, QStringLiteral("Add text"));
        // A text session in the focused pane disables the item until it is committed.
        focused->beginTextSession(std::make_unique<TextEditingSession>(focused, stored, stored));
        QVERIFY(!plan->validateUserInterfaceItem(&item));
        focused->textSession()->commit();

        // A capture forgotten meanwhile does nothing.
        SnipClipboard::shared().clear();
        // Only the second entry is remembered now, so the item's id finds nothing and pasting
        // changes no tool.
        SnipClipboard::shared().remember(second);
        focused->setActiveToolKind(ToolKind::select);
        plan->pasteSnipEntry(&item);
        QCOMPARE(focused->activeToolKind(), ToolKind::select);
        SnipClipboard::shared().clear();
    }

    void undoWaitsForTheTextEditToEnd()
    {
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        const Markup stored = textMarkup(0, {100, 100, 120, 40}, QStringLiteral("Beam"));
        plan->collection()->add(stored, QStringLiteral("Add text"));
        ShellEnvironment::settle();
        QAction undo(QStringLiteral("Undo"));
        MainMenu::setCommand(&undo, "undo");
        QVERIFY(plan->validateUserInterfaceItem(&undo));
        // Validation also sets the action's text from the step's name: "Undo Add text".
        QCOMPARE(undo.text(), QStringLiteral("Undo Add text"));

        CanvasController* canvas = plan->split()->primary();
        canvas->beginTextSession(std::make_unique<TextEditingSession>(canvas, stored, stored));
        // Undo is disabled while text is being typed and enabled again once it is committed.
        QVERIFY(!plan->validateUserInterfaceItem(&undo));
        canvas->textSession()->commit();
        QVERIFY(plan->validateUserInterfaceItem(&undo));
    }
};

QTEST_MAIN(TestAmbrelithDocument)
#include "TestAmbrelithDocument.moc"

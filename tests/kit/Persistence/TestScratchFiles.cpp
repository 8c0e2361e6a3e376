// Scratch files of saves: one a killed save left goes when the drawing is next opened or
// saved, one a running save holds and every file of another kind stay; a save flushes the
// new file to disk before it takes the old one's place and the folder after, and a flush
// that fails is a failed save. Two saves of one drawing, in two copies of the program or in
// one, never silently replace each other's file, and every save lets go of its folder's
// lock however it ends. A program that must not block tries the folder's lock first and
// saves while it holds it.
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/SaveLock.h"
#include "Persistence/ScratchFile.h"
#include "TestHome.h"
#include "TestMarkups.h"
#include "TestPdfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The child's side of SaveInAnotherProcess: makes a scratch file in folder as a save does,
// writes the start of a PDF into it, says its path, and holds it until its input closes
// (a save that ends, removing its file) or it is killed (a save that never ends).
int holdScratch(const QString& folder)
{
    ScratchFile scratch(folder);
    if (!scratch.isOpen())
        return 1;
    const char start[] = "%PDF-1.7\n";
    if (::write(scratch.fileDescriptor(), start, sizeof start - 1) < 0)
        return 1;
    std::printf("%s\n", QFile::encodeName(scratch.path()).constData());
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

enum class Save { asIs, smallest, repaired };

void save(Save how, const PdfDocument& document, const QString& path, bool overwriteChangedFile = false)
{
    const MarkupStore::SaveOptions options{overwriteChangedFile};
    switch (how) {
    case Save::asIs:
        MarkupStore::save(document, path, options);
        break;
    case Save::smallest:
        MarkupStore::saveSmallest(document, path, options);
        break;
    case Save::repaired:
        MarkupStore::saveRepaired(document, path, options);
        break;
    }
}

// Puts a flush of the test's in place of the system's while it lives.
class FlushInPlace
{
public:
    explicit FlushInPlace(ScratchFile::Flush flush) : m_previous(ScratchFile::setFlush(std::move(flush))) {}
    ~FlushInPlace() { ScratchFile::setFlush(std::move(m_previous)); }
    FlushInPlace(const FlushInPlace&) = delete;
    FlushInPlace& operator=(const FlushInPlace&) = delete;

private:
    ScratchFile::Flush m_previous;
};

// Watches saves wait for their folder while it lives.
class WaitingInPlace
{
public:
    explicit WaitingInPlace(SaveLock::Waiting waiting) : m_previous(SaveLock::setWaiting(std::move(waiting))) {}
    ~WaitingInPlace() { SaveLock::setWaiting(std::move(m_previous)); }
    WaitingInPlace(const WaitingInPlace&) = delete;
    WaitingInPlace& operator=(const WaitingInPlace&) = delete;

private:
    SaveLock::Waiting m_previous;
};

void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// The child's side of SavingCopy: opens the drawing, adds a rectangle at x on its first
// sheet, says the rectangle's id, and saves the drawing as a user's Save does (how), saying
// "waiting" when another save holds the folder. With pause, it says "paused" once its file
// is written, before its rename, and goes on when a line comes in. Ends saying "saved" or
// the kind of SaveError ("changedOnDisk").
int saveMarkup(const QString& drawing, double x, Save how, bool pause)
{
    PdfDocument document = PdfDocument::open(drawing);
    MarkupCollection collection(document);
    const Markup box = rectangleMarkup(0, x, 40);
    collection.add(box, QStringLiteral("Add"));
    say("markup " + box.id.toByteArray(QUuid::WithoutBraces));
    bool paused = false;
    const FlushInPlace stop([&](int fd, ScratchFile::Flushed what, const QString& path) {
        if (pause && !paused && what == ScratchFile::Flushed::file) {
            paused = true;
            say("paused");
            char byte = 0;
            while (::read(STDIN_FILENO, &byte, 1) > 0 && byte != '\n') {
            }
        }
        return ScratchFile::systemFlush(fd, what, path);
    });
    const WaitingInPlace waiting([] { say("waiting"); });
    try {
        save(how, document, drawing);
    } catch (const MarkupStore::SaveError& error) {
        static const char* const kinds[] = {"writeFailed", "notHeld", "replaceFailed", "changedOnDisk"};
        say(kinds[int(error.kind())]);
        return 0;
    }
    say("saved");
    return 0;
}

// Another copy of the program that adds a markup to a drawing and saves it (saveMarkup).
class SavingCopy
{
public:
    SavingCopy(const QString& drawing, double x, Save how, bool pause)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--save-markup"), drawing, QString::number(x), QString::number(int(how)),
                         pause ? QStringLiteral("pause") : QStringLiteral("go")});
        m_process.waitForStarted(30000);
        const QByteArray first = nextLine();
        if (first.startsWith("markup "))
            m_markup = QUuid::fromString(QLatin1String(first.mid(7)));
    }
    ~SavingCopy()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(30000);
    }

    QUuid markup() const { return m_markup; }
    // What it says next; empty when it ended or said nothing for long.
    QByteArray nextLine()
    {
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(30000))
                return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
        }
        return m_process.readLine().trimmed();
    }
    // Lets a paused save go on.
    void resume() { m_process.write("\n"); }

private:
    QProcess m_process;
    QUuid m_markup;
};

// A save running in another process of the program, with its scratch file.
class SaveInAnotherProcess
{
public:
    explicit SaveInAnotherProcess(const QString& folder)
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-scratch"), folder});
        if (m_process.waitForStarted(30000) && m_process.waitForReadyRead(30000))
            m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~SaveInAnotherProcess() { kill(); }

    QString path() const { return m_path; }
    // The program is killed mid-save: its file stays, no longer held by anyone.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
    QString m_path;
};

QString scratchName()
{
    return QStringLiteral(".ambrelith-save-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
           QStringLiteral(".pdf");
}

QStringList scratchFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".ambrelith-save-*")}, QDir::Files | QDir::Hidden);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool exists(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Whether another copy of the program could take the folder's lock now (a description of
// its own), letting it go again at once.
bool anotherCopyCouldLock(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

QList<QUuid> markupIds(const QString& path)
{
    QList<QUuid> ids;
    for (const Markup& markup : MarkupStore::markups(PdfDocument::open(path)))
        ids.append(markup.id);
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(ScratchFile::Flushed)

class TestScratchFiles : public QObject
{
    Q_OBJECT

private slots:
    // A scratch file goes only when it is this program's own, beside the drawing, and no
    // save holds it any more: when the drawing is opened (which asks for it) or saved.
    void onlyAbandonedScratchFilesBesideTheDrawingGo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("removed");
        const QList<std::pair<const char*, bool>> kinds{
            {"killed save", true},
            {"running save", false},
            {"not a UUID", false},
            {"lower-case UUID", false},
            {"a name before", false},
            {"an ending after", false},
            {"symbolic link to a file", false},
            {"second name of a file", false},
            {"folder", false},
            {"killed save in a folder inside", false},
            {"killed save in another folder", false},
        };
        for (const char* when : {"opened", "saved", "saved smallest", "saved repaired"}) {
            for (const auto& [kind, removed] : kinds)
                QTest::addRow("%s, %s", kind, when)
                    << QString::fromLatin1(kind) << QString::fromLatin1(when) << removed;
        }
    }

    void onlyAbandonedScratchFilesBesideTheDrawingGo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, when);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("drawings/inside")) && root.mkpath(QStringLiteral("other")));
        const QString folder = root.filePath(QStringLiteral("drawings"));
        const QString drawing = QDir(folder).filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(writeFile(drawing, blankPdf(1)));
        // Files no cleaning may touch, whatever the case.
        const QString elsewhere = root.filePath(QStringLiteral("other/Notes.pdf"));
        QVERIFY(writeFile(elsewhere, "notes"));

        std::unique_ptr<SaveInAnotherProcess> other;
        QString watched; // the file that goes, or stays
        if (kind == QLatin1String("killed save") || kind == QLatin1String("running save")) {
            other = std::make_unique<SaveInAnotherProcess>(folder);
            watched = other->path();
            QVERIFY2(QFileInfo(watched).isFile(), qPrintable(watched));
            if (kind == QLatin1String("killed save"))
                other->kill();
        } else if (kind.startsWith(QLatin1String("killed save in"))) {
            const QString subfolder =
                root.filePath(kind.endsWith(QLatin1String("inside")) ? "drawings/inside" : "other");
            other = std::make_unique<SaveInAnotherProcess>(subfolder);
            watched = other->path();
            QVERIFY2(QFileInfo(watched).isFile(), qPrintable(watched));
            other->kill();
        } else if (kind == QLatin1String("symbolic link to a file")) {
            watched = QDir(folder).filePath(scratchName());
            QVERIFY(QFile::link(elsewhere, watched));
        } else if (kind == QLatin1String("second name of a file")) {
            const QString first = QDir(folder).filePath(QStringLiteral("Kept.pdf"));
            QVERIFY(writeFile(first, "kept"));
            watched = QDir(folder).filePath(scratchName());
            QVERIFY(::link(QFile::encodeName(first).constData(), QFile::encodeName(watched).constData()) == 0);
        } else if (kind == QLatin1String("folder")) {
            watched = QDir(folder).filePath(scratchName());
            QVERIFY(QDir().mkdir(watched));
        } else {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            QString name;
            if (kind == QLatin1String("not a UUID"))
                name = QStringLiteral(".ambrelith-save-notauuid.pdf");
            else if (kind == QLatin1String("lower-case UUID"))
                name = QStringLiteral(".ambrelith-save-%1.pdf").arg(uuid.toLower());
            else if (kind == QLatin1String("a name before"))
                name = QStringLiteral("x.ambrelith-save-%1.pdf").arg(uuid);
            else
                name = QStringLiteral(".ambrelith-save-%1.pdf.bak").arg(uuid);
            watched = QDir(folder).filePath(name);
            QVERIFY(writeFile(watched, "%PDF-1.7\n"));
        }
        QVERIFY(exists(watched));

        if (when == QLatin1String("opened")) {
            MarkupStore::removeAbandonedScratchFiles(drawing);
        } else {
            PdfDocument document = PdfDocument::open(drawing);
            MarkupCollection collection(document);
            const Markup box = rectangleMarkup(0, 40, 40);
            collection.add(box, QStringLiteral("Add"));
            const Save how = when == QLatin1String("saved")            ? Save::asIs
                             : when == QLatin1String("saved smallest") ? Save::smallest
                                                                       : Save::repaired;
            save(how, document, drawing);
            QCOMPARE(MarkupStore::markups(PdfDocument::open(drawing)), QList<Markup>{box});
        }
        QCOMPARE(!exists(watched), removed);
        QCOMPARE(readFile(elsewhere), QByteArray("notes"));
        if (!removed && other && kind == QLatin1String("running save")) {
            // The save that holds it still writes into its own file, which it removes itself.
            QCOMPARE(readFile(watched), QByteArray("%PDF-1.7\n"));
        }
    }

    // Every file a save writes reaches the disk before it takes the old file's place, and
    // the folder, in which the rename happened, after it: the drawing on disk is the old one
    // or the new one, whole, whenever the power goes.
    void theFileIsFlushedBeforeTheRenameAndTheFolderAfter_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("throughALink");
        QTest::newRow("saved") << int(Save::asIs) << false;
        QTest::newRow("saved smallest") << int(Save::smallest) << false;
        QTest::newRow("saved repaired") << int(Save::repaired) << false;
        QTest::newRow("saved smallest through a link in another folder") << int(Save::smallest) << true;
    }

    void theFileIsFlushedBeforeTheRenameAndTheFolderAfter()
    {
        QFETCH(int, how);
        QFETCH(bool, throughALink);
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("drawings")) && root.mkpath(QStringLiteral("links")));
        const QString folder = root.filePath(QStringLiteral("drawings"));
        const QString file = QDir(folder).filePath(QStringLiteral("Plan.pdf"));
        const QByteArray old = blankPdf(2);
        QVERIFY(writeFile(file, old));
        QString destination = file;
        if (throughALink) {
            destination = root.filePath(QStringLiteral("links/Plan.pdf"));
            QVERIFY(QFile::link(file, destination));
        }
        PdfDocument document = PdfDocument::open(destination);
        MarkupCollection collection(document);
        collection.add(rectangleMarkup(1, 40, 40), QStringLiteral("Add"));

        struct Flush
        {
            ScratchFile::Flushed what;
            QString path;
            bool oldFileInPlace;
            QStringList scratchFiles;
        };
        QList<Flush> flushes;
        {
            const FlushInPlace watch([&](int fd, ScratchFile::Flushed what, const QString& path) {
                flushes.append(Flush{what, path, readFile(file) == old, scratchFiles(folder)});
                return ScratchFile::systemFlush(fd, what, path);
            });
            save(Save(how), document, destination);
        }
        QVERIFY(readFile(file) != old);
        QCOMPARE(MarkupStore::markups(PdfDocument::open(file)).size(), 1);

        QVERIFY(flushes.size() >= 2);
        const Flush last = flushes.takeLast();
        QCOMPARE(last.what, ScratchFile::Flushed::folder);
        QCOMPARE(QDir(last.path).canonicalPath(), QDir(folder).canonicalPath());
        QVERIFY(!last.oldFileInPlace);
        QCOMPARE(last.scratchFiles, QStringList());
        for (const Flush& flush : std::as_const(flushes)) {
            QCOMPARE(flush.what, ScratchFile::Flushed::file);
            QCOMPARE(QFileInfo(flush.path).dir().canonicalPath(), QDir(folder).canonicalPath());
            QVERIFY2(ScratchFile::isScratchName(QFileInfo(flush.path).fileName()), qPrintable(flush.path));
            QVERIFY(flush.oldFileInPlace);
            QVERIFY(flush.scratchFiles.contains(QFileInfo(flush.path).fileName()));
        }
    }

    // A flush the disk refuses is a failed save: the file's before the rename leaves the
    // old drawing in place; the folder's after it reports the save failed although the new
    // file stands (the drawing stays unsaved, and the next save is no question). A file
    // system that cannot flush folders at all is no failure.
    void aRefusedFlushIsAFailedSave_data()
    {
        QTest::addColumn<ScratchFile::Flushed>("failing");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("file: input/output error") << ScratchFile::Flushed::file << EIO << false << false;
        QTest::newRow("file: disk full") << ScratchFile::Flushed::file << ENOSPC << false << false;
        QTest::newRow("folder: input/output error") << ScratchFile::Flushed::folder << EIO << false << true;
        QTest::newRow("folder: not flushed on this file system")
            << ScratchFile::Flushed::folder << EINVAL << true << true;
    }

    void aRefusedFlushIsAFailedSave()
    {
        QFETCH(ScratchFile::Flushed, failing);
        QFETCH(int, error);
        QFETCH(bool, saved);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        const QByteArray old = blankPdf(2);
        QVERIFY(writeFile(path, old));
        PdfDocument document = PdfDocument::open(path);
        MarkupCollection collection(document);
        const Markup box = rectangleMarkup(1, 40, 40);
        collection.add(box, QStringLiteral("Add"));

        std::optional<MarkupStore::SaveError::Kind> failed;
        {
            const FlushInPlace refuse([&](int fd, ScratchFile::Flushed what, const QString& at) {
                return what == failing ? error : ScratchFile::systemFlush(fd, what, at);
            });
            try {
                MarkupStore::saveSmallest(document, path);
            } catch (const MarkupStore::SaveError& e) {
                failed = e.kind();
                QVERIFY2(e.description().contains(QStringLiteral("Plan.pdf")), qPrintable(e.description()));
            }
        }
        QCOMPARE(!failed, saved);
        if (failed)
            QCOMPARE(*failed, MarkupStore::SaveError::Kind::writeFailed);
        QCOMPARE(readFile(path) != old, replaced);
        QCOMPARE(scratchFiles(dir.path()), QStringList());
        // The file in place is this drawing's own: saving again asks nothing.
        MarkupStore::saveSmallest(document, path);
        QCOMPARE(MarkupStore::markups(PdfDocument::open(path)), QList<Markup>{box});
    }

    // Two copies of the program save one drawing, each with a markup of its own, the first
    // stopped after writing its file and before its rename: the second waits for the first
    // to finish, then finds the first one's file in place and is refused (changedOnDisk),
    // so that it asks its user. The first one's markup is in the file; the second's is not
    // lost without a question.
    void twoCopiesSavingOneDrawingNeverSilentlyReplaceEachOther_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("saved") << int(Save::asIs);
        QTest::newRow("saved smallest") << int(Save::smallest);
        QTest::newRow("saved repaired") << int(Save::repaired);
    }

    void twoCopiesSavingOneDrawingNeverSilentlyReplaceEachOther()
    {
        QFETCH(int, how);
        QTemporaryDir dir;
        const QString drawing = dir.filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(writeFile(drawing, blankPdf(2)));

        SavingCopy first(drawing, 40, Save(how), true);
        QVERIFY(!first.markup().isNull());
        QCOMPARE(first.nextLine(), QByteArray("paused"));
        SavingCopy second(drawing, 300, Save(how), false);
        QVERIFY(!second.markup().isNull());
        QCOMPARE(second.nextLine(), QByteArray("waiting"));
        QCOMPARE(markupIds(drawing), QList<QUuid>());

        first.resume();
        QCOMPARE(first.nextLine(), QByteArray("saved"));
        QCOMPARE(second.nextLine(), QByteArray("changedOnDisk"));
        QCOMPARE(markupIds(drawing), QList<QUuid>{first.markup()});
        QCOMPARE(scratchFiles(dir.path()), QStringList());
    }

    // Two drawings over one file in one program, the second saved from within the first's
    // save, between its write and its rename: no save waits for itself, the second one's
    // file takes the place, and the first, finding it there just before its rename, is
    // refused instead of replacing it. The second then saves again without a question (its
    // file is its own); the first replaces the file only when told to.
    void aSaveThatFindsAnotherSavesFileIsRefused_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("saved") << int(Save::asIs);
        QTest::newRow("saved smallest") << int(Save::smallest);
        QTest::newRow("saved repaired") << int(Save::repaired);
    }

    void aSaveThatFindsAnotherSavesFileIsRefused()
    {
        QFETCH(int, how);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(writeFile(path, blankPdf(2)));
        PdfDocument firstDocument = PdfDocument::open(path);
        MarkupCollection first(firstDocument);
        const Markup a = rectangleMarkup(0, 40, 40);
        first.add(a, QStringLiteral("Add"));
        PdfDocument secondDocument = PdfDocument::open(path);
        MarkupCollection second(secondDocument);
        const Markup b = rectangleMarkup(1, 300, 40);
        second.add(b, QStringLiteral("Add"));

        bool secondSaved = false;
        std::optional<MarkupStore::SaveError::Kind> refused;
        {
            bool started = false;
            const FlushInPlace meanwhile([&](int fd, ScratchFile::Flushed what, const QString& at) {
                if (!started && what == ScratchFile::Flushed::file) {
                    started = true;
                    save(Save(how), secondDocument, path);
                    secondSaved = true;
                }
                return ScratchFile::systemFlush(fd, what, at);
            });
            try {
                save(Save(how), firstDocument, path);
            } catch (const MarkupStore::SaveError& error) {
                refused = error.kind();
            }
        }
        QVERIFY(secondSaved);
        QCOMPARE(refused, std::optional(MarkupStore::SaveError::Kind::changedOnDisk));
        QCOMPARE(markupIds(path), QList<QUuid>{b.id});
        QCOMPARE(scratchFiles(dir.path()), QStringList());

        const Markup c = rectangleMarkup(0, 200, 200);
        second.add(c, QStringLiteral("Add"));
        save(Save(how), secondDocument, path);
        QCOMPARE(markupIds(path).size(), 2);
        QVERIFY_THROWS_EXCEPTION(MarkupStore::SaveError, save(Save(how), firstDocument, path));
        save(Save(how), firstDocument, path, true);
        QCOMPARE(markupIds(path), QList<QUuid>{a.id});
    }

    // A save that must not block tries its folder first: it gets the lock at once while no
    // other copy saves there and none while one does, and shares the lock of an outer save of
    // its own thread. The folder tried is the one the save locks, also through a link into
    // another folder. A save made while the folder is held so does not wait, and the folder
    // stays held until the lock tried goes.
    void aSaveCanTryItsFolderWithoutWaiting_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("throughLink");
        for (const char* holder : {"nobody", "another copy", "this thread"}) {
            for (const bool link : {false, true}) {
                QTest::addRow("%s%s", holder, link ? ", through a link" : "") << QString::fromLatin1(holder) << link;
            }
        }
    }

    void aSaveCanTryItsFolderWithoutWaiting()
    {
        QFETCH(QString, holder);
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("drawings")) && QDir(dir.path()).mkpath(QStringLiteral("sets")));
        const QString folder = dir.filePath(QStringLiteral("sets"));
        const QString drawing = QDir(folder).filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(writeFile(drawing, blankPdf(1)));
        QString destination = drawing;
        if (throughLink) {
            destination = dir.filePath(QStringLiteral("drawings/Plan.pdf"));
            QVERIFY(QFile::link(drawing, destination));
        }
        QCOMPARE(MarkupStore::saveFolder(destination), folder);

        std::unique_ptr<SaveLock> outer;
        if (holder == QLatin1String("another copy")) {
            const int other = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(other >= 0);
            QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
            const bool refused = !SaveLock::tryLock(MarkupStore::saveFolder(destination));
            // The other copy's lock is untouched by the try.
            const bool stillTheirs = !anotherCopyCouldLock(folder);
            ::close(other);
            QVERIFY(refused);
            QVERIFY(stillTheirs);
        } else if (holder == QLatin1String("this thread")) {
            outer = SaveLock::tryLock(folder);
            QVERIFY(outer);
        }

        std::unique_ptr<SaveLock> lock = SaveLock::tryLock(MarkupStore::saveFolder(destination));
        QVERIFY(lock);
        QVERIFY(!anotherCopyCouldLock(folder));
        PdfDocument document = PdfDocument::open(destination);
        MarkupCollection collection(document);
        collection.add(rectangleMarkup(0, 40, 40), QStringLiteral("Add"));
        bool waited = false;
        {
            // A save that waited for its own program's lock would wait for ever: it is let go.
            const WaitingInPlace waiting([&] {
                waited = true;
                lock.reset();
                outer.reset();
            });
            MarkupStore::saveSmallest(document, destination);
        }
        QVERIFY(!waited);
        QCOMPARE(MarkupStore::markups(PdfDocument::open(drawing)).size(), 1);
        QVERIFY(!anotherCopyCouldLock(folder));
        lock.reset();
        QCOMPARE(anotherCopyCouldLock(folder), !outer);
        outer.reset();
        QVERIFY(anotherCopyCouldLock(folder));
    }

    // However a save ends (saved, refused before it writes or just before its rename, its
    // file refused by the disk), it lets go of its folder: another copy of the program takes
    // it at once, and the next save of this one locks it anew rather than taking it for
    // its own.
    void everySaveLetsGoOfItsFolder_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char* ending : {"saved", "changed before the save", "changed during the save", "flush refused"})
            QTest::newRow(ending) << QString::fromLatin1(ending);
    }

    void everySaveLetsGoOfItsFolder()
    {
        QFETCH(QString, ending);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(writeFile(path, blankPdf(1)));
        PdfDocument document = PdfDocument::open(path);
        MarkupCollection collection(document);
        collection.add(rectangleMarkup(0, 40, 40), QStringLiteral("Add"));
        const QByteArray theirs = blankPdf(2);
        if (ending == QLatin1String("changed before the save"))
            QVERIFY(writeFile(path, theirs));
        {
            const FlushInPlace flush([&](int fd, ScratchFile::Flushed what, const QString& at) {
                if (what != ScratchFile::Flushed::file)
                    return ScratchFile::systemFlush(fd, what, at);
                if (ending == QLatin1String("flush refused"))
                    return EIO;
                if (ending == QLatin1String("changed during the save"))
                    writeFile(path, theirs);
                return ScratchFile::systemFlush(fd, what, at);
            });
            try {
                MarkupStore::saveSmallest(document, path);
                QCOMPARE(ending, QStringLiteral("saved"));
            } catch (const MarkupStore::SaveError& error) {
                QCOMPARE(error.kind(), ending == QLatin1String("flush refused")
                                           ? MarkupStore::SaveError::Kind::writeFailed
                                           : MarkupStore::SaveError::Kind::changedOnDisk);
                QCOMPARE(readFile(path) == theirs, ending != QLatin1String("flush refused"));
            }
        }

        // Another copy's lock on the folder: taken at once.
        int other = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        // The next save waits for it (here: lets it go as it starts waiting).
        bool waited = false;
        {
            const WaitingInPlace waiting([&] {
                waited = true;
                ::close(other);
                other = -1;
            });
            MarkupStore::saveSmallest(document, path, {true});
        }
        if (other >= 0)
            ::close(other);
        QVERIFY(waited);
        QCOMPARE(MarkupStore::markups(PdfDocument::open(path)).size(), 1);
    }
};

int main(int argc, char** argv)
{
    const TestHome home;
    if (argc == 3 && QByteArray(argv[1]) == "--hold-scratch")
        return holdScratch(QFile::decodeName(argv[2]));
    QGuiApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--save-markup")
        return saveMarkup(QFile::decodeName(argv[2]), QByteArray(argv[3]).toDouble(), Save(QByteArray(argv[4]).toInt()),
                          QByteArray(argv[5]) == "pause");
    TestScratchFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestScratchFiles.moc"

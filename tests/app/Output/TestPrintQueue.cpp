// A print job through a real print service: the test starts a CUPS daemon of its own (its
// own configuration folder and port, nothing of the machine's service changed) with one
// queue that keeps every job's document as a file, prints the drawing through the print
// dialog to it, and reads what arrived.
#include "ImageComparison.h"
#include "PrinterPapers.h"
#include "ShellTestSupport.h"

#include "Canvas/CanvasController.h"
#include "Output/PrintOptionsTab.h"
#include "SheetView/DrawingView.h"
#include "Shell/SplitController.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "TestMarkups.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// The queue's name appears in printers.conf, in the printer list that initTestCase waits for, and
// as the printer chosen in the dialog, so all three stay in step through this one constant.
const char* queueName = "Ambrelith_Test";

// Returns false when the file cannot be opened for writing or fewer bytes than given were written.
// The default, empty permissions leave the file's mode as created; any other value is applied
// after closing.
bool writeText(const QString& path, const QByteArray& text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// Port 0 asks the system for any free local port; the probe stops listening when it is destroyed,
// leaving that number for the service. A failed listen returns 0, which initTestCase rejects.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

class TestPrintQueue : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;
    // The service's whole tree (configuration, spool, logs, backend and received jobs) lives here
    // and goes away with the test object.
    QTemporaryDir m_service;
    QProcess m_cupsd;

    QString jobsFolder() const { return m_service.filePath(QStringLiteral("jobs")); }

    // Configuration, spool and a backend that copies each job's document to jobs/job-N.pdf
    // and its title, copies and options to jobs/job-N.txt.
    bool writeService(int port)
    {
        // Every path written below is absolute under this folder, so the daemon reads and writes
        // nothing outside it.
        const QString root = m_service.path();
        // The backend runs as the service's unprivileged user: it must reach the jobs folder.
        QFile::setPermissions(root, QFile::Permissions(0x7755));
        // The mkpath calls run in list order and stop at the first failure, so writeService
        // reports false before any configuration is written.
        for (const char* folder : {"conf", "spool", "spool/tmp", "cache", "state", "log", "bin/backend", "jobs"}) {
            if (!QDir().mkpath(m_service.filePath(QString::fromLatin1(folder))))
                return false;
        }
        // Open to every user, because the backend and the spooler's temporary files run under the
        // service's user, not necessarily the test's.
        QFile::setPermissions(jobsFolder(), QFile::Permissions(0x7777));
        QFile::setPermissions(m_service.filePath(QStringLiteral("spool/tmp")), QFile::Permissions(0x7777));
        // ServerBin points into this tree, so the system's filters and helpers are linked in where
        // they exist; bin/backend stays a real folder holding only the test backend.
        for (const char* shared : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"}) {
            const QString from = QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(shared);
            if (QFileInfo::exists(from))
                QFile::link(from, m_service.filePath(QStringLiteral("bin/") + QString::fromLatin1(shared)));
        }
        // cups-files.conf: the locations cupsd uses for configuration, requests, temporary files,
        // cache, state, helpers and its three logs.
        QByteArray files = "ServerRoot " + root.toUtf8() + "/conf\nRequestRoot " + root.toUtf8() + "/spool\nTempDir " +
                           root.toUtf8() + "/spool/tmp\nCacheDir " + root.toUtf8() + "/cache\nStateDir " +
                           root.toUtf8() + "/state\nServerBin " + root.toUtf8() + "/bin\nErrorLog " + root.toUtf8() +
                           "/log/error_log\nAccessLog " + root.toUtf8() + "/log/access_log\nPageLog " + root.toUtf8() +
                           "/log/page_log\n";
        // Run by root, the service hands jobs to its usual unprivileged user; run by anyone
        // else, it can only be that user.
        if (geteuid() != 0)
            files += "User " + qgetenv("USER") + "\n";
        const QByteArray daemon = "Listen 127.0.0.1:" + QByteArray::number(port) +
                                  "\nBrowsing No\nDefaultAuthType None\nLogLevel warn\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
        // The single queue's DeviceURI carries the jobs folder after the scheme; the backend
        // strips the scheme to learn where to write.
        const QByteArray printers = QByteArray("<Printer ") + queueName +
                                    ">\nDeviceURI ambrelithtest:" + jobsFolder().toUtf8() +
                                    "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n";
        // Called with no arguments, the backend lists its device and exits; called for a job, $1
        // is the job id, $3 the title, $4 the copies and $5 the options, and the document is file
        // $6 or standard input. Writing to .part and renaming means a job-N.pdf only ever appears
        // complete.
        const QByteArray backend =
            "#!/bin/sh\n"
            "[ $# -eq 0 ] && { echo 'file ambrelithtest \"Unknown\" \"Test queue\"'; exit 0; }\n"
            "dir=${DEVICE_URI#ambrelithtest:}\n"
            "printf '%s\\n%s\\n%s\\n' \"$3\" \"$4\" \"$5\" > \"$dir/job-$1.txt\"\n"
            "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$dir/job-$1.part\" && mv \"$dir/job-$1.part\" "
            "\"$dir/job-$1.pdf\"\n";
        // The backend is written with owner read, write and execute and group and others read and
        // execute (0x7755 in Qt's flag layout), so the daemon can run it.
        return writeText(m_service.filePath(QStringLiteral("conf/cups-files.conf")), files) &&
               writeText(m_service.filePath(QStringLiteral("conf/cupsd.conf")), daemon) &&
               writeText(m_service.filePath(QStringLiteral("conf/printers.conf")), printers) &&
               writeText(m_service.filePath(QStringLiteral("bin/backend/ambrelithtest")), backend,
                         QFile::Permissions(0x7755));
    }

    // Sorted by name, matching pattern only among plain files in the jobs folder.
    QStringList arrived(const QString& pattern) const
    {
        return QDir(jobsFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        // Only the usual system folders are searched; without the daemon the whole test case is
        // skipped rather than failed.
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty())
            QSKIP("cupsd is not installed (the cups-daemon package): no print service to print through");
        const int port = freePort();
        QVERIFY(port > 0);
        QVERIFY(m_service.isValid());
        QVERIFY(writeService(port));
        // Everything in this process that asks the print service asks this one.
        qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(port));
        // Merged channels let the warning below show everything the daemon printed, from either
        // stream.
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground so QProcess owns and can stop it; -c and -s name the
        // two configuration files written above.
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                              m_service.filePath(QStringLiteral("conf/cupsd.conf")), QStringLiteral("-s"),
                              m_service.filePath(QStringLiteral("conf/cups-files.conf"))});
        QVERIFY(m_cupsd.waitForStarted());
        // Waits up to 15 seconds for the queue to be listed, but stops early if the daemon has
        // exited, which is told apart just below.
        QTRY_VERIFY_WITH_TIMEOUT(QPrinterInfo::availablePrinterNames().contains(QString::fromLatin1(queueName)) ||
                                     m_cupsd.state() != QProcess::Running,
                                 15000);
        if (m_cupsd.state() != QProcess::Running) {
            QFile log(m_service.filePath(QStringLiteral("log/error_log")));
            log.open(QIODevice::ReadOnly);
            qWarning("cupsd: %s %s", m_cupsd.readAll().constData(), log.readAll().constData());
            QSKIP("the private print service did not start here (its log is above)");
        }
        m_env = std::make_unique<ShellEnvironment>();
        offerOnlyA4Paper();
    }
    void cleanupTestCase()
    {
        // The paper lookup is cleared before the environment is torn down.
        PrintOptionsTab::paperLookup() = nullptr;
        m_env.reset();
        if (m_cupsd.state() == QProcess::Running) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
        }
    }

    // The job printed through the queue is the job printed to a file, with the drawing's
    // title and the copies asked for.
    void aJobArrivesWithTheSamePages()
    {
        // A three-page drawing with one rectangle markup on each page, saved into the file before
        // the shell opens it.
        const QString path = m_env->writeDrawing(QStringLiteral("Level 2.pdf"), 3);
        {
            MarkupCollection collection(PdfDocument::open(path));
            for (int page = 0; page < 3; ++page)
                collection.add(rectangleMarkup(page, 200, 150, 120, 80), QStringLiteral("Add"));
            MarkupStore::save(collection.document(), path);
        }
        AmbrelithDocument* document = ShellEnvironment::open(path);
        QVERIFY(document);
        CanvasController* canvas = document->split()->focused();
        // An empty file picks the printer by name; a file picks the last entry of the printer list
        // with that file name. The copies spin box is set only when the dialog has one.
        const auto print = [canvas, document](const QString& printer, const QString& file, int copies) {
            canvas->pdfView()->printDocument();
            ShellEnvironment::settle();
            QPrintDialog* dialog = canvas->pdfView()->window()->findChild<QPrintDialog*>();
            QVERIFY(dialog);
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            const int index = file.isEmpty() ? printers->findText(printer) : printers->count() - 1;
            QVERIFY(index >= 0);
            printers->setCurrentIndex(index);
            if (!file.isEmpty())
                dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(file);
            if (auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("copies")))
                spin->setValue(copies);
            auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            ShellEnvironment::settle();
            QVERIFY(!ShellEnvironment::alertOf(document, QStringLiteral("printFailureAlert")));
        };
        const QString file = m_env->file(QStringLiteral("to-file.pdf"));
        // One copy to a file first, as the reference; then two copies to the queue.
        print(QString(), file, 1);
        print(QString::fromLatin1(queueName), QString(), 2);
        // QTRY_IMPL waits up to 15 seconds without failing, so a missing job can be reported
        // together with the service's log.
        QTRY_IMPL(!arrived(QStringLiteral("job-*.pdf")).isEmpty(), 15000);
        if (arrived(QStringLiteral("job-*.pdf")).isEmpty()) {
            QFile log(m_service.filePath(QStringLiteral("log/error_log")));
            log.open(QIODevice::ReadOnly);
            qWarning("The print service's log:\n%s", log.readAll().constData());
            QFAIL("no job arrived");
        }

        // Only one job is sent to the queue, so the first name is that job.
        const QString job = arrived(QStringLiteral("job-*.pdf")).first();
        QFile arrivedFile(QDir(jobsFolder()).filePath(job));
        QVERIFY(arrivedFile.open(QIODevice::ReadOnly));
        const QByteArray queued = arrivedFile.readAll();
        QFile printedFile(file);
        QVERIFY(printedFile.open(QIODevice::ReadOnly));
        const QByteArray filed = printedFile.readAll();
        const PdfDocument queuedDocument = PdfDocument::openBytes(queued, QStringLiteral("queued.pdf"));
        QCOMPARE(queuedDocument.pageCount(), 3);
        for (int page = 0; page < 3; ++page) {
            // Each page is rendered at half scale from both PDFs and the images must match
            // exactly.
            const QImage a = imagetest::popplerRender(queued, page, 0.5);
            QVERIFY(!a.isNull());
            QCOMPARE(a, imagetest::popplerRender(filed, page, 0.5));
        }
        QFile details(
            QDir(jobsFolder()).filePath(QString(job).replace(QStringLiteral(".pdf"), QStringLiteral(".txt"))));
        QVERIFY(details.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = details.readAll().split('\n');
        QVERIFY(lines.size() >= 3);
        // The three lines are the backend's $3, $4 and $5: the drawing's file name as title, the
        // two copies, and the options, which must carry media=A4.
        QCOMPARE(lines[0], QByteArray("Level 2.pdf"));
        QCOMPARE(lines[1], QByteArray("2"));
        QVERIFY2(lines[2].contains("media=A4"), lines[2].constData());
    }
};

QTEST_MAIN(TestPrintQueue)
#include "TestPrintQueue.moc"

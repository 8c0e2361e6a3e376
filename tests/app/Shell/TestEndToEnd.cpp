// The program itself on a virtual X display: a drawing that cannot be read leaves the
// Drawings window; a right click on a tab, found in the window's picture, closes that tab
// through its menu; started on a copy of a shared drawing, a rectangle drawn with the
// pointer is saved with Ctrl+S and it quits with Ctrl+Q, and started again
// without a drawing, it reopens the last session; a sentence typed into a new text box is
// marked unsaved, saved with Ctrl+S while its editor is open, mended in the editor left
// open and saved again, and is in the file after the program is killed; launched while it
// runs, it hands its drawing to the running program and ends; started by a session manager,
// it asks at the session's end and ends with the session; asked for the scripted overlay
// run, it runs the script to its end and ends itself, leaving every file as it was. Skipped where Xvfb, xdotool or
// xwd is missing (the session's end, where xsm is).
#include "TestData.h"

#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupStore.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdlib>

#include <sys/stat.h>

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_display;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        // A runtime folder of the run's own: a program the developer has open is never reached.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        env.remove(QStringLiteral("AMBRELITH_OVERLAY_SELFTEST"));
        return env;
    }

    QString xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    // The X window whose title is name, once it is shown.
    QString waitForWindow(const QString& name) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), QStringLiteral("^") + name + QStringLiteral("$")});
            if (!found.isEmpty())
                return found.split(QLatin1Char('\n')).first();
            QTest::qWait(200);
        }
        return {};
    }

    // The window's size as the X server has it.
    QSize windowSize(const QString& window) const
    {
        QSize size;
        const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        for (const QString& line : shell.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("WIDTH=")))
                size.setWidth(line.sliced(6).toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                size.setHeight(line.sliced(7).toInt());
        }
        return size;
    }

    // What the window shows, read from the X server with xwd; null when it could not be read.
    QImage windowPicture(const QString& window) const
    {
        QProcess xwd;
        xwd.setProcessEnvironment(environment());
        xwd.start(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), window});
        if (!xwd.waitForFinished(10000) || xwd.exitCode() != 0)
            return {};
        return fromXwd(xwd.readAllStandardOutput());
    }

    // An X window dump (its header in big-endian order) of a true-colour window as an image.
    static QImage fromXwd(const QByteArray& dump)
    {
        const auto field = [&dump](int index) -> quint32 {
            return index * 4 + 4 <= dump.size() ? qFromBigEndian<quint32>(dump.constData() + index * 4) : 0;
        };
        const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                      bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14), greenMask = field(15),
                      blueMask = field(16), colours = field(19);
        const qint64 start = qint64(headerSize) + qint64(colours) * 12;
        if (field(1) != 7 || bitsPerPixel != 32 || width == 0 || height == 0 ||
            start + qint64(bytesPerLine) * height > dump.size())
            return {};
        const auto channel = [](quint32 pixel, quint32 mask) {
            if (mask == 0)
                return 0;
            int shift = 0;
            while (!((mask >> shift) & 1))
                ++shift;
            return int((pixel & mask) >> shift);
        };
        QImage image(int(width), int(height), QImage::Format_RGB32);
        for (quint32 y = 0; y < height; ++y) {
            const char* line = dump.constData() + start + qint64(y) * bytesPerLine;
            for (quint32 x = 0; x < width; ++x) {
                const quint32 pixel =
                    byteOrder == 0 ? qFromLittleEndian<quint32>(line + x * 4) : qFromBigEndian<quint32>(line + x * 4);
                image.setPixel(int(x), int(y),
                               qRgb(channel(pixel, redMask), channel(pixel, greenMask), channel(pixel, blueMask)));
            }
        }
        return image;
    }

    // The middle of the row of the window's tabs at column x, which crosses a tab that is
    // not selected, and at column selectedX, which crosses the selected one: the rows where
    // both show their tab's grey. -1 when there is no such row.
    static int tabRow(const QImage& picture, int x, int selectedX)
    {
        const auto grey = [](QRgb pixel, int level) {
            return std::abs(qRed(pixel) - level) <= 2 && std::abs(qGreen(pixel) - level) <= 2 &&
                   std::abs(qBlue(pixel) - level) <= 2;
        };
        // The tab bar's greys: 14 % white for a tab, 26 % for the selected one.
        const int tab = qRound(0.14 * 255), selected = qRound(0.26 * 255);
        int first = -1, last = -1;
        for (int y = 0; y < picture.height() / 2; ++y) {
            if (grey(picture.pixel(x, y), tab) && grey(picture.pixel(selectedX, y), selected)) {
                if (first < 0)
                    first = y;
                last = y;
            } else if (first >= 0) {
                break;
            }
        }
        return first < 0 ? -1 : (first + last) / 2;
    }

    // A drag with the left button from one place of the window to another, through the
    // middle, as a user's pointer makes it.
    void drag(const QString& window, const QPoint& from, const QPoint& to) const
    {
        const auto moveTo = [&](const QPoint& p) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
                     QString::number(p.x()), QString::number(p.y())});
        };
        moveTo(from);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        moveTo((from + to) / 2);
        moveTo(to);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // The program's windows that are shown: its own windows, and a menu while it is open.
    qsizetype shownWindows(const QProcess& program) const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(program.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    }

    void press(const QString& window, const QString& keys) const
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    }

    QJsonObject settings() const
    {
        QFile file(m_dir.filePath(QStringLiteral("config/Ambrelith/Ambrelith.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("Xvfb, xdotool and xwd are needed to drive the program.");
        for (const char* folder : {"home", "data", "config", "runtime"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Without -noreset the server starts over whenever its last client leaves, and a
        // program launched during that moment cannot connect: each case launches afresh.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QVERIFY(m_server.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        while (!m_server.canReadLine() && timer.elapsed() < 15000)
            m_server.waitForReadyRead(500);
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb gave no display");
        m_display = QStringLiteral(":") + number;
    }

    void cleanupTestCase()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

    void anUnreadableDrawingAtLaunchLeavesTheDrawingsWindow()
    {
        const QString broken = m_dir.filePath(QStringLiteral("Broken.pdf"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a drawing");
        file.close();

        QProcess program;
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(AMBRELITH_PROGRAM), {broken});
        QVERIFY(program.waitForStarted());
        const QString alert = waitForWindow(QStringLiteral("Ambrelith"));
        QVERIFY2(!alert.isEmpty(), "no failure alert");
        press(alert, QStringLiteral("Return"));

        // With no drawing open the Drawings window takes over, and the program stays.
        // (Its title's dash is not ASCII, which xdotool's name search does not match.)
        QVERIFY2(!waitForWindow(QStringLiteral("Drawings.*")).isEmpty(), "no Drawings window");
        // Nothing to wait on but time: the program must not end on its own.
        QVERIFY(!program.waitForFinished(500));
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(15000));
    }

    // The scripted overlay run on a copy of the sample set (with a plan of another file as a
    // second layer, or not) and on a single sheet: the program ends itself with 0 within a
    // minute, having printed the milestones in order; on the set every control is reached
    // through the bar (no fallback line); a single sheet offers no other sheet of its own,
    // so the layer is staged directly. The drawing's bytes and the program's settings
    // and data folders stay as they were. A file that is missing or is no PDF ends it with 2.
    void theOverlaySelfTestRunsItsScript_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("said");

        const QString set = QStringLiteral(AMBRELITH_SOURCE_DIR "/samples/structural-set.pdf");
        const QString plan = testdata::path("drawings/interior-plan_A101_A2.pdf");
        // On a single sheet the staged layer (its second sheet) does not exist: no layer is
        // added, so there is no Align to press either, and the clicks align nothing.
        enum class Layers { thisSet, thisSetAndAnotherFile, none };
        const auto script = [](Layers layers) {
            QStringList said{QStringLiteral("SELFTEST overlay on")};
            if (layers == Layers::none)
                said << QStringLiteral("SELFTEST pull-down not found — staging directly");
            said << QStringLiteral("SELFTEST add-layer menu fired") << QStringLiteral("SELFTEST red swatch pressed");
            if (layers == Layers::thisSetAndAnotherFile)
                said << QStringLiteral("SELFTEST cross-file layer added");
            said << QStringLiteral("SELFTEST hovering the panel (OverlayBar)");
            for (int round = 1; round <= 3; ++round) {
                said << QStringLiteral("SELFTEST alignment round %1").arg(round);
                if (layers == Layers::none)
                    said << QStringLiteral("SELFTEST align button not found — beginning directly");
                said << QStringLiteral("SELFTEST first click, round %1").arg(round);
            }
            return said << QStringLiteral("SELFTEST DONE — no assert");
        };
        QTest::newRow("sample set") << set << QString() << 0 << script(Layers::thisSet);
        QTest::newRow("sample set, a layer from another file")
            << set << plan << 0 << script(Layers::thisSetAndAnotherFile);
        QTest::newRow("a single sheet") << plan << QString() << 0 << script(Layers::none);
        QTest::newRow("no such file") << QString() << QString() << 2
                                      << QStringList{QStringLiteral("SELFTEST could not open document: ")};
        QTest::newRow("not a PDF") << QStringLiteral("not a drawing") << QString() << 2
                                   << QStringList{QStringLiteral("SELFTEST could not open document: ")};
    }

    void theOverlaySelfTestRunsItsScript()
    {
        QFETCH(QString, source);
        QFETCH(QString, layer);
        QFETCH(int, exitCode);
        QFETCH(QStringList, said);

        // The run works on a copy; "not a drawing" is a file of that text.
        const QString drawing = m_dir.filePath(QStringLiteral("SelfTest.pdf"));
        QFile::remove(drawing);
        if (source == QStringLiteral("not a drawing")) {
            QFile file(drawing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a drawing");
        } else if (!source.isEmpty()) {
            QVERIFY(QFile::copy(source, drawing));
        }
        const QByteArray bytes = [&drawing] {
            QFile file(drawing);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Every file of the program's own folders, with its size and time.
        const auto folders = [this] {
            QStringList files;
            for (const char* folder : {"config", "data", "home"}) {
                QDirIterator it(m_dir.filePath(QString::fromLatin1(folder)), QDir::Files | QDir::Hidden,
                                QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    const QFileInfo info(it.next());
                    files << QStringLiteral("%1 %2 %3")
                                 .arg(info.filePath())
                                 .arg(info.size())
                                 .arg(info.lastModified().toMSecsSinceEpoch());
                }
            }
            return files;
        };
        const QStringList before = folders();

        QProcess program;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("AMBRELITH_OVERLAY_SELFTEST"), drawing);
        if (!layer.isEmpty())
            env.insert(QStringLiteral("AMBRELITH_OVERLAY_SELFTEST_LAYER"), layer);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(AMBRELITH_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished(5000);
            QFAIL(qPrintable(QStringLiteral("the program did not end within a minute; it had said:\n") +
                             QString::fromUtf8(program.readAllStandardOutput())));
        }
        const QString errors = QString::fromUtf8(program.readAllStandardError().right(4000));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("it crashed: ") + errors));
        const QStringList lines =
            QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(program.exitCode() == exitCode,
                 qPrintable(QStringLiteral("exit code %1 after:\n%2").arg(program.exitCode()).arg(lines.join('\n'))));

        QStringList expected = QStringList{QStringLiteral("SELFTEST starting with ") + drawing} + said;
        QStringList seen = lines;
        // The reason a drawing did not open is the reader's own.
        if (exitCode == 2 && seen.size() == 2 && seen[1].startsWith(said.first()))
            seen[1] = said.first();
        QCOMPARE(seen, expected);

        if (!source.isEmpty()) {
            QFile file(drawing);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.readAll() == bytes, "the drawing was written");
        }
        QCOMPARE(folders(), before);
    }

    void aRightClickOnATabClosesThatTab()
    {
        QStringList drawings;
        for (const char* name : {"First.pdf", "Second.pdf"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name));
            QVERIFY(QFile::copy(testdata::path("drawings/interior-plan_A101_A2.pdf"), path));
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
            drawings.append(path);
        }
        QProcess program;
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(AMBRELITH_PROGRAM), drawings);
        QVERIFY(program.waitForStarted());
        // The drawing opened last is the selected tab.
        const QString window = waitForWindow(QStringLiteral("Second.pdf"));
        QVERIFY2(!window.isEmpty(), "no drawing window");
        QTRY_COMPARE_WITH_TIMEOUT(settings().value(QStringLiteral("lastSessionPaths")).toArray(),
                                  QJsonArray::fromStringList(drawings), 10000);

        // The two tabs share the width of the tab bar, so an eighth of the way across is on
        // the first, and five eighths on the second, the selected one. Another process sees
        // only the window's pixels: the tab row is where those two columns show the greys
        // of a tab and of the selected tab. The tab's menu's third item is "Close Tab".
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        const QSize size = windowSize(window);
        QVERIFY2(size.width() > 0, "no window geometry");
        int row = -1;
        QTRY_VERIFY2_WITH_TIMEOUT((row = tabRow(windowPicture(window), size.width() / 8, size.width() * 5 / 8)) >= 0,
                                  "no tab row in the window's picture", 10000);
        const qsizetype shown = shownWindows(program);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
                 QString::number(size.width() / 8), QString::number(row)});
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        QTRY_VERIFY2_WITH_TIMEOUT(shownWindows(program) > shown, "the tab's menu did not open", 10000);
        xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                 QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(settings().value(QStringLiteral("lastSessionPaths")).toArray(),
                                  QJsonArray{drawings.last()}, 10000);
        QVERIFY(!waitForWindow(QStringLiteral("Second.pdf")).isEmpty());

        press(window, QStringLiteral("ctrl+q"));
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitCode(), 0);
    }

    void saveQuitAndReopenTheLastSession()
    {
        const QString drawing = m_dir.filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(QFile::copy(testdata::path("drawings/interior-plan_A101_A2.pdf"), drawing));
        QFile::setPermissions(drawing, QFile::permissions(drawing) | QFile::WriteOwner);
        const ino_t before = inodeOf(drawing);

        QProcess program;
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(AMBRELITH_PROGRAM), {drawing});
        QVERIFY(program.waitForStarted());
        QString window = waitForWindow(QStringLiteral("Plan.pdf"));
        QVERIFY2(!window.isEmpty(), "no drawing window");

        // A rectangle drawn with the pointer: a click gives the sheet the keyboard, R picks
        // the rectangle tool, a drag across the middle of the sheet draws it. Saved with
        // Ctrl+S through a new file that took the old one's place, it is in the file.
        QCOMPARE(MarkupStore::markups(PdfDocument::open(drawing)).size(), 0);
        const QSize size = windowSize(window);
        QVERIFY2(size.width() > 0, "no window geometry");
        const QPoint middle(size.width() / 2, size.height() / 2);
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
                 QString::number(middle.x()), QString::number(middle.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        press(window, QStringLiteral("r"));
        drag(window, middle - QPoint(80, 50), middle + QPoint(80, 50));
        press(window, QStringLiteral("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(inodeOf(drawing) != before, 10000);
        const QList<Markup> saved = MarkupStore::markups(PdfDocument::open(drawing));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().kind, MarkupKind::rectangle);
        QVERIFY(
            QDir(m_dir.path()).entryList({QStringLiteral(".ambrelith-save-*")}, QDir::Files | QDir::Hidden).isEmpty());

        press(window, QStringLiteral("ctrl+q"));
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(settings().value(QStringLiteral("lastSessionPaths")).toArray(), QJsonArray{drawing});

        QFile recent(m_dir.filePath(QStringLiteral("data/Ambrelith/RecentFiles.json")));
        QVERIFY(recent.open(QIODevice::ReadOnly));
        QVERIFY(recent.readAll().contains("Plan.pdf"));

        // Started again without a drawing: the last session comes back.
        QProcess again;
        again.setProcessEnvironment(environment());
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        again.start(QStringLiteral(AMBRELITH_PROGRAM), {});
        QVERIFY(again.waitForStarted());
        window = waitForWindow(QStringLiteral("Plan.pdf"));
        QVERIFY2(!window.isEmpty(), "the last session did not reopen");
        QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^Drawings.*")})
                    .isEmpty());
        press(window, QStringLiteral("ctrl+q"));
        QVERIFY(again.waitForFinished(15000));
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(settings().value(QStringLiteral("lastSessionPaths")).toArray(), QJsonArray{drawing});
    }

    // Ctrl+S while the sentence is still in the text box's editor, then the program killed
    // without a word: the file holds the sentence, and the title showed nothing left to save.
    void textBeingTypedIsSavedBeforeAKill()
    {
        const QString drawing = m_dir.filePath(QStringLiteral("Typed.pdf"));
        QVERIFY(QFile::copy(testdata::path("drawings/interior-plan_A101_A2.pdf"), drawing));
        QFile::setPermissions(drawing, QFile::permissions(drawing) | QFile::WriteOwner);
        const ino_t before = inodeOf(drawing);

        QProcess program;
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(AMBRELITH_PROGRAM), {drawing});
        QVERIFY(program.waitForStarted());
        const QString window = waitForWindow(QStringLiteral("Typed.pdf"));
        QVERIFY2(!window.isEmpty(), "no drawing window");
        const QSize size = windowSize(window);
        QVERIFY2(size.width() > 0, "no window geometry");

        // A click gives the sheet the keyboard, T picks the text tool, a click opens a new
        // text box where the sentence is typed.
        const QPoint middle(size.width() / 2, size.height() / 2);
        const auto clickAt = [&](const QPoint& p) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
                     QString::number(p.x()), QString::number(p.y())});
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
        };
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        clickAt(middle);
        press(window, QStringLiteral("t"));
        clickAt(middle - QPoint(200, 100));
        QString sentence = QStringLiteral("Check the lintel over door D4");
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), sentence});
        QVERIFY2(!waitForWindow(QStringLiteral("Typed\\.pdf\\*")).isEmpty(), "the typing is no unsaved change");
        press(window, QStringLiteral("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(inodeOf(drawing) != before, 10000);
        QVERIFY2(!waitForWindow(QStringLiteral("Typed\\.pdf")).isEmpty(), "the title shows unsaved changes");

        // The editor is still open: Backspace and a letter change the sentence, not the sheet,
        // and the next Ctrl+S saves it so.
        const ino_t saved = inodeOf(drawing);
        press(window, QStringLiteral("BackSpace"));
        press(window, QStringLiteral("5"));
        sentence.chop(1);
        sentence += QLatin1Char('5');
        QVERIFY2(!waitForWindow(QStringLiteral("Typed\\.pdf\\*")).isEmpty(), "the typing is no unsaved change");
        press(window, QStringLiteral("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(inodeOf(drawing) != saved, 10000);
        QVERIFY2(!waitForWindow(QStringLiteral("Typed\\.pdf")).isEmpty(), "the title shows unsaved changes");

        program.kill();
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        const QList<Markup> markups = MarkupStore::markups(PdfDocument::open(drawing));
        QCOMPARE(markups.size(), 1);
        QCOMPARE(markups.first().kind, MarkupKind::text);
        QCOMPARE(markups.first().text, std::optional<QString>(sentence));
    }

    void aSecondLaunchHandsItsDrawingToTheRunningProgram()
    {
        QStringList drawings;
        for (const char* name : {"Site.pdf", "Details.pdf"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name));
            QVERIFY(QFile::copy(testdata::path("drawings/interior-plan_A101_A2.pdf"), path));
            drawings.append(path);
        }
        QProcess program;
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(AMBRELITH_PROGRAM), {drawings.first()});
        QVERIFY(program.waitForStarted());
        const QString window = waitForWindow(QStringLiteral("Site.pdf"));
        QVERIFY2(!window.isEmpty(), "no drawing window");

        // Launched again from the drawings' folder, with a name relative to it.
        QProcess second;
        second.setProcessEnvironment(environment());
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.setWorkingDirectory(m_dir.path());
        second.start(QStringLiteral(AMBRELITH_PROGRAM), {QStringLiteral("Details.pdf")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The running program shows it as the second tab of its window, in front.
        QCOMPARE(waitForWindow(QStringLiteral("Details.pdf")), window);
        QTRY_COMPARE_WITH_TIMEOUT(settings().value(QStringLiteral("lastSessionPaths")).toArray(),
                                  QJsonArray::fromStringList(drawings), 10000);

        // Launched without a drawing, it only brings the running program forward.
        QProcess bare;
        bare.setProcessEnvironment(environment());
        bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bare.start(QStringLiteral(AMBRELITH_PROGRAM), {});
        QVERIFY(bare.waitForFinished(10000));
        QCOMPARE(bare.exitCode(), 0);
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(waitForWindow(QStringLiteral("Details.pdf")), window);
        QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^Drawings.*")})
                    .isEmpty());

        press(window, QStringLiteral("ctrl+q"));
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(settings().value(QStringLiteral("lastSessionPaths")).toArray(), QJsonArray::fromStringList(drawings));
    }

    // A logout under a real session manager (xsm), which starts the program on two drawings,
    // one of them then edited: xsm's Shutdown, with a checkpoint and interaction allowed,
    // brings the edited drawing's question; Save writes the file, the program ends without
    // another question and with it the session, and the next start reopens both drawings.
    void theSessionsEndAsksAndTheNextStartReopens()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xsm")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("iceauth")).isEmpty())
            QSKIP("xsm and iceauth are needed for a session manager.");
        const QString home = m_dir.filePath(QStringLiteral("session-home"));
        QVERIFY(QDir().mkpath(home));
        QStringList drawings;
        for (const char* name : {"Kept.pdf", "Logout.pdf"}) {
            const QString path = QDir(home).filePath(QString::fromLatin1(name));
            QVERIFY(QFile::copy(testdata::path("drawings/interior-plan_A101_A2.pdf"), path));
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
            drawings.append(path);
        }
        const QString kept = drawings.first(), drawing = drawings.last();
        const ino_t before = inodeOf(drawing), keptBefore = inodeOf(kept);
        // The session manager starts what its start-up file names, in a home of its own.
        QFile startup(QDir(home).filePath(QStringLiteral(".xsmstartup")));
        QVERIFY(startup.open(QIODevice::WriteOnly));
        startup.write(QStringLiteral("%1 %2 %3\n").arg(QStringLiteral(AMBRELITH_PROGRAM), kept, drawing).toLocal8Bit());
        startup.close();

        QProcess manager;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("SESSION_MANAGER"));
        manager.setProcessEnvironment(env);
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start(QStringLiteral("xsm"), {});
        QVERIFY(manager.waitForStarted());
        const auto endManager = qScopeGuard([&manager] {
            if (manager.state() != QProcess::NotRunning) {
                manager.kill();
                manager.waitForFinished(5000);
            }
        });
        const QString window = waitForWindow(QStringLiteral("Logout.pdf"));
        QVERIFY2(!window.isEmpty(), "the session manager did not start the program");
        const QString xsm = waitForWindow(QStringLiteral("xsm: Default"));
        QVERIFY2(!xsm.isEmpty(), "no session manager window");

        // A rectangle drawn with the pointer on the selected tab, the drawing opened last.
        const QSize size = windowSize(window);
        QVERIFY2(size.width() > 0, "no window geometry");
        const QPoint middle(size.width() / 2, size.height() / 2);
        // (Off the middle of the screen, where a new display's pointer stands: a move there
        // would never be seen.)
        const QPoint focus = middle + QPoint(0, 120);
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
                 QString::number(focus.x()), QString::number(focus.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        press(window, QStringLiteral("r"));
        drag(window, middle - QPoint(80, 50), middle + QPoint(80, 50));
        QVERIFY2(!waitForWindow(QStringLiteral("Logout\\.pdf\\*")).isEmpty(), "the drawing is not edited");

        // xsm's Shutdown menu holds "With Checkpoint" under the button; its dialog comes
        // with the session's name, interaction Any, and its own Shutdown button.
        xdotool({QStringLiteral("windowraise"), xsm});
        const QSize xsmSize = windowSize(xsm);
        const QPoint shutdown(xsmSize.width() * 9 / 16, xsmSize.height() * 3 / 4);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), xsm, QStringLiteral("--sync"),
                 QString::number(shutdown.x()), QString::number(shutdown.y())});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        QTest::qWait(500);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), xsm, QStringLiteral("--sync"),
                 QString::number(shutdown.x()), QString::number(xsmSize.height() + 7)});
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        const QString dialog = waitForWindow(QStringLiteral("Shutdown"));
        QVERIFY2(!dialog.isEmpty(), "no shutdown dialog");
        // A session's first shutdown asks for its name, in the field at the dialog's top.
        const QSize dialogSize = windowSize(dialog);
        const auto clickDialog = [&](int x, int y) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), dialog, QStringLiteral("--sync"),
                     QString::number(x), QString::number(y)});
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
        };
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        clickDialog(dialogSize.width() / 2, 14);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("logout")});
        clickDialog(dialogSize.width() / 12, dialogSize.height() - 12);

        // The drawing's question, the program's other window shown: Return answers Save.
        QString alert;
        QElapsedTimer timer;
        timer.start();
        while (alert.isEmpty() && timer.elapsed() < 15000) {
            const QStringList shown = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--classname"), QStringLiteral("^ambrelith$")})
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& found : shown) {
                if (found != window)
                    alert = found;
            }
            if (alert.isEmpty())
                QTest::qWait(200);
        }
        QVERIFY2(!alert.isEmpty(), "the logout did not ask about the drawing");
        press(alert, QStringLiteral("Return"));

        // The program ends, and the session with it.
        QVERIFY2(manager.waitForFinished(15000), "the session did not end");
        QVERIFY(
            xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Logout\\.pdf.*")}).isEmpty());
        QVERIFY(inodeOf(drawing) != before);
        QCOMPARE(inodeOf(kept), keptBefore);
        const QList<Markup> saved = MarkupStore::markups(PdfDocument::open(drawing));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().kind, MarkupKind::rectangle);
        QCOMPARE(settings().value(QStringLiteral("lastSessionPaths")).toArray(), QJsonArray::fromStringList(drawings));

        // Started again without a drawing: the drawings open at the logout come back.
        QProcess again;
        again.setProcessEnvironment(environment());
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        again.start(QStringLiteral(AMBRELITH_PROGRAM), {});
        QVERIFY(again.waitForStarted());
        const QString reopened = waitForWindow(QStringLiteral("Logout.pdf"));
        QVERIFY2(!reopened.isEmpty(), "the drawings open at the logout did not reopen");
        QTRY_COMPARE_WITH_TIMEOUT(settings().value(QStringLiteral("lastSessionPaths")).toArray(),
                                  QJsonArray::fromStringList(drawings), 10000);
        press(reopened, QStringLiteral("ctrl+q"));
        QVERIFY(again.waitForFinished(15000));
        QCOMPARE(again.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "TestEndToEnd.moc"

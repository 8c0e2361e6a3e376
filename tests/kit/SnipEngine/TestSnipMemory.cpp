// The snip memory: labels, thumbnails, remembering, placing an entry, imported images, and
// images on the system clipboard.

#include "BlankPdf.h"
#include "SnipTestSupport.h"

#include "SnipEngine/SnipGeometry.h"
#include "SnipEngine/SnipMemory.h"
#include "SnipEngine/SystemClipboard.h"
#include "SnipEngine/SystemImagePasteboard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace sniptest;

namespace {

// Stands in for the system clipboard. It counts data() calls so a test can prove that detection
// fetched nothing; hasFormat() and urls() are not counted.
class FakeClipboard : public SystemClipboard
{
public:
    QList<QUrl> urls() const override { return files; }
    QByteArray data(const QString& mimeType) const override
    {
        // The counter is mutable because data() is const.
        ++fetches;
        const auto it = byType.find(mimeType);
        return it == byType.end() ? QByteArray() : it->second;
    }
    bool hasFormat(const QString& mimeType) const override { return byType.count(mimeType) > 0; }
    // Tests raise count to mimic another program copying.
    qint64 changeCount() const override { return count; }

    QList<QUrl> files;
    std::map<QString, QByteArray> byType;
    qint64 count = 0;
    mutable int fetches = 0;
};

QByteArray snipPayload(double width, double height)
{
    return blankPdf(QList<QRectF>{QRectF(0, 0, width, height)});
}

// A capture of 60 × 80 points cut at (10, 20) on its sheet, with a payload of the same size.
SnipEntry capture(const QString& label)
{
    SnipEntry entry;
    entry.data = snipPayload(60, 80);
    entry.sourceRect = {10, 20, 60, 80};
    entry.label = label;
    return entry;
}

// Returns the path whether or not the write succeeded. The clipboard tests rely only on whether
// the file exists.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// A small opaque PNG used as clipboard image data.
QByteArray png()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return encoded(image, "png");
}

} // namespace

class TestSnipMemory : public QObject
{
    Q_OBJECT

private slots:
    // Clears the global pasteboard state after every test. newerImages registers a stack-allocated
    // clipboard that ends with that test, and resets the count of the last internal copy.
    void cleanup()
    {
        SystemImagePasteboard::setGeneral(nullptr);
        SystemImagePasteboard::setChangeCountAtLastInternalCopy(-1);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // A page index of 2 reads as "Sheet 3". 170.1 × 113.4 points are 60.0075 × 40.005 mm,
        // shown as 60 × 40.
        QTest::newRow("a capture") << SnipMemory::label(2, QSizeF(170.1, 113.4))
                                   << QStringLiteral("Sheet 3 · 60 × 40 mm");
        // 8.5 points are 2.9986 mm: truncated, not rounded.
        QTest::newRow("truncated") << SnipMemory::label(0, QSizeF(8.5, 72)) << QStringLiteral("Sheet 1 · 2 × 25 mm");
        // 720 × 480 points are 254 × 169.33 mm, shown as 254 × 169.
        QTest::newRow("an image") << SnipMemory::imageLabel(QSizeF(720, 480)) << QStringLiteral("Image · 254 × 169 mm");
    }
    void labels()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(label, expected);
    }

    void keepsTheEightNewest()
    {
        SnipMemory memory;
        QVERIFY(!memory.latest());
        // Nine captures against a capacity of eight: the newest is first and "1", the oldest, is
        // dropped.
        for (int i = 1; i <= 9; ++i)
            memory.remember(capture(QString::number(i)));
        QCOMPARE(memory.entries().size(), SnipMemory::capacity);
        QCOMPARE(memory.latest()->label, QStringLiteral("9"));
        QCOMPARE(memory.entries().back().label, QStringLiteral("2")); // the first one went
        // No de-duplication: the same capture twice is kept twice.
        const SnipEntry again = memory.entries().front();
        // Remembering the front entry again puts a second copy with the same id at index 0.
        memory.remember(again);
        QCOMPARE(memory.entries()[0], again);
        QCOMPARE(memory.entries()[1], again);
        // Lookup by id finds that entry; an unknown id gives nothing.
        QCOMPARE(memory.entry(again.id), std::optional<SnipEntry>(again));
        QVERIFY(!memory.entry(QUuid::createUuid()));
    }

    void previews_data()
    {
        QTest::addColumn<QSizeF>("media");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSizeF>("points");
        // The rows fit the shown page within 72 × 48 points. The square takes 0.48, giving 48 ×
        // 48. The wide page takes 0.072, giving 72 × 1.44. The page turned a quarter is shown 100
        // × 200, scaled by 0.24 to 24 × 48. Fitted to 72 wide, the 1000 × 10 page is too thin, and
        // no preview is made.
        QTest::newRow("square") << QSizeF(100, 100) << 0 << QSizeF(48, 48);
        QTest::newRow("very wide") << QSizeF(1000, 20) << 0 << QSizeF(72, 1.44);
        QTest::newRow("from a sheet shown turned") << QSizeF(200, 100) << 90 << QSizeF(24, 48);
        QTest::newRow("too thin to show") << QSizeF(1000, 10) << 0 << QSizeF();
    }
    void previews()
    {
        QFETCH(QSizeF, media);
        QFETCH(int, rotation);
        QFETCH(QSizeF, points);
        const QImage preview = SnipMemory::preview(snipPayload(media.width(), media.height()), rotation);
        if (points.isEmpty()) {
            QVERIFY(preview.isNull());
            return;
        }
        // Previews are drawn at a device pixel ratio of 2, so pixels are twice the points,
        // truncated: 72 × 1.44 becomes 144 × 2.
        QCOMPARE(preview.devicePixelRatio(), 2.0);
        QCOMPARE(preview.size(), QSize(int(points.width() * 2), int(points.height() * 2)));
        // The frame and fill are checked only where both sides exceed 8 pixels, as thinner
        // previews have no clear inside.
        if (preview.width() > 8 && preview.height() > 8) {
            const QRgb frame = preview.pixel(1, preview.height() / 2);
            const QRgb inside = preview.pixel(preview.width() / 2, preview.height() / 2);
            QVERIFY(qGray(frame) < 220);
            QCOMPARE(inside, qRgb(255, 255, 255));
        }
        // A payload that is not a PDF gives a null preview.
        QVERIFY(SnipMemory::preview(QByteArray("no PDF"), 0).isNull());
    }

    void pasteScale_data()
    {
        QTest::addColumn<QSizeF>("captured");
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("scale");
        // Half diagonals: 60 × 80 → 50; 1200 × 1600 → 1000; 1 × 1 → 0.71.
        QTest::newRow("a click") << QSizeF(60, 80) << 3.0 << 1.0;
        QTest::newRow("a drag of exactly the click tolerance") << QSizeF(60, 80) << 6.0 << 1.0;
        QTest::newRow("to the corner at scale 1") << QSizeF(60, 80) << 50.0 << 1.0;
        QTest::newRow("twice as far") << QSizeF(60, 80) << 100.0 << 2.0;
        QTest::newRow("never below 0.05") << QSizeF(1200, 1600) << 20.0 << 0.05;
        QTest::newRow("tiny capture: the drag itself") << QSizeF(1, 1) << 10.0 << 10.0;
    }
    void pasteScale()
    {
        QFETCH(QSizeF, captured);
        QFETCH(double, drag);
        QFETCH(double, scale);
        SnipEntry entry;
        entry.sourceRect = {0, 0, captured.width(), captured.height()};
        const PagePoint anchor{100, 100};
        // The last argument is the click tolerance. A drag of exactly 6 still counts as a click
        // and keeps scale 1.
        QCOMPARE(SnipMemory::pasteScale(entry, anchor, {100 + drag * 0.6, 100 + drag * 0.8}, 6), scale);
    }

    // Source fields survive only when drawing and page generation both match. mm per point is the
    // stored value, or else the target's calibration for the source page when the entry comes from
    // this drawing.
    void placement_data()
    {
        QTest::addColumn<bool>("sameDrawing");
        QTest::addColumn<bool>("sameGeneration");
        QTest::addColumn<std::optional<double>>("storedMMPerPoint");
        QTest::addColumn<bool>("keepsSource");
        QTest::addColumn<std::optional<double>>("mmPerPoint");
        QTest::newRow("same drawing, calibrated since")
            << true << true << std::optional<double>() << true << std::optional<double>(0.25);
        QTest::newRow("same drawing, calibrated at capture")
            << true << true << std::optional<double>(0.5) << true << std::optional<double>(0.5);
        QTest::newRow("another drawing") << false << true << std::optional<double>(0.5) << false
                                         << std::optional<double>(0.5);
        QTest::newRow("another drawing, no calibration")
            << false << true << std::optional<double>() << false << std::optional<double>();
        // Sheets moved since the capture: the source index may name another sheet now.
        QTest::newRow("same drawing, sheets changed since")
            << true << false << std::optional<double>() << false << std::optional<double>();
    }
    void placement()
    {
        QFETCH(bool, sameDrawing);
        QFETCH(bool, sameGeneration);
        QFETCH(std::optional<double>, storedMMPerPoint);
        QFETCH(bool, keepsSource);
        QFETCH(std::optional<double>, mmPerPoint);
        const QUuid drawing = QUuid::createUuid();
        SnipEntry entry = capture(QStringLiteral("Sheet 2 · 21 × 28 mm"));
        entry.sourceRotation = 90;
        entry.sourcePageIndex = 1;
        entry.sourceCollectionID = sameDrawing ? drawing : QUuid::createUuid();
        entry.sourcePageGeneration = 3;
        entry.sourceMMPerPoint = storedMMPerPoint;
        entry.sourcePolygon = QList<PagePoint>{{10, 20}, {70, 20}, {10, 100}};

        SnipMemory::PlacementTarget target;
        target.drawingID = drawing;
        target.pageGeneration = sameGeneration ? 3 : 4;
        target.pageIndex = 0;
        target.pageRotation = 0;
        target.style.opacity = 0.75;
        // Only page 1, the entry's source page, is calibrated, at 0.25 mm per point.
        target.calibration = [](qint64 page) { return page == 1 ? std::optional<double>(0.25) : std::nullopt; };
        // A matching drawing alone is not enough; the page generation must match too.
        QCOMPARE(SnipMemory::comesFrom(entry, target), sameDrawing && sameGeneration);

        // At scale 2, the 60 × 80 cut turned three times is 160 × 120 about (200, 300), so it
        // spans 120 to 280 and 240 to 360.
        const Markup m = SnipMemory::placedMarkup(entry, {200, 300}, 2, target);
        QCOMPARE(m.kind, MarkupKind::snip);
        // Cut on a sheet shown a quarter turn, placed on an upright one: turned back, sides swapped.
        QCOMPARE(m.symbolTurns, std::optional<qint64>(3));
        QCOMPARE(m.geometryBounds(), (PageRect{120, 240, 160, 120}));
        QCOMPARE(m.style.opacity, 0.75);
        // A capture is placed with its background removed and no label; an imported image below
        // gets neither.
        QCOMPARE(m.snipRemovesBackground, std::optional<bool>(true));
        QVERIFY(!m.label);
        QCOMPARE(m.snipSourceMMPerPoint, mmPerPoint);
        QCOMPARE(m.snipSourcePageIndex.has_value(), keepsSource);
        QCOMPARE(m.snipSourceRect.has_value(), keepsSource);
        QCOMPARE(m.snipSourcePolygon.has_value(), keepsSource);
        QCOMPARE(SnipMemory::placementActionName(entry), QStringLiteral("Paste snip"));
    }

    void importedImages()
    {
        QImage image = QImage(3000, 2000, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // 11811 dots per metre is 300 dpi, so 3000 × 2000 pixels are 720 × 480 points.
        image.setDotsPerMeterX(11811); // 300 dpi
        image.setDotsPerMeterY(11811);
        const QByteArray jpeg = encoded(image, "jpeg");

        const std::optional<SnipEntry> loose = SnipMemory::imageEntry(jpeg, std::nullopt);
        QVERIFY(loose);
        QCOMPARE(loose->label, QStringLiteral("Image · 254 × 169 mm"));
        QVERIFY(loose->isImportedImage);
        // An image from outside has no source sheet, drawing or calibration, and counts as
        // unrotated.
        QVERIFY(!loose->sourcePageIndex && !loose->sourceCollectionID && !loose->sourceMMPerPoint);
        QCOMPARE(loose->sourceRotation, 0);
        QVERIFY(!loose->preview.isNull());
        QVERIFY(std::abs(loose->sourceRect.width - 720) < 0.01 && std::abs(loose->sourceRect.height - 480) < 0.01);

        // On an A4 sheet: at most 0.6 of its shorter side.
        const std::optional<SnipEntry> onSheet = SnipMemory::imageEntry(jpeg, QRectF(0, 0, 595, 842));
        QVERIFY(onSheet);
        QVERIFY(std::abs(onSheet->sourceRect.width - 357) < 0.01);
        QVERIFY(std::abs(onSheet->sourceRect.height - 238) < 0.01);
        QCOMPARE(onSheet->label, QStringLiteral("Image · 125 × 83 mm"));

        SnipMemory::PlacementTarget target;
        // At scale 1 the placed box keeps the fitted 357-point width.
        const Markup m = SnipMemory::placedMarkup(*onSheet, {300, 400}, 1, target);
        QCOMPARE(m.label, std::optional<QString>(QStringLiteral("Image")));
        QVERIFY(!m.snipRemovesBackground);
        QVERIFY(std::abs(m.geometryBounds().width - 357) < 0.01);
        QCOMPARE(SnipMemory::placementActionName(*onSheet), QStringLiteral("Paste image"));

        QString error;
        // Bytes that are not an image yield no entry and a non-empty error.
        QVERIFY(!SnipMemory::imageEntry(QByteArray("text"), std::nullopt, &error));
        QVERIFY(!error.isEmpty());
    }

    // Files hold "file <name>" and data holds "data <type>", so the expected text shows which
    // source was taken. The rows show several rules. A PDF file is passed over for a PNG file. A
    // text file blocks image data on the clipboard, but a web address does not. PNG wins over
    // TIFF, and JPEG over the image Qt holds. An unreadable image file gives nothing.
    void imagesOnTheClipboard_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a PDF file, then a PNG file")
            << QStringList{"plan.pdf", "photo.png"} << QStringList{} << QStringLiteral("file photo.png");
        QTest::newRow("a text file beside image data")
            << QStringList{"notes.txt"} << QStringList{"image/png"} << QString();
        QTest::newRow("an image file that cannot be read") << QStringList{"missing.png"} << QStringList{} << QString();
        QTest::newRow("an extension in capitals")
            << QStringList{"PHOTO.JPG"} << QStringList{} << QStringLiteral("file PHOTO.JPG");
        QTest::newRow("PNG and TIFF data")
            << QStringList{} << QStringList{"image/tiff", "image/png"} << QStringLiteral("data image/png");
        QTest::newRow("JPEG data") << QStringList{} << QStringList{"image/jpeg"} << QStringLiteral("data image/jpeg");
        QTest::newRow("an image Qt holds")
            << QStringList{} << QStringList{"application/x-qt-image"} << QStringLiteral("data application/x-qt-image");
        QTest::newRow("JPEG data beside an image Qt holds")
            << QStringList{} << QStringList{"application/x-qt-image", "image/jpeg"}
            << QStringLiteral("data image/jpeg");
        QTest::newRow("a web address beside PNG data")
            << QStringList{"https://example.org/a.png"} << QStringList{"image/png"} << QStringLiteral("data image/png");
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QString();
    }
    void imagesOnTheClipboard()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, types);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        FakeClipboard clipboard;
        for (const QString& name : files) {
            // Web addresses are added as remote URLs with no file behind them.
            if (name.startsWith(QStringLiteral("https:"))) {
                clipboard.files.append(QUrl(name));
                continue;
            }
            // "missing.png" is listed but never written, so reading it fails.
            if (name != QStringLiteral("missing.png"))
                writeFile(folder, name, "file " + name.toUtf8());
            clipboard.files.append(QUrl::fromLocalFile(folder.filePath(name)));
        }
        for (const QString& type : types)
            clipboard.byType[type] = "data " + type.toUtf8();
        // Whether there is an image is told without fetching any data or reading any file.
        QCOMPARE(SystemImagePasteboard::holdsImage(clipboard), !expected.isEmpty());
        QCOMPARE(clipboard.fetches, 0);
        // Only now are the data and files read.
        const std::optional<QByteArray> bytes = SystemImagePasteboard::imageData(clipboard);
        QCOMPARE(bytes.has_value(), !expected.isEmpty());
        if (bytes)
            QCOMPARE(QString::fromUtf8(*bytes), expected);
    }

    void hugeFilesAreNotRead()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("huge.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over largestImageFile must be refused before the file is read.
        QVERIFY(file.resize(SystemImagePasteboard::largestImageFile + 1)); // sparse: costs no disk
        file.close();
        FakeClipboard clipboard;
        clipboard.files = {QUrl::fromLocalFile(file.fileName())};
        QVERIFY(!SystemImagePasteboard::imageData(clipboard));
    }

    void newerImages()
    {
        FakeClipboard clipboard;
        clipboard.byType[QStringLiteral("image/png")] = png();
        clipboard.count = 5;
        // Registers the fake clipboard as the one holdsNewerImage consults.
        SystemImagePasteboard::setGeneral(&clipboard);
        // At launch an image already there counts as newer.
        QVERIFY(SystemImagePasteboard::holdsNewerImage());
        SnipMemory memory;
        const std::optional<SnipEntry> image =
            SnipMemory::imageEntry(*SystemImagePasteboard::imageData(clipboard), std::nullopt);
        QVERIFY(image);
        memory.remember(*image);
        // Remembering an image taken from the clipboard records that clipboard's count, 5, as the
        // last internal copy, so the same image is no longer newer.
        QCOMPARE(SystemImagePasteboard::changeCountAtLastInternalCopy(), qint64(5));
        QVERIFY(!SystemImagePasteboard::holdsNewerImage());
        // Another program copies something new.
        clipboard.count = 6;
        QVERIFY(SystemImagePasteboard::holdsNewerImage());
        // The program copies markups.
        SystemImagePasteboard::recordInternalCopy();
        QVERIFY(!SystemImagePasteboard::holdsNewerImage());
        // A change without an image is nothing to paste.
        clipboard.byType.clear();
        clipboard.count = 7;
        QVERIFY(!SystemImagePasteboard::holdsNewerImage());
    }

    void internalCopiesAreNumberedInOrder()
    {
        // Each recorded internal copy gets a strictly larger sequence number than any before, and
        // the last one recorded is reported.
        const quint64 before = SystemImagePasteboard::lastInternalCopySequence();
        const quint64 first = SystemImagePasteboard::recordInternalCopy();
        const quint64 second = SystemImagePasteboard::recordInternalCopy();
        QVERIFY(first > before);
        QVERIFY(second > first);
        QCOMPARE(SystemImagePasteboard::lastInternalCopySequence(), second);
    }
};

QTEST_MAIN(TestSnipMemory)
#include "TestSnipMemory.moc"

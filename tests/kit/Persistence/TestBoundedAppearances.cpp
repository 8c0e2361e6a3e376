/*
 * Qt Test checks on the annotation appearances written for markups that reach far past their page
 * or carry huge point counts. The first test lets MarkupStore write appearances and renders the
 * annotation as saved. It then swaps in a normal appearance drawn whole into a form XObject
 * spanning the annotation's Rect, renders again, and requires the two images to agree. The second
 * test saves a sheet holding one pathological markup to a temporary file. It bounds the file size
 * by the markup's encoded record and reads the file back to check that the record survives
 * unchanged.
 */
#include "ImageComparison.h"
#include "MarkupModel/Markup.h"
#include "PathologicalMarkups.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPaintDevice.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Rendering/MarkupRenderer.h"
#include "TestPdfs.h"

#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Markup)

namespace {

// A4 in points; the off-sheet shapes and most test sheets are placed relative to it.
const QRectF a4(0, 0, 595, 842);

// A scallop of clouds, a stroke and a filled outline reaching far past the sheet.
Markup offSheetCloud()
{
    Markup cloud = pathological::base(MarkupKind::cloud, 0);
    cloud.points = pathological::square(a4.translated(300, -200), 1500);
    cloud.style.cloudArc = 6;
    cloud.style.fill = MarkupColor{0.9, 0.9, 0.2, 1};
    cloud.style.hatch = Hatch{HatchKind::diagonal, 4, std::nullopt};
    return cloud;
}

Markup offSheetStroke()
{
    Markup pen = pathological::base(MarkupKind::pen, 0);
    for (const PagePoint& p : pathological::scribble(a4, 20'000))
        pen.points.append({3 * p.x - 400, 3 * p.y - 900});
    return pen;
}

Markup offSheetPolygon()
{
    Markup polygon = pathological::base(MarkupKind::polygon, 0);
    polygon.points = pathological::wavyRing(a4.translated(-400, 500), 50'000);
    polygon.style.fill = MarkupColor{0.2, 0.4, 0.9, 1};
    polygon.style.hatch = Hatch{HatchKind::cross, 6, std::nullopt};
    return polygon;
}

// The document is declared before the collection, so the collection, built on it, is destroyed
// first.
struct OneSheet
{
    PdfDocument document;
    std::unique_ptr<MarkupCollection> collection;
};

OneSheet oneSheet(const Markup& markup, const QRectF& box, int rotation)
{
    OneSheet made;
    // A single blank page of the given box, turned by the given rotation.
    made.document = PdfDocument::openBytes(blankPdf({box}, {rotation}), QStringLiteral("Plan.pdf"));
    made.collection = std::make_unique<MarkupCollection>(made.document);
    made.collection->add(markup, QString());
    return made;
}

} // namespace

class TestBoundedAppearances : public QObject
{
    Q_OBJECT

private slots:
    void appearanceLooksAsTheWholeDrawing_data();
    void appearanceLooksAsTheWholeDrawing();
    void saveWritesABoundedAppearance_data();
    void saveWritesABoundedAppearance();
};

void TestBoundedAppearances::appearanceLooksAsTheWholeDrawing_data()
{
    QTest::addColumn<Markup>("markup");
    QTest::addColumn<int>("rotation");
    QTest::newRow("hatched cloud round the sheet") << offSheetCloud() << 0;
    QTest::newRow("hatched cloud round a turned sheet") << offSheetCloud() << 90;
    QTest::newRow("stroke of 20,000 points past the sheet") << offSheetStroke() << 0;
    QTest::newRow("hatched polygon of 50,000 points over a corner") << offSheetPolygon() << 270;
}

// What a reader shows of the saved appearance, at four pixels a point, is what it shows of
// the markup drawn whole into the appearance, within a fraction of a pixel.
void TestBoundedAppearances::appearanceLooksAsTheWholeDrawing()
{
    QFETCH(Markup, markup);
    QFETCH(int, rotation);
    OneSheet drawing = oneSheet(markup, a4, rotation);
    MarkupStore::writeAppearances(drawing.document);
    PdfObject annotation = MarkupStore::annotation(markup.id, drawing.document);
    QVERIFY(annotation.isDict());
    const PdfPage page = drawing.document.page(0);
    constexpr double scale = 4;
    // A turned page of 90 or 270 swaps width and height, so 595 by 842 becomes 842 by 595, or 3368
    // by 2380 pixels at this scale.
    const QSizeF size = rotation % 180 ? a4.size().transposed() : a4.size();
    const QRect pixels(0, 0, qRound(size.width() * scale), qRound(size.height() * scale));
    const QImage saved = page.renderAnnotations({annotation}, scale, pixels);
    QVERIFY(!saved.isNull());
    // More than 1% ink keeps a blank render from passing the comparison as trivially equal.
    QVERIFY(imagetest::inkShare(saved) > 0.01);

    const QRectF rect = annotation.rect("Rect").value_or(QRectF()).normalized();
    // Each case must have a Rect reaching outside the sheet, or nothing here is off-sheet.
    QVERIFY(!a4.contains(rect));
    // The reference appearance covers the whole Rect, so nothing of the markup is cut away.
    std::unique_ptr<PdfPaintDevice> device = PdfPaintDevice::forFormXObject(drawing.document, rect);
    QPainter painter(device.get());
    MarkupRenderer::draw(painter, markup, rotation, page, true);
    QVERIFY(painter.end());
    PdfObject appearance = drawing.document.newDictionary();
    appearance.put("N", device->object());
    // Replacing AP on the same annotation keeps its Rect and flags identical between the two
    // renders.
    annotation.put("AP", appearance);
    const QImage whole = page.renderAnnotations({annotation}, scale, pixels);

    // On a 2380 by 3368 image, the share of 1e-4 allows about 801 differing pixels of the
    // 8,015,840.
    const imagetest::Difference difference = imagetest::compare(saved, whole, 40);
    if (difference.differingShare > 1e-4) {
        // The images are kept only on a likely failure, so they can be inspected side by side.
        imagetest::keep(QStringLiteral("bounded-appearance-saved"), saved);
        imagetest::keep(QStringLiteral("bounded-appearance-whole"), whole);
    }
    QVERIFY2(difference.differingShare <= 1e-4 && difference.mean < 1, qPrintable(difference.describe()));
}

void TestBoundedAppearances::saveWritesABoundedAppearance_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"cloud round a 10^7 square", "hatched cloud round a 10^7 square, smallest arcs",
                             "pen stroke of 10^6 points", "hatched polygon of 10^6 points"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A markup far larger than its sheet, or of a million points, writes an appearance of what
// the sheet can show at a reader's high zoom: the file grows by a few megabytes at most
// beside the markup's own record, which is kept as it is.
void TestBoundedAppearances::saveWritesABoundedAppearance()
{
    QFETCH(QString, name);
    // A sheet much larger than A4, so each bound is tested at a large page size.
    const QRectF sheet(0, 0, 2384, 1684);
    Markup markup;
    // A later row of the same name overrides an earlier one; with no match, the markup stays empty
    // and the check below fails.
    for (const PathologicalMarkup& row : pathologicalMarkups(sheet)) {
        if (row.name == name)
            markup = row.markup;
    }
    QVERIFY(!markup.points.isEmpty());
    OneSheet drawing = oneSheet(markup, sheet, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Plan.pdf"));
    MarkupStore::save(drawing.document, path);
    const qint64 record = markup.encodedJSON().size();
    const qint64 written = QFileInfo(path).size();
    // The allowance is the record's own bytes plus 4,194,304, since the record is stored in full
    // beside the appearance.
    QVERIFY2(written < record + 4 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 bytes written for a record of %2").arg(written).arg(record)));
    const QList<Markup> reread = MarkupStore::markups(PdfDocument::open(path));
    QCOMPARE(reread.size(), 1);
    // The saved record must decode to the same JSON, so bounding the appearance never trims the
    // markup itself.
    QCOMPARE(reread.first().encodedJSON(), markup.encodedJSON());
}

QTEST_MAIN(TestBoundedAppearances)
#include "TestBoundedAppearances.moc"

// Where a sheet's watermark lies among the page's annotations: every reader draws them in
// the order of the page's /Annots, and the sheet shows other programs' annotations, then the
// watermark, then the markups. Each way a drawing is written keeps that order, and a reader
// independent of MuPDF draws the saved sheet as the flattened export does.
#include "BlankPdf.h"
#include "ImageComparison.h"
#include "TestMarkups.h"
#include "UndoableCollection.h"

#include "Export/Flattener.h"
#include "Export/PrintJob.h"
#include "Export/PrintSettings.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/Watermark.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCarrier.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/PageMetadataAnnotation.h"
#include "Persistence/WatermarkAnnotation.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The ways a drawing with a watermark and markups gets written.
enum class Path {
    watermarkOverMarkups,
    watermarkReplaced,
    markupsAfterIt,
    removalUndone,
    conversionUndone,
    earlierFileSaved,
    sheetMovedIn,
    editableCopy,
};

WatermarkSpec watermark(const QString& text)
{
    WatermarkSpec spec;
    spec.text = text;
    spec.color = MarkupColor{0.85, 0.12, 0.12, 1};
    spec.opacity = 1;
    return spec;
}

// The page's annotations in list order, one letter each: F another program's, W the
// watermark, M a markup; the page metadata is left out.
QString stacking(const PdfPage& page)
{
    QString letters;
    for (const PdfObject& annotation : page.annotations()) {
        if (!annotation.get(WatermarkAnnotation::watermarkAnnotationKey).isNull())
            letters += u'W';
        else if (!annotation.get(MarkupCarrier::markupDataAnnotationKey).isNull())
            letters += u'M';
        else if (annotation.get(PageMetadataAnnotation::pageMetadataAnnotationKey).isNull())
            letters += u'F';
    }
    return letters;
}

// Two blank sheets, the first carrying another program's box (and a second one when asked).
PdfDocument drawingWithForeignBoxes(int boxes = 1)
{
    PdfDocument document = PdfDocument::openBytes(blankPdf(2, QRectF(0, 0, 600, 400)), QStringLiteral("plan.pdf"));
    PdfPage page = document.page(0);
    for (int i = 0; i < boxes; ++i) {
        PdfObject box = page.createAnnotation("Square", QRectF(20 + 60 * i, 20, 40, 30));
        PdfObject colour = document.newArray();
        for (double c : {0.0, 0.6, 0.0})
            colour.appendNumber(c);
        box.put("C", colour);
    }
    return PdfDocument::openBytes(document.toBytes({}), QStringLiteral("plan.pdf"));
}

// The bytes of the drawing as saved by the program.
QByteArray saved(const PdfDocument& document)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.pdf"));
    MarkupStore::save(document, path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A drawing as an earlier version wrote it: its watermark, set after the markups, on top
// of them.
QByteArray earlierVersionsFile()
{
    UndoableCollection drawing(drawingWithForeignBoxes());
    auto& [doc, undo, c] = drawing;
    c.add(rectangleMarkup(0, 100, 100), QStringLiteral("Add"));
    c.add(rectangleMarkup(0, 200, 100), QStringLiteral("Add"));
    c.setWatermark(watermark(QStringLiteral("OLD")), {0}, QStringLiteral("Watermark sheet"));
    PdfPage page = doc.page(0);
    for (const PdfObject& annotation : page.annotations()) {
        if (!annotation.get(WatermarkAnnotation::watermarkAnnotationKey).isNull()) {
            page.removeAnnotation(annotation);
            page.appendAnnotation(annotation);
            break;
        }
    }
    const QByteArray bytes = saved(doc);
    if (stacking(PdfDocument::openBytes(bytes, QStringLiteral("old.pdf")).page(0)) != QStringLiteral("FMMW"))
        qWarning("the earlier version's file is not as it wrote them");
    return bytes;
}

QByteArray solidPng(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool near(const QColor& actual, const QColor& expected)
{
    return std::abs(actual.red() - expected.red()) < 60 && std::abs(actual.green() - expected.green()) < 60 &&
           std::abs(actual.blue() - expected.blue()) < 60;
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

Q_DECLARE_METATYPE(Path)

class TestWatermarkStacking : public QObject
{
    Q_OBJECT

private slots:
    void eachWriteKeepsTheWatermarkBeneathTheMarkups_data()
    {
        QTest::addColumn<Path>("path");
        QTest::addColumn<QString>("stacked");
        QTest::newRow("watermark set over markups") << Path::watermarkOverMarkups << "FWMM";
        QTest::newRow("watermark replaced") << Path::watermarkReplaced << "FWMM";
        QTest::newRow("markups added after it") << Path::markupsAfterIt << "FWMM";
        QTest::newRow("removal undone") << Path::removalUndone << "FWMM";
        QTest::newRow("set after a conversion was undone") << Path::conversionUndone << "FFWM";
        QTest::newRow("an earlier version's file saved again") << Path::earlierFileSaved << "FWMM";
        QTest::newRow("sheet moved in from an earlier version's file") << Path::sheetMovedIn << "FWMM";
        QTest::newRow("editable copy") << Path::editableCopy << "FWMM";
    }
    void eachWriteKeepsTheWatermarkBeneathTheMarkups()
    {
        QFETCH(Path, path);
        QFETCH(QString, stacked);
        UndoableCollection drawing(drawingWithForeignBoxes(path == Path::conversionUndone ? 2 : 1));
        auto& [doc, undo, c] = drawing;
        const auto add = [&c](double x) { c.add(rectangleMarkup(0, x, 100), QStringLiteral("Add")); };
        const auto mark = [&c](const QString& text) {
            c.setWatermark(watermark(text), {0}, QStringLiteral("Watermark sheet"));
        };
        QByteArray written;
        switch (path) {
        case Path::watermarkOverMarkups:
            add(100);
            add(200);
            mark(QStringLiteral("DRAFT"));
            break;
        case Path::watermarkReplaced:
            add(100);
            mark(QStringLiteral("DRAFT"));
            add(200);
            mark(QStringLiteral("FOR TENDER"));
            break;
        case Path::markupsAfterIt:
            mark(QStringLiteral("DRAFT"));
            add(100);
            add(200);
            break;
        case Path::removalUndone:
            add(100);
            add(200);
            mark(QStringLiteral("DRAFT"));
            undo.closeGroup();
            c.setWatermark(std::nullopt, {0}, QStringLiteral("Remove watermark"));
            undo.closeGroup();
            undo.undo();
            QVERIFY(c.watermark(0));
            break;
        case Path::conversionUndone: {
            // Undoing a conversion puts the other program's box back on top of the page.
            add(100);
            undo.closeGroup();
            const PdfObject second = doc.page(0).annotations()[1];
            QVERIFY(c.convertForeignAnnotation(second, 0, QStringLiteral("Convert")));
            undo.closeGroup();
            undo.undo();
            QCOMPARE(stacking(doc.page(0)), QStringLiteral("FMF"));
            mark(QStringLiteral("DRAFT"));
            break;
        }
        case Path::earlierFileSaved: {
            const PdfDocument earlier = PdfDocument::openBytes(earlierVersionsFile(), QStringLiteral("old.pdf"));
            MarkupCollection reopened(earlier);
            written = saved(earlier);
            break;
        }
        case Path::sheetMovedIn: {
            const PdfDocument earlier = PdfDocument::openBytes(earlierVersionsFile(), QStringLiteral("old.pdf"));
            QCOMPARE(c.insertPages(earlier, {0}, 0, QStringLiteral("Insert sheets")), 1);
            // The sheet moved in is the first now; the drawing's own box stays on its own sheet.
            QCOMPARE(c.watermark(0)->text, std::optional<QString>(QStringLiteral("OLD")));
            break;
        }
        case Path::editableCopy: {
            const std::optional<PdfDocument> copy = MarkupStore::editableCopy(earlierVersionsFile(), QList<int>{0});
            QVERIFY(copy);
            written = copy->toBytes({});
            break;
        }
        }
        if (written.isEmpty())
            written = saved(doc);
        const PdfDocument read = PdfDocument::openBytes(written, QStringLiteral("written.pdf"));
        QCOMPARE(stacking(read.page(0)), stacked);
    }

    // A markup over the watermark, saved: poppler draws the markup on top where both lie, as
    // the flattened export and the print job (and the screen) show it.
    void readersDrawTheMarkupOverTheWatermark()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed: the saved file cannot be read by another reader");
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(1, QRectF(0, 0, 600, 400)), "sheet.pdf"));
        auto& [doc, undo, c] = drawing;
        Markup box = rectangleMarkup(0, 250, 180, 100, 40);
        box.style.color = MarkupColor{0.1, 0.2, 0.9, 1};
        box.style.fill = MarkupColor{0.1, 0.2, 0.9, 1};
        c.add(box, QStringLiteral("Add"));
        // A solid red picture in the middle of the sheet, well beyond the box: 216 × 108
        // points about the centre.
        WatermarkSpec red;
        red.imageData = solidPng(QSize(40, 20), QColor(220, 20, 20));
        red.opacity = 1;
        c.setWatermark(red, {0}, QStringLiteral("Watermark sheet"));

        const QImage poppler = imagetest::popplerRender(saved(doc), 0, 1);
        QVERIFY(!poppler.isNull());
        const QImage flattened = Flattener::flatten(c, {0}).page(0).render(1);
        // The print job on a paper of the sheet's size, all of it printable: the sheet fills it.
        const PrintSettings settings(1, 0, QStringLiteral("Sheet 1"), true);
        const QImage printed = PrintJob::write(c, settings, QSizeF(600, 400), QRectF(0, 0, 600, 400)).page(0).render(1);
        imagetest::keep(QStringLiteral("watermark-stacking-poppler"), poppler);
        imagetest::keep(QStringLiteral("watermark-stacking-flattened"), flattened);
        imagetest::keep(QStringLiteral("watermark-stacking-printed"), printed);
        const QColor blue(26, 51, 230);
        const QColor watermarkRed(220, 20, 20);
        // Page (300, 200) is the box over the watermark; (210, 200) the watermark alone.
        for (const QImage& image : {poppler, flattened, printed}) {
            const QColor both = image.pixelColor(300, 400 - 200);
            QVERIFY2(near(both, blue), qPrintable(describe(both)));
            const QColor alone = image.pixelColor(210, 400 - 200);
            QVERIFY2(near(alone, watermarkRed), qPrintable(describe(alone)));
        }
    }
};

QTEST_MAIN(TestWatermarkStacking)
#include "TestWatermarkStacking.moc"

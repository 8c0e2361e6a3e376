// The print job's PDF, read back as a printer would: one page of the chosen paper per chosen
// sheet, the sheet placed as the print layout says, vector, with blend modes kept.
#include "Export/PrintJob.h"

#include "../Rendering/RenderFixtures.h"
#include "ImageComparison.h"
#include "TestPdfs.h"

#include "Export/Flattener.h"
#include "Export/PrintLayout.h"
#include "Export/PrintSettings.h"
#include "Persistence/MarkupCollection.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace renderfixtures;

namespace {

// The sheet size matches each page's MediaBox in printedSheets. The paper is A4 in points.
const QSizeF printSheet(600, 400);
const QSizeF a4Paper(595.28, 841.89);

// Sheets of 600 × 400 points: a black bar (40, 280)–(240, 300) and another program's green
// square annotation over (420, 40)–(520, 140).
QByteArray printedSheets(int count)
{
    // Object numbers are list positions plus one. Object 2, the page tree, is a placeholder filled
    // once the kids are known. Object 3, appended next, is the green form that every annotation
    // uses as its appearance.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    QByteArray kids;
    objects.append("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length 26 >>\nstream\n"
                   "0 0.8 0 rg 0 0 100 100 re f\nendstream");
    // Each sheet adds three objects in a row: the page, its content stream and its square
    // annotation.
    for (int i = 0; i < count; ++i) {
        // The page's number is the next free one, so its content and annotation become page + 1
        // and page + 2, as the page dictionary refers to them.
        const int page = int(objects.size()) + 1;
        const QByteArray content = "0 0 0 rg 40 280 200 20 re f";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Contents " +
                       QByteArray::number(page + 1) + " 0 R /Annots [" + QByteArray::number(page + 2) + " 0 R] >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
        objects.append("<< /Type /Annot /Subtype /Square /Rect [420 40 520 140] /AP << /N 3 0 R >> >>");
        kids += QByteArray::number(page) + " 0 R ";
    }
    // Filled last, when every page number is in kids.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    return assemblePdf(objects);
}

// A plain yellow image at full opacity, so the probes expect (255, 230, 0) wherever a watermark
// shows.
WatermarkSpec yellowWatermark()
{
    QImage yellow(10, 10, QImage::Format_RGB32);
    yellow.fill(QColor(255, 230, 0));
    WatermarkSpec spec;
    spec.imageData = pngBytes(yellow);
    spec.opacity = 1;
    return spec;
}

QString describeColor(const QColor& color)
{
    return QStringLiteral("(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

// A channel may differ by up to 39 and still pass, which leaves room for rendering differences in
// the probed pixels.
bool isNear(const QColor& actual, const QColor& expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40 &&
           std::abs(actual.blue() - expected.blue()) < 40;
}

} // namespace

class TestPrintJob : public QObject
{
    Q_OBJECT

    std::unique_ptr<MarkupCollection> m_collection;

    // The colour printed where a sheet point lands on the paper (poppler, 1 pixel a point).
    static QColor printedAt(const QImage& page, const PrintLayout::Placement& placement, QPointF sheetPoint)
    {
        // The placement maps sheet points into paper points, whose y runs upward. Image rows run
        // downward, so y is flipped against the page's pixel height. At 1 pixel a point, a paper y
        // of 800 on A4 lands near row 41.
        const QPointF paper = placement.transform.map(sheetPoint);
        return page.pixelColor(int(paper.x()), int(page.height() - paper.y()));
    }

private slots:
    // Three sheets: a yellow text highlight over the bar, a red box; watermarks on 2 and 3 only.
    void init()
    {
        // Three copies of the test sheet. Every markup is added to each of the pages 0, 1 and 2.
        m_collection = std::make_unique<MarkupCollection>(PdfDocument::openBytes(printedSheets(3), "Level 2.pdf"));
        for (int page = 0; page < 3; ++page) {
            // The highlight spans x 30–300, past the bar's end at 240, so one probe sees it over
            // the bar and another beside it.
            Markup highlighter =
                markup(MarkupKind::textHighlight, {{30, 278}, {300, 302}}, style(rgb(1, 0.9, 0.1), 1, 1));
            highlighter.pageIndex = page;
            m_collection->add(highlighter, QStringLiteral("Add"));
            MarkupStyle red = style(rgb(1, 0, 0), 1);
            red.fill = rgb(1, 0, 0);
            // The red box lies above the bar and clear of the other program's square at y 40–140.
            Markup box = markup(MarkupKind::rectangle, {{420, 250}, {520, 330}}, red);
            box.pageIndex = page;
            m_collection->add(box, QStringLiteral("Add"));
        }
        // Indices 1 and 2 are sheets 2 and 3, so sheet 1 stays without a watermark.
        m_collection->setWatermark(yellowWatermark(), {1, 2}, QStringLiteral("Watermark sheets"));
    }
    void cleanup() { m_collection.reset(); }

    void printsEachChosenSheetOnThePaper_data()
    {
        // The sheets column lists the 0-based sheets expected on the written pages, in page order.
        // "3, 1" therefore prints 0 then 2.
        QTest::addColumn<QString>("range"); // empty: all sheets
        QTest::addColumn<bool>("markups");
        QTest::addColumn<bool>("watermarks");
        QTest::addColumn<QList<int>>("sheets");

        QTest::newRow("all") << QString() << true << true << QList<int>{0, 1, 2};
        QTest::newRow("a range") << QStringLiteral("3, 1") << true << true << QList<int>{0, 2};
        QTest::newRow("markups off") << QString() << false << true << QList<int>{0, 1, 2};
        QTest::newRow("watermarks off") << QStringLiteral("2") << true << false << QList<int>{1};
    }
    void printsEachChosenSheetOnThePaper()
    {
        QFETCH(QString, range);
        QFETCH(bool, markups);
        QFETCH(bool, watermarks);
        QFETCH(QList<int>, sheets);

        PrintSettings settings(3, 0, QStringLiteral("S-100"), true);
        // Only a non-empty range switches to the custom scope. Otherwise the constructor's scope
        // is kept, and the rows expect it to print all three sheets.
        if (!range.isEmpty()) {
            settings.scope = PrintSettings::Scope::custom;
            settings.rangeText = range;
        }
        settings.printsMarkups = markups;
        settings.printsWatermarks = watermarks;
        // A printer that cannot print the outer 20 points.
        const QRectF printable(20, 20, a4Paper.width() - 40, a4Paper.height() - 40);
        const QByteArray job = PrintJob::write(*m_collection, settings, a4Paper, printable).toBytes({0, false});
        const PdfDocument written = PdfDocument::openBytes(job, QStringLiteral("job.pdf"));
        // One paper page for each chosen sheet.
        QCOMPARE(written.pageCount(), sheets.size());

        // The landscape sheet turns to fit the portrait paper, inside the printable area.
        const PrintLayout::Placement placement =
            PrintLayout::place(printSheet, printable, PrintLayout::Scaling::fitToPaper(), true);
        QVERIFY(placement.isRotated);
        for (int p = 0; p < sheets.size(); ++p) {
            const QString where = QStringLiteral("page %1").arg(p + 1);
            const QSizeF size = written.page(p).mediaBox().size();
            QVERIFY(std::abs(size.width() - a4Paper.width()) < 0.01 &&
                    std::abs(size.height() - a4Paper.height()) < 0.01);
            // Annotations are drawn into the page content, so the printed PDF keeps none as
            // annotation objects. The other program's square still shows in the probes.
            QVERIFY2(written.page(p).annotations().isEmpty(), qPrintable(where));
            const QImage page = imagetest::popplerRender(job, p, 1);
            QVERIFY(!page.isNull());
            // Sheet index 0 never carries the watermark, whatever the settings.
            const bool watermarked = watermarks && sheets[p] != 0;
            struct Probe
            {
                QPointF at;
                QColor color;
                const char* what;
            };
            // With markups off, the point beside the bar shows what lies under the highlight: the
            // watermark or white. The other program's annotation prints whether markups print or
            // not.
            const QList<Probe> probes{
                // Multiplied, the highlighter leaves the black beneath it black.
                {{140, 290}, QColor(0, 0, 0), "the bar under the highlighter"},
                {{270, 290},
                 markups ? QColor(255, 230, 25) : (watermarked ? QColor(255, 230, 0) : QColor(Qt::white)),
                 "the highlight beside the bar"},
                {{470, 290}, markups ? QColor(255, 0, 0) : QColor(Qt::white), "the red box"},
                {{470, 90}, QColor(0, 204, 0), "the other program's annotation"},
                {{300, 200}, watermarked ? QColor(255, 230, 0) : QColor(Qt::white), "the sheet's middle"},
            };
            // Each probe is mapped through the placement before sampling, so it checks both the
            // colour and where the sheet landed.
            for (const Probe& probe : probes) {
                const QColor seen = printedAt(page, placement, probe.at);
                QVERIFY2(isNear(seen, probe.color),
                         qPrintable(QStringLiteral("%1, %2: %3 instead of %4")
                                        .arg(where, QString::fromUtf8(probe.what), describeColor(seen),
                                             describeColor(probe.color))));
            }
            // Outside the printable area nothing prints.
            QCOMPARE(page.pixelColor(5, 421), QColor(Qt::white));
        }
    }

    // Linework stays vector: the pages carry no picture but the watermark's own image, once
    // on each of the two watermarked sheets.
    void staysVector()
    {
        PrintSettings settings(3, 0, QStringLiteral("S-100"), true);
        const QByteArray job =
            PrintJob::write(*m_collection, settings, a4Paper, QRectF(QPointF(0, 0), a4Paper)).toBytes({0, false});
        // Both spellings of the image subtype are counted, since either spacing may appear in the
        // bytes. The two images are the two watermarked sheets' own.
        QCOMPARE(job.count("/Subtype /Image") + job.count("/Subtype/Image"), qsizetype(2));
        // The highlighter's blend mode is kept as a blend mode.
        QVERIFY(job.contains("/BM"));
        // Without watermarks there is no image at all, so the sheets and markups are written as
        // vector content.
        settings.printsWatermarks = false;
        const QByteArray plain =
            PrintJob::write(*m_collection, settings, a4Paper, QRectF(QPointF(0, 0), a4Paper)).toBytes({0, false});
        QCOMPARE(plain.count("/Subtype /Image") + plain.count("/Subtype/Image"), qsizetype(0));
    }

    // The flattened export shows the watermark where printing does: on sheets 2 and 3 only.
    void exportShowsTheWatermarkOnItsSheetsOnly()
    {
        // Flattened with all three sheet indices.
        const QByteArray flat = Flattener::flatten(*m_collection, {0, 1, 2}).toBytes({0, false});
        for (int page = 0; page < 3; ++page) {
            const QImage image = imagetest::popplerRender(flat, page, 1);
            QVERIFY(!image.isNull());
            // (300, 200) is the centre of a 600 × 400 sheet, the same pixel whether y runs up or
            // down.
            const QColor middle = image.pixelColor(300, 200);
            QVERIFY2(isNear(middle, page == 0 ? QColor(Qt::white) : QColor(255, 230, 0)),
                     qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(describeColor(middle))));
        }
    }

    // A file that cannot be written fails and leaves no scratch file behind.
    void writesThroughAScratchFile()
    {
        // The directory and everything in it are removed when the slot ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("job.pdf"));
        PrintSettings settings(3, 0, QStringLiteral("S-100"), false);
        PrintJob::writeTo(*m_collection, settings, a4Paper, QRectF(QPointF(0, 0), a4Paper), path);
        QCOMPARE(PdfDocument::open(path).pageCount(), 3);
        bool failed = false;
        try {
            // The missing subdirectory makes this write fail, and the test expects a
            // std::exception.
            PrintJob::writeTo(*m_collection, settings, a4Paper, QRectF(QPointF(0, 0), a4Paper),
                              dir.filePath(QStringLiteral("missing/job.pdf")));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        // Hidden files are listed too, so a scratch file left by the failed write, hidden or not,
        // would show up beside job.pdf.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("job.pdf")});
    }
};

// Unlike the appless tests, QTEST_MAIN creates an application object for the image and rendering
// code used here.
QTEST_MAIN(TestPrintJob)
#include "TestPrintJob.moc"

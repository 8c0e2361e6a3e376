// A real shared drawing carrying one stored markup no person draws (a huge cloud, a pen
// stroke of a million points, a hatched polygon of a million points, …): it opens, its sheet
// shows, a pointer moves over it, and a save and reopening keep the markup's record byte for
// byte. A record beyond what decoding may allocate is kept as it is and shown as a placeholder.
// How long each step takes is measured in bench/BenchBoundedMarkups, not here.

#include "CanvasPane.h"
#include "PathologicalMarkups.h"
#include "TestData.h"
#include "TestSettingsStore.h"

#include "Canvas/CanvasMarkupLayer.h"
#include "Export/Flattener.h"
#include "MarkupModel/MarkupLimits.h"
#include "MarkupModel/PageSpace.h"
#include "Persistence/AnnotationJson.h"
#include "Persistence/MarkupCarrier.h"
#include "Persistence/MarkupStore.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {

QString plan()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
}

QRectF sheetOf(const QString& path)
{
    const PdfDocument document = PdfDocument::open(path);
    return document.page(0).mediaBox();
}

// The record stored for the markup, as the file holds it.
QByteArray storedRecord(const PdfDocument& document, const QUuid& id)
{
    return AnnotationJson::read(MarkupStore::annotation(id, document), MarkupCarrier::markupDataAnnotationKey)
        .value_or(QByteArray());
}

// Saves the collection's document to path as the program does.
void save(MarkupCollection& collection, const QString& path)
{
    collection.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(collection.document(), path); });
    collection.noteSavedToDisk();
}

void waitForTheSheet(CanvasPane& pane)
{
    pane.view->viewport()->grab();
    QTRY_COMPARE_WITH_TIMEOUT(pane.view->pendingTileCount(), 0, 30000);
}

bool isPlaceholderRed(const QColor& c)
{
    return c.alpha() > 100 && c.red() > 120 && c.green() < 120 && c.blue() < 120;
}

} // namespace

class TestPathologicalMarkups : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

    enum class Family { clouds, strokes, polylines, textsAndOthers };

    static Family familyOf(const Markup& markup)
    {
        switch (markup.kind) {
        case MarkupKind::cloud:
            return Family::clouds;
        case MarkupKind::pen:
        case MarkupKind::polygon:
            return Family::strokes;
        case MarkupKind::polyline:
            return Family::polylines;
        default:
            return Family::textsAndOthers;
        }
    }

    static void rowsOf(Family family)
    {
        QTest::addColumn<int>("index");
        const QList<PathologicalMarkup> table = pathologicalMarkups(sheetOf(plan()));
        for (qsizetype i = 0; i < table.size(); ++i) {
            if (familyOf(table[i].markup) == family)
                QTest::newRow(qPrintable(table[i].name)) << int(i);
        }
    }

    // The row's markup added to the drawing and saved: the record is stored as it is.
    void opensShowsAndKeeps()
    {
        QFETCH(int, index);
        const Markup markup = pathologicalMarkups(sheetOf(plan()))[index].markup;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        {
            MarkupCollection collection(PdfDocument::open(plan()));
            collection.add(markup, QStringLiteral("Add"));
            save(collection, path);
        }
        const QByteArray record = markup.encodedJSON();
        QCOMPARE(storedRecord(PdfDocument::open(path), markup.id), record);

        // Opened, shown, moved over and saved again: the record stays as it was.
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(path));
        QCOMPARE(collection->markup(markup.id), std::optional<Markup>(markup));
        {
            CanvasPane pane(collection);
            waitForTheSheet(pane);
            const QImage shown = pane.overlay->grab().toImage();
            QVERIFY(!shown.isNull());
            for (const QPointF& at : {QPointF(100, 100), QPointF(400, 300), QPointF(700, 500)})
                QTest::mouseMove(pane.overlay, at.toPoint());
            pane.settle();
        }
        const QString again = dir.filePath(QStringLiteral("again.pdf"));
        save(*collection, again);
        QCOMPARE(storedRecord(PdfDocument::open(again), markup.id), record);
    }

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // The table's rows in families, each a test function of its own that CTest runs apart
    // (the rows take long: a million points are saved, read and drawn): every row belongs to
    // the family of its kind, and a kind no family names to the last.
    void clouds_data() { rowsOf(Family::clouds); }
    void clouds() { opensShowsAndKeeps(); }
    void strokes_data() { rowsOf(Family::strokes); }
    void strokes() { opensShowsAndKeeps(); }
    void polylines_data() { rowsOf(Family::polylines); }
    void polylines() { opensShowsAndKeeps(); }
    void textsAndOthers_data() { rowsOf(Family::textsAndOthers); }
    void textsAndOthers() { opensShowsAndKeeps(); }

    // A record beyond the limits: the drawing opens, the markup is kept as it is (saved back
    // byte for byte) and shows as an outline of its rectangle with its kind.
    void aMarkupBeyondTheLimitsIsKeptAndShownAsAPlaceholder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        const QRectF sheet = sheetOf(plan());
        Markup text;
        text.id = QUuid::createUuid();
        text.kind = MarkupKind::text;
        text.points = {{sheet.left() + 200, sheet.top() + 200}, {sheet.left() + 600, sheet.top() + 500}};
        text.text = QStringLiteral("small");
        text.fontSize = 12;
        QByteArray oversized;
        {
            MarkupCollection collection(PdfDocument::open(plan()));
            collection.add(text, QStringLiteral("Add"));
            // The record as another program (or a broken one) could have written it: a text
            // longer than decoding takes.
            Markup huge = text;
            huge.text = QString(MarkupLimits::maximumTextLength + 10, QLatin1Char('x'));
            oversized = huge.encodedJSON();
            QVERIFY(MarkupLimits::excess(oversized));
            save(collection, path);
            PdfDocument written = PdfDocument::open(path);
            PdfObject annotation = MarkupStore::annotation(text.id, written);
            AnnotationJson::write(annotation, MarkupCarrier::markupDataAnnotationKey, oversized);
            MarkupStore::save(written, path);
        }

        auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(path));
        QVERIFY(!collection->markup(text.id));
        const QList<MarkupCollection::OversizedMarkup> placeholders = collection->oversizedMarkups(0);
        QCOMPARE(placeholders.size(), 1);
        QCOMPARE(placeholders.first().kind, QStringLiteral("text"));
        QVERIFY(placeholders.first().excess.contains(QStringLiteral("characters")));
        QVERIFY(collection->canvasDrawnForeignAnnotations(0).isEmpty());
        {
            CanvasPane pane(collection);
            waitForTheSheet(pane);
            const QImage shown = pane.overlay->grab().toImage();
            const QRectF rect = placeholders.first().rect;
            const QPointF edge = pane.overlayPointOf({rect.left(), rect.center().y()}, 0);
            bool outlined = false;
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint at = ((edge + QPointF(dx, 0)) * shown.devicePixelRatio()).toPoint();
                outlined = outlined || isPlaceholderRed(shown.pixelColor(at));
            }
            QVERIFY(outlined);
        }
        // Flattened, as export and printing draw the sheet: the placeholder stands for it too,
        // never its stored drawing.
        {
            const Flattener::Sheet sheet = Flattener::sheet(*collection, 0);
            QCOMPARE(sheet.placeholders.size(), 1);
            QVERIFY(sheet.placeholders.first().label.contains(QStringLiteral("too large to draw")));
            const PdfObject stored = placeholders.first().annotation;
            const QList<PdfObject> foreign = Flattener::foreignAnnotations(*collection, 0);
            QVERIFY(std::none_of(foreign.cbegin(), foreign.cend(),
                                 [&](const PdfObject& annotation) { return annotation.sameAs(stored); }));
            const PdfDocument flat = Flattener::flatten(*collection, {0});
            const PdfPage source = collection->document().page(0);
            const PdfPage page = flat.page(0);
            constexpr double scale = 3;
            const QImage image = page.render(scale);
            const QRectF rect = placeholders.first().rect;
            const QPointF edge = PageSpace::rawToExportTransform(source.rotation(), source.mediaBox())
                                     .map(QPointF(rect.left(), rect.center().y()));
            const QPoint pixel((edge * scale).toPoint().x(), int((page.mediaBox().height() - edge.y()) * scale));
            bool outlined = false;
            for (int dx = -3; dx <= 3; ++dx)
                outlined = outlined || isPlaceholderRed(image.pixelColor(pixel + QPoint(dx, 0)));
            QVERIFY(outlined);
        }
        const QString again = dir.filePath(QStringLiteral("again.pdf"));
        save(*collection, again);
        // Not a markup the store can find by its id: the record is looked for among the
        // sheet's annotations as they are.
        const PdfDocument reopened = PdfDocument::open(again);
        int kept = 0;
        for (const PdfObject& annotation : reopened.page(0).annotations()) {
            if (AnnotationJson::read(annotation, MarkupCarrier::markupDataAnnotationKey) == oversized)
                ++kept;
        }
        QCOMPARE(kept, 1);
    }
};

QTEST_MAIN(TestPathologicalMarkups)
#include "TestPathologicalMarkups.moc"

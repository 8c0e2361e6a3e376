#include "TestMarkups.h"
#include "TestPdfs.h"

#include "Panels/SheetListModel.h"
#include "Panels/SheetSidebar.h"
#include "Panels/SheetSidebarModel.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "SheetView/ViewerStatus.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Sheets whose only name is the sheet number in their title block (lower right), or none.
QByteArray titledPdf(const QList<QByteArray>& numbers)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    QByteArray kids;
    const int n = int(numbers.size());
    for (int i = 0; i < n; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(n) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < n; ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 600] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents " +
                       QByteArray::number(5 + 2 * i) + " 0 R >>");
        const QByteArray content = numbers[i].isEmpty() ? QByteArray("0 0 m 1 1 l S\n")
                                                        : "BT /F1 14 Tf 700 30 Td (" + numbers[i] + ") Tj ET\n";
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    return assemblePdf(objects);
}

// One 800 × 600 sheet with the text "A-101" at the point given in its PDF space.
QByteArray sheetNumberedAt(const QPoint& at)
{
    const QByteArray content =
        "BT /F1 14 Tf " + QByteArray::number(at.x()) + " " + QByteArray::number(at.y()) + " Td (A-101) Tj ET\n";
    return assemblePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 600] /Resources << /Font << /F1 3 0 R >> >> "
                        "/Contents 5 0 R >>",
                        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream"});
}

QStringList names(const SheetSidebarModel& model)
{
    QStringList list;
    for (const SheetInfo& sheet : model.sheets())
        list.append(SheetSidebarModel::name(sheet));
    return list;
}

// Whether the image holds a clearly red pixel.
bool hasRed(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120)
                return true;
        }
    }
    return false;
}

// A drawing of sheets of different widths (800 + 100 × n points by 400).
std::shared_ptr<MarkupCollection> sheetSet(int pages)
{
    QList<TestPage> list;
    for (int i = 0; i < pages; ++i)
        list.append(TestPage{QSizeF(800 + 100 * i, 400)});
    return std::make_shared<MarkupCollection>(PdfDocument::openBytes(makeTestPdf(list), "Set.pdf"));
}

} // namespace

class TestSheetSidebarModel : public QObject
{
    Q_OBJECT

private slots:
    // Title-block labels are read away from the window: the list shows at once with every
    // sheet, and the labels follow.
    void titleBlockLabelsArriveLater()
    {
        const PdfDocument doc = PdfDocument::openBytes(titledPdf({"A-101", "", "S-201"}), "Set.pdf");
        SheetSidebarModel model(doc);
        QSignalSpy changed(&model, &SheetSidebarModel::changed);
        // Nothing read on the worker reaches the model before the event loop runs.
        QCOMPARE(names(model), (QStringList{"Sheet 1", "Sheet 2", "Sheet 3"}));
        QVERIFY(model.isReadingLabels());
        QTRY_VERIFY(!model.isReadingLabels());
        QTRY_COMPARE(names(model), (QStringList{"A-101", "Sheet 2", "S-201"}));
        QVERIFY(changed.count() >= 1);
    }

    // A turned sheet is listed by the label it will have when the drawing is next opened:
    // its title block read for the sheet as it now stands, not a label kept from before the
    // turn; and a title block drawn in the lower right corner survives the turn.
    void aTurnedSheetKeepsItsLabelThroughSaveAndReopen_data()
    {
        QTest::addColumn<QPoint>("textAt");
        QTest::addColumn<int>("quarterTurns");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("lower right, a quarter turn") << QPoint(700, 30) << 1 << "A-101"
                                                     << "A-101";
        QTest::newRow("lower right, a half turn") << QPoint(700, 30) << 2 << "A-101"
                                                  << "A-101";
        QTest::newRow("lower right, turned back a quarter") << QPoint(700, 30) << -1 << "A-101"
                                                            << "A-101";
        // Drawn upper right: a quarter turn brings it to the lower right as shown.
        QTest::newRow("upper right, a quarter turn") << QPoint(720, 565) << 1 << "Sheet 1"
                                                     << "A-101";
        QTest::newRow("upper left, a quarter turn") << QPoint(30, 565) << 1 << "Sheet 1"
                                                    << "Sheet 1";
    }

    void aTurnedSheetKeepsItsLabelThroughSaveAndReopen()
    {
        QFETCH(QPoint, textAt);
        QFETCH(int, quarterTurns);
        QFETCH(QString, before);
        QFETCH(QString, after);
        auto collection =
            std::make_shared<MarkupCollection>(PdfDocument::openBytes(sheetNumberedAt(textAt), "Set.pdf"));
        SheetSidebarModel model(collection->document());
        QTRY_VERIFY(!model.isReadingLabels());
        QCOMPARE(names(model), QStringList{before});

        collection->rotatePages({0}, quarterTurns, QStringLiteral("Rotate sheet"));
        model.refresh();
        QTRY_VERIFY(!model.isReadingLabels());
        QCOMPARE(names(model), QStringList{after});

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Set.pdf"));
        MarkupStore::saveSmallest(collection->document(), path);
        SheetSidebarModel reopened(PdfDocument::open(path));
        QTRY_VERIFY(!reopened.isReadingLabels());
        QCOMPARE(names(reopened), QStringList{after});
    }

    // A label asked for before the worker reaches its sheet is read for that sheet alone, at
    // once; the worker's later report of it changes nothing.
    void aLabelAskedForEarlyIsReadAtOnce()
    {
        const PdfDocument doc = PdfDocument::openBytes(titledPdf({"A-101", "A-102", "", "S-301"}), "Set.pdf");
        SheetSidebarModel model(doc);
        QSignalSpy changed(&model, &SheetSidebarModel::changed);
        QCOMPARE(model.label(3), std::optional<QString>(QStringLiteral("S-301")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(model), (QStringList{"Sheet 1", "Sheet 2", "Sheet 3", "S-301"}));
        QCOMPARE(model.label(2), std::nullopt);
        QCOMPARE(model.label(7), std::nullopt);
        QTRY_VERIFY(!model.isReadingLabels());
        QTRY_COMPARE(names(model), (QStringList{"A-101", "A-102", "Sheet 3", "S-301"}));
    }

    // The sheet the pane turns to is listed by its label at once, while the labels of the
    // sheets before it are still being read.
    void theSheetShownIsNamedAtOnce()
    {
        const PdfDocument doc = PdfDocument::openBytes(titledPdf({"A-101", "A-102", "A-103", "S-301"}), "Set.pdf");
        SheetSidebarModel model(doc);
        ViewerStatus status;
        SheetSidebar sidebar;
        sidebar.setModel(&model);
        sidebar.setStatus(&status);
        status.setSheetNumber(4);
        const auto row = [&sidebar](int r) { return sidebar.listModel()->index(r); };
        QCOMPARE(row(3).data().toString(), QStringLiteral("S-301"));
        QVERIFY(row(3).data(SheetListModel::currentRole).toBool());
        QCOMPARE(row(1).data().toString(), QStringLiteral("Sheet 2"));
        QTRY_COMPARE(row(1).data().toString(), QStringLiteral("A-102"));
    }

    // Thumbnails come when asked for, once per sheet and look: a sheet that moves keeps its
    // image without a render; turning it or watermarking it renders it again. They show the
    // watermark, never the markups.
    void thumbnailsFollowTheSheetsNotTheirPlaces()
    {
        auto collection = sheetSet(3);
        Markup red = rectangleMarkup(0, 0, 0, 800, 400);
        red.style.color = MarkupColor{1, 0, 0, 1};
        red.style.fill = MarkupColor{1, 0, 0, 1};
        collection->add(red, QStringLiteral("Add"));
        SheetSidebarModel model(collection->document());
        QVERIFY(model.thumbnails().isEmpty());
        model.requestThumbnail(0);
        model.requestThumbnail(0);
        model.requestThumbnail(2);
        QCOMPARE(model.renderCount(), 2);
        QTRY_COMPARE(model.thumbnails().size(), 2);
        const QImage first = model.thumbnails().value(0);
        QCOMPARE(first.size(), QSize(320, 160));
        QCOMPARE(model.thumbnails().value(2).size(), QSize(320, 128));
        QVERIFY(!hasRed(first));

        collection->movePages({0}, 3, QStringLiteral("Move sheet"));
        model.refresh();
        QCOMPARE(model.thumbnails().keys().size(), 2);
        QCOMPARE(model.thumbnails().value(2), first);
        QVERIFY(!model.thumbnails().contains(0));
        model.requestThumbnail(2);
        QCOMPARE(model.renderCount(), 2);

        collection->rotatePages({2}, 1, QStringLiteral("Rotate sheet"));
        model.refresh();
        QVERIFY(!model.thumbnails().contains(2));
        model.requestThumbnail(2);
        QCOMPARE(model.renderCount(), 3);
        QTRY_COMPARE(model.thumbnails().value(2).size(), QSize(160, 320));

        WatermarkSpec mark;
        mark.text = QStringLiteral("DRAFT");
        mark.color = MarkupColor{1, 0, 0, 1};
        mark.scale = 3;
        collection->setWatermark(mark, {2}, QStringLiteral("Watermark"));
        model.refresh();
        QVERIFY(!model.thumbnails().contains(2));
        model.requestThumbnail(2);
        QCOMPARE(model.renderCount(), 4);
        QTRY_VERIFY(model.thumbnails().contains(2));
        QVERIFY(hasRed(model.thumbnails().value(2)));
    }

    // The selection and its anchor stay on their sheets when sheets are removed, added or
    // moved, and a removed sheet leaves it; a menu command acts on the whole selection only
    // from a selected sheet.
    void selectionAndTargets()
    {
        auto collection = sheetSet(5);
        SheetSidebarModel model(collection->document());
        // The sheets by their widths: 800 for sheet 1, 900 for sheet 2 and so on.
        const auto selectedWidths = [&collection, &model] {
            QList<int> widths;
            for (const int index : model.selected())
                widths.append(qRound(collection->document().page(index).mediaBox().width()));
            std::sort(widths.begin(), widths.end());
            return widths;
        };
        model.setSelected({4, 1, 3});
        model.setSelectionAnchor(3);
        QCOMPARE(model.actionTargets(3), (QList<int>{1, 3, 4}));
        QCOMPARE(model.actionTargets(2), QList<int>{2});

        collection->removePages({0, 3}, QStringLiteral("Remove sheets"));
        model.refresh();
        QCOMPARE(selectedWidths(), (QList<int>{900, 1200}));
        QCOMPARE(model.selectionAnchor(), std::nullopt);

        model.setSelectionAnchor(2);
        collection->insertBlankPage(QSizeF(500, 500), 1, QStringLiteral("Add blank sheet"));
        model.refresh();
        QCOMPARE(model.selected(), (QSet<int>{0, 3}));
        QCOMPARE(model.selectionAnchor(), std::optional<int>(3));

        // Set after the pages changed and before the model read them again.
        collection->movePages({3}, 0, QStringLiteral("Move sheet"));
        model.setSelected({0, 3});
        model.refresh();
        QCOMPARE(selectedWidths(), (QList<int>{1000, 1200}));
        QCOMPARE(model.selectionAnchor(), std::optional<int>(0));
    }

    // Labels read for an earlier state of the pages are dropped; a model that goes while
    // they are read leaves nothing behind.
    void refreshAndDestructionWhileReading()
    {
        const PdfDocument doc = PdfDocument::openBytes(titledPdf({"A-101", "A-102", "A-103", "A-104"}), "Set.pdf");
        SheetSidebarModel model(doc);
        PdfDocument changing = doc;
        changing.removePage(0);
        model.refresh();
        QTRY_VERIFY(!model.isReadingLabels());
        QTRY_COMPARE(names(model), (QStringList{"A-102", "A-103", "A-104"}));

        auto gone = std::make_unique<SheetSidebarModel>(doc);
        gone.reset();
        // The reading runs to its end and what it sends is delivered to nobody.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestSheetSidebarModel)
#include "TestSheetSidebarModel.moc"

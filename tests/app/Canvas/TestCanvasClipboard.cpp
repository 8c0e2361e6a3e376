// Copy, cut, paste and duplicate of markups, Paste's choice between an image another
// program copied, the markup clipboard and the snip memory, and moving or copying the
// selection to another sheet, on panes over real drawings.
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Editing/MarkupClipboard.h"
#include "Editing/SnipClipboard.h"
#include "Snips/SnipTool.h"

#include "MarkupModel/TriangleSpec.h"
#include "Measurement/MeasurementInfo.h"
#include "Measurement/PageMetadata.h"
#include "Pdf/PdfPage.h"
#include "Persistence/UndoManager.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SystemImagePasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <limits>
#include <memory>

// Registers `std::optional<double>` with the meta-type system so that `QTest` data columns can
// hold it.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Replaces every calibration on the sheet with a single one, as an undoable change named
// "Calibrate".
void calibrate(MarkupCollection& collection, int page, double mmPerPoint)
{
    PageMetadata metadata = collection.metadata(page);
    metadata.calibrations = {PageCalibration{mmPerPoint}};
    collection.setMetadata(metadata, page, QStringLiteral("Calibrate"));
}

Markup lengthAt(int page, double x, double y, double mmPerPoint)
{
    // A horizontal length 100 points long. Its own `mmPerPoint` is what a paste is expected to
    // rewrite for the sheet it lands on.
    Markup markup = makeMarkup(MarkupKind::measurement, {{x, y}, {x + 100, y}}, page);
    markup.measurement = MeasurementInfo::make(MeasurementType::length, mmPerPoint, MeasurementUnit::millimetres);
    return markup;
}

Markup countAt(int page, double x, double y, double mmPerPoint)
{
    // A count with a scale. The tests expect a paste to leave this scale as it was.
    Markup markup = makeMarkup(MarkupKind::measurement, {{x, y}, {x + 20, y + 10}}, page);
    markup.measurement = MeasurementInfo::make(MeasurementType::count, mmPerPoint, MeasurementUnit::millimetres);
    return markup;
}

Markup pageScaleTriangle(int page, double x, double y, double unitsPerPoint)
{
    // A triangle using the page scale, whose units per point are expected to follow the target
    // sheet.
    Markup markup = makeMarkup(MarkupKind::triangle, {{x, y}, {x + 60, y}, {x + 60, y + 40}}, page);
    markup.triangle = TriangleSpec::make({}, unitsPerPoint, true, MeasurementUnit::millimetres, std::nullopt,
                                         TriangleSpec::defaultSpec().labels);
    return markup;
}

Markup snipAt(int page, double x, double y)
{
    // A snip tied to its source sheet by page and rectangle, with a polygon and scale that do not
    // depend on the sheet.
    Markup markup = CanvasPane::rectangle(page, x, y, 80, 60);
    markup.kind = MarkupKind::snip;
    markup.snipSourcePageIndex = page;
    markup.snipSourceRect = PageRect{10, 10, 80, 60};
    markup.snipSourcePolygon = QList<PagePoint>{{10, 10}, {90, 10}, {50, 70}};
    markup.snipSourceMMPerPoint = 1;
    return markup;
}

Markup inGroup(Markup markup, const QUuid& group, std::optional<double> scale = std::nullopt)
{
    // Takes the markup by value and returns the changed copy. A null `scale` leaves the group
    // without a scale of its own.
    markup.groupID = group;
    markup.groupName = QStringLiteral("Group");
    markup.groupMMPerPoint = scale;
    return markup;
}

QSet<QUuid> idsOf(const QList<Markup>& markups)
{
    QSet<QUuid> ids;
    for (const Markup& markup : markups)
        ids.insert(markup.id);
    return ids;
}

QList<Markup> selectedOf(const CanvasPane& pane)
{
    return pane.canvas->selectedMarkups();
}

// Everything on a sheet that was not there before.
QList<Markup> addedOn(const MarkupCollection& collection, int page, const QSet<QUuid>& before)
{
    QList<Markup> added;
    // Draw order keeps the markups in the order they were added, which lets a test compare
    // `pasted[i]` with `sources[i]` by index.
    for (const Markup& markup : collection.markupsInDrawOrder(page)) {
        if (!before.contains(markup.id))
            added.append(markup);
    }
    return added;
}

QByteArray pngBytes()
{
    // A small image encoded to PNG in memory, standing in for an image copied by another program.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An image's size in points at the resolution it states (Qt writes one into every PNG).
QSizeF pointsOf(const QImage& image)
{
    // `dotsPerMeter × 0.0254` is dots per inch, and points are pixels × 72 / dpi. For example, 40
    // pixels at 96 dpi give 30 points.
    return QSizeF(image.width() * 72 / (image.dotsPerMeterX() * 0.0254),
                  image.height() * 72 / (image.dotsPerMeterY() * 0.0254));
}

bool sameSize(const QSizeF& a, const QSizeF& b)
{
    // Compares within 0.01 points, since the sizes come from floating-point resolution arithmetic.
    return std::abs(a.width() - b.width()) < 0.01 && std::abs(a.height() - b.height()) < 0.01;
}

// Puts data on the application's clipboard as another program would.
void putOnClipboard(QMimeData* data)
{
    // The clipboard takes ownership of the data, which is why callers pass a `new` `QMimeData` and
    // never delete it. Processing events delivers the change before the test goes on.
    QGuiApplication::clipboard()->setMimeData(data);
    QCoreApplication::processEvents();
}

// Two drawings, each with its own undo history. The undo managers are declared first, so they are
// built before the panes that use them and destroyed after them.
struct TwoDrawings
{
    UndoManager undoA;
    UndoManager undoB;
    CanvasPane a{CanvasPane::drawing(3, &undoA)};
    CanvasPane b{CanvasPane::drawing(3, &undoB)};
};

} // namespace

class TestCanvasClipboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // Runs before every test. It empties the markup clipboard, the snip memory and the system
    // clipboard.
    void init()
    {
        MarkupClipboard::shared().clear();
        SnipClipboard::shared().clear();
        QGuiApplication::clipboard()->clear();
        QCoreApplication::processEvents();
        // Marks the now-empty system clipboard as already seen, so no test starts with an image
        // counted as newer.
        SystemImagePasteboard::recordInternalCopy();
    }

    void pasteIntoAnotherDrawingTakesTheScaleWhereItLands()
    {
        TwoDrawings d;
        calibrate(*d.a.collection, 0, 1);
        calibrate(*d.b.collection, 1, 2);
        const QUuid scaled = QUuid::createUuid();
        // A scaled group on the other drawing's sheet covers where the second length lands.
        for (const Markup& m : {inGroup(CanvasPane::rectangle(1, 380, 280, 150, 90), scaled, 5.0)})
            d.b.collection->add(m, QStringLiteral("Add"));
        const Markup length = lengthAt(0, 50, 50, 1);
        const Markup inScaledArea = lengthAt(0, 400, 300, 1);
        const Markup count = countAt(0, 50, 150, 1);
        const Markup triangle = pageScaleTriangle(0, 200, 100, 1);
        const Markup snip = snipAt(0, 300, 50);
        const QList<Markup> sources{length, inScaledArea, count, triangle, snip};
        for (const Markup& m : sources)
            d.a.collection->add(m, QStringLiteral("Add"));
        d.a.canvas->select(idsOf(sources));
        d.a.canvas->copySelection();
        // All five are on the markup clipboard, in the order they were selected from `sources`.
        QCOMPARE(MarkupClipboard::shared().markups().size(), 5);

        d.b.view->goToSheet(1);
        CanvasPane::settle();
        // Closes earlier steps so that the undo name checked next belongs to the paste alone.
        d.undoB.closeGroup();
        const QSet<QUuid> before = idsOf(d.b.collection->markups(1));
        d.b.canvas->pasteFromClipboards();
        const QList<Markup> pasted = addedOn(*d.b.collection, 1, before);
        QCOMPARE(pasted.size(), 5);
        // The pasted copies become the selection.
        QCOMPARE(d.b.canvas->selectedIDs(), idsOf(pasted));
        QCOMPARE(d.undoB.undoActionName(), QStringLiteral("Paste"));
        // Index pairing relies on `addedOn` returning the copies in the same order as `sources`.
        for (int i = 0; i < pasted.size(); ++i) {
            const Markup& copy = pasted[i];
            const Markup& source = sources[i];
            QVERIFY(copy.id != source.id);
            QCOMPARE(copy.pageIndex, qint64(1));
            // Another drawing: no offset.
            QCOMPARE(copy.points.first().x, source.points.first().x);
            QCOMPARE(copy.points.first().y, source.points.first().y);
        }
        // The plain length takes the target sheet's calibration of 2, not its source's 1.
        QCOMPARE(pasted[0].measurement->mmPerPoint, 2.0);
        QCOMPARE(pasted[1].measurement->mmPerPoint, 5.0); // inside the scaled group
        QCOMPARE(pasted[2].measurement->mmPerPoint, 1.0); // a count keeps its value
        // The page-scale triangle follows the target sheet in the same way, going from 1 to 2.
        QCOMPARE(pasted[3].triangle->unitsPerPoint, 2.0);
        // The source page and rectangle refer to the other drawing, so they are dropped. The
        // polygon and scale, which stand alone, are kept.
        QVERIFY(!pasted[4].snipSourcePageIndex && !pasted[4].snipSourceRect);
        QCOMPARE(pasted[4].snipSourcePolygon, snip.snipSourcePolygon);
        QCOMPARE(pasted[4].snipSourceMMPerPoint, snip.snipSourceMMPerPoint);

        // One undo takes the whole paste back; the source drawing never changed.
        CanvasPane::settle();
        QVERIFY(d.undoB.undo());
        QVERIFY(addedOn(*d.b.collection, 1, before).isEmpty());
        // The source drawing still holds its five originals.
        QCOMPARE(d.a.collection->markups(0).size(), 5);
    }

    void framesAndLegendsFollowAPasteAndItsUndo()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const QUuid group = QUuid::createUuid();
        Markup a = inGroup(CanvasPane::rectangle(0, 100, 100), group);
        Markup b = inGroup(CanvasPane::rectangle(0, 200, 150), group);
        a.groupFramed = b.groupFramed = true;
        const Markup length = lengthAt(0, 100, 300, 1);
        // A legend on sheet 1, where the pasted length will land.
        Markup legend = makeMarkup(MarkupKind::measurement, {{400, 50}, {400, 50}}, 1);
        legend.measurement = MeasurementInfo::make(MeasurementType::legend, 1, MeasurementUnit::millimetres);
        for (const Markup& m : {a, b, length, legend})
            pane.collection->add(m, QStringLiteral("Add"));
        undo.closeGroup();
        // Re-reads the sheet on each call, since frames come and go with paste, undo and redo.
        const auto framesOn = [&](int page) {
            QList<Markup> frames;
            for (const Markup& m : pane.collection->markups(page))
                if (m.kind == MarkupKind::groupFrame)
                    frames.append(m);
            return frames;
        };
        QCOMPARE(framesOn(0).size(), 1);
        const QString legendBefore = *pane.collection->markup(legend.id)->text;

        // The group with its frame, and the length, pasted on the legend's sheet.
        pane.canvas->select(pane.canvas->groupSelection(a) + QSet<QUuid>{length.id});
        // Four: the two group members, their frame, and the length.
        QCOMPARE(pane.canvas->selectedIDs().size(), 4);
        pane.canvas->copySelection();
        pane.view->goToSheet(1);
        CanvasPane::settle();
        pane.canvas->pasteFromClipboards();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Paste"));
        const QList<Markup> frames = framesOn(1);
        QCOMPARE(frames.size(), 1);
        // The pasted group gets a new ID, so its frame is a new frame and not the original's.
        QVERIFY(frames.first().groupID && frames.first().groupID != group);
        // The legend's text changes because a measurement now lies on its sheet.
        QVERIFY(*pane.collection->markup(legend.id)->text != legendBefore);

        undo.closeGroup();
        QVERIFY(undo.undo());
        QVERIFY(framesOn(1).isEmpty());
        // After the undo, only the legend is left on sheet 1, and its text is restored too.
        QCOMPARE(pane.collection->markups(1).size(), 1);
        QCOMPARE(*pane.collection->markup(legend.id)->text, legendBefore);
        QVERIFY(undo.redo());
        QCOMPARE(framesOn(1).size(), 1);
        // After the redo, five markups: the legend, two members, their frame and the length.
        QCOMPARE(pane.collection->markups(1).size(), 5);
    }

    // In the rows given, the edited group or the markup's own group beats any group lying under
    // it, and the innermost group beats an outer one. Any of these beats the sheet. A value that
    // is not finite or not above zero is passed over.
    void targetScaleRule_data()
    {
        QTest::addColumn<std::optional<double>>("sheet");
        QTest::addColumn<std::optional<double>>("groupUnder");
        QTest::addColumn<std::optional<double>>("innerGroupUnder");
        QTest::addColumn<std::optional<double>>("own");
        QTest::addColumn<std::optional<double>>("edited");
        QTest::addColumn<double>("expected");
        const std::optional<double> none;
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("the sheet's") << std::optional(2.0) << none << none << none << none << 2.0;
        // With no scale anywhere, the length keeps the 1.0 that `lengthAt` gave it.
        QTest::newRow("no scale anywhere: as it was") << none << none << none << none << none << 1.0;
        QTest::newRow("a scaled group under it wins")
            << std::optional(2.0) << std::optional(5.0) << none << none << none << 5.0;
        QTest::newRow("the innermost of nested groups")
            << std::optional(2.0) << std::optional(5.0) << std::optional(7.0) << none << none << 7.0;
        QTest::newRow("its own group's") << std::optional(2.0) << std::optional(5.0) << none << std::optional(3.0)
                                         << none << 3.0;
        QTest::newRow("the edited group's")
            << std::optional(2.0) << std::optional(5.0) << none << none << std::optional(9.0) << 9.0;
        QTest::newRow("its own group's, not finite")
            << std::optional(2.0) << none << none << std::optional(inf) << none << 2.0;
        QTest::newRow("a group under it at 0")
            << std::optional(2.0) << std::optional(0.0) << none << none << none << 2.0;
        QTest::newRow("a group under it, not a number")
            << std::optional(2.0) << std::optional(nan) << none << none << none << 2.0;
        QTest::newRow("the edited group's below 0")
            << std::optional(2.0) << none << none << none << std::optional(-4.0) << 2.0;
    }
    void targetScaleRule()
    {
        QFETCH(std::optional<double>, sheet);
        QFETCH(std::optional<double>, groupUnder);
        QFETCH(std::optional<double>, innerGroupUnder);
        QFETCH(std::optional<double>, own);
        QFETCH(std::optional<double>, edited);
        QFETCH(double, expected);
        CanvasPane pane(CanvasPane::drawing());
        MarkupCollection& collection = *pane.collection;
        // The copies land on sheet 1, so only that sheet's calibration matters.
        if (sheet)
            calibrate(collection, 1, *sheet);
        if (groupUnder)
            collection.add(inGroup(CanvasPane::rectangle(1, 0, 0, 400, 300), QUuid::createUuid(), groupUnder),
                           QStringLiteral("Add"));
        if (innerGroupUnder)
            collection.add(inGroup(CanvasPane::rectangle(1, 80, 80, 120, 60), QUuid::createUuid(), innerGroupUnder),
                           QStringLiteral("Add"));
        if (edited) {
            const QUuid group = QUuid::createUuid();
            // The edited group sits on sheet 2, not on the target sheet, yet the "edited group's"
            // row expects its scale to win.
            collection.add(inGroup(CanvasPane::rectangle(2, 10, 10), group, edited), QStringLiteral("Add"));
            pane.canvas->beginEditingGroup(group);
        }
        Markup length = lengthAt(0, 100, 100, 1);
        if (own)
            length = inGroup(length, QUuid::createUuid(), own);
        // Builds copies for sheet 1 from sheet 0 without adding them to the collection.
        const QList<Markup> made = pane.canvas->copies({length}, 1, 0);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().measurement->mmPerPoint, expected);
        QCOMPARE(made.first().pageIndex, qint64(1));
        // Only the group markups this test added can be on sheet 1, at most two.
        QVERIFY(collection.markups(1).size() <= 2); // nothing added
    }

    void pastesOnTheSourceSheetStepAwayAndOtherSheetsDoNot()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const Markup source = CanvasPane::rectangle(0, 100, 100);
        pane.collection->add(source, QStringLiteral("Add"));
        pane.canvas->select({source.id});
        pane.canvas->copySelection();
        // Moves to the sheet only if needed, pastes, closes the undo step, and returns the pasted
        // markup's top-left relative to the source's (100, 100). It returns (−1, −1) if the
        // selection is not exactly one markup.
        const auto pasteOffset = [&](int sheet) {
            if (pane.view->currentPageIndex() != sheet) {
                pane.view->goToSheet(sheet);
                CanvasPane::settle();
            }
            pane.canvas->pasteFromClipboards();
            undo.closeGroup();
            const QList<Markup> selected = selectedOf(pane);
            if (selected.size() != 1)
                return PagePoint{-1, -1};
            return PagePoint{selected.first().points.first().x - 100, selected.first().points.first().y - 100};
        };
        // Each paste on the source sheet steps a further 12 right and 12 up: 12, 24, then 36.
        QCOMPARE(pasteOffset(0), (PagePoint{12, -12}));
        QCOMPARE(pasteOffset(0), (PagePoint{24, -24}));
        QCOMPARE(pasteOffset(0), (PagePoint{36, -36}));
        // A new copy starts again.
        pane.canvas->select({source.id});
        pane.canvas->copySelection();
        // A fresh copy pasted on another sheet lands with no offset and leaves the nudge count at
        // zero.
        QCOMPARE(pasteOffset(1), (PagePoint{0, 0}));
        QCOMPARE(MarkupClipboard::shared().samePageNudges(), qint64(0));
        // Back on the source sheet, the nudge starts again from a single step.
        QCOMPARE(pasteOffset(0), (PagePoint{12, -12}));
    }

    void aClosedSourceDrawingIsNoOtherDrawingsSource()
    {
        auto first = std::make_unique<CanvasPane>(CanvasPane::drawing());
        const Markup snip = snipAt(0, 100, 100);
        first->collection->add(snip, QStringLiteral("Add"));
        first->canvas->select({snip.id});
        first->canvas->copySelection();
        // The clipboard records which collection its markups came from.
        QVERIFY(MarkupClipboard::shared().cameFrom(*first->collection));
        // Closing the pane releases the drawing, so it can no longer be anyone's source.
        first.reset();

        // Drawings opened afterwards, one of them perhaps where the closed one was.
        QList<std::shared_ptr<MarkupCollection>> later;
        for (int i = 0; i < 4; ++i) {
            later.append(CanvasPane::drawing());
            // None of the later drawings may count as the source, even one that may occupy the
            // same memory.
            QVERIFY(!MarkupClipboard::shared().cameFrom(*later.last()));
        }
        CanvasPane pane(later.first());
        pane.canvas->pasteFromClipboards();
        const QList<Markup> pasted = selectedOf(pane);
        QCOMPARE(pasted.size(), 1);
        // The paste is not onto its own drawing, so it gets no nudge, and the source sheet
        // reference is dropped as for any other drawing.
        QCOMPARE(pasted.first().points, snip.points); // no nudge
        QVERIFY(!pasted.first().snipSourcePageIndex);
        QCOMPARE(MarkupClipboard::shared().samePageNudges(), qint64(0));
    }

    void copiesAreIndependent()
    {
        CanvasPane pane(CanvasPane::drawing());
        const QUuid group = QUuid::createUuid();
        const Markup a = inGroup(CanvasPane::rectangle(0, 100, 100), group);
        const Markup b = inGroup(CanvasPane::rectangle(0, 200, 100), group);
        Markup instance = CanvasPane::rectangle(0, 100, 250);
        instance.groupID = QUuid::createUuid();
        instance.instanceID = QUuid::createUuid();
        instance.instanceMemberID = QUuid::createUuid();
        instance.instanceFrame = InstanceFrame{};
        Markup pinnedOne = CanvasPane::rectangle(0, 300, 250);
        pinnedOne.pinned = true;
        for (const Markup& m : {a, b, instance, pinnedOne})
            pane.collection->add(m, QStringLiteral("Add"));
        pane.canvas->select({a.id, b.id, instance.id, pinnedOne.id});
        pane.canvas->copySelection();

        // Seeded with the source groups, so no copy may reuse them.
        QSet<QUuid> groupsSeen{group, *instance.groupID};
        for (int paste = 0; paste < 2; ++paste) {
            pane.canvas->pasteFromClipboards();
            QList<Markup> copies = selectedOf(pane);
            QCOMPARE(copies.size(), 4);
            // Sorts by x + 2y. The sources give 300, 400, 600 and 800, and one paste shifts all
            // four alike, so the order stays: two members, then the instance copy, then the pinned
            // markup.
            std::sort(copies.begin(), copies.end(), [](const Markup& l, const Markup& r) {
                return l.points.first().x + 2 * l.points.first().y < r.points.first().x + 2 * r.points.first().y;
            });
            // The two members share one new group, never the source's nor another paste's.
            QVERIFY(copies[0].groupID && copies[0].groupID == copies[1].groupID);
            QVERIFY(!groupsSeen.contains(*copies[0].groupID));
            groupsSeen.insert(*copies[0].groupID);
            // The instance copy pastes plain, the pinned markup unpinned.
            QVERIFY(!copies[2].instanceID && !copies[2].instanceMemberID && !copies[2].instanceFrame);
            QVERIFY(!copies[3].pinned);
        }
    }

    void copiesJoinTheEditedGroupOnItsSheetOnly()
    {
        CanvasPane pane(CanvasPane::drawing());
        const QUuid edited = QUuid::createUuid();
        const Markup member = inGroup(CanvasPane::rectangle(0, 100, 100), edited);
        const Markup loose = CanvasPane::rectangle(0, 300, 100);
        for (const Markup& m : {member, loose})
            pane.collection->add(m, QStringLiteral("Add"));
        pane.canvas->select({loose.id});
        pane.canvas->copySelection();
        // Editing begins after the copy, so what counts is the group being edited at paste time.
        pane.canvas->beginEditingGroup(edited);

        pane.canvas->pasteFromClipboards();
        QCOMPARE(selectedOf(pane).first().groupID, std::optional<QUuid>(edited));
        pane.canvas->select({loose.id});
        pane.canvas->duplicateSelection();
        // Duplicate also puts its copy into the edited group.
        QCOMPARE(selectedOf(pane).first().groupID, std::optional<QUuid>(edited));

        pane.view->goToSheet(1);
        CanvasPane::settle();
        pane.canvas->pasteFromClipboards();
        QCOMPARE(selectedOf(pane).first().pageIndex, qint64(1));
        // On another sheet, the copy joins no group, even with the edit still open.
        QVERIFY(!selectedOf(pane).first().groupID);
    }

    void cutCopiesAndDeletesInOneStep()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const Markup a = CanvasPane::rectangle(0, 100, 100);
        const Markup b = CanvasPane::rectangle(0, 200, 100);
        Markup held = CanvasPane::rectangle(0, 300, 100);
        held.pinned = true;
        for (const Markup& m : {a, b, held})
            pane.collection->add(m, QStringLiteral("Add"));
        undo.closeGroup();

        // A pinned markup in the selection: nothing at all.
        pane.canvas->select({a.id, held.id});
        // The whole cut is refused: neither markup is copied or deleted.
        pane.canvas->cutSelection();
        QVERIFY(!MarkupClipboard::shared().hasMarkups());
        QCOMPARE(pane.collection->markups(0).size(), 3);

        pane.canvas->select({a.id, b.id});
        pane.canvas->cutSelection();
        QCOMPARE(idsOf(MarkupClipboard::shared().markups()), (QSet<QUuid>{a.id, b.id}));
        QCOMPARE(idsOf(pane.collection->markups(0)), QSet<QUuid>{held.id});
        QVERIFY(pane.canvas->selectedIDs().isEmpty());
        // The undo name comes from the delete, in the plural for two markups.
        QCOMPARE(undo.undoActionName(), QStringLiteral("Delete markups"));
        undo.closeGroup();
        QVERIFY(undo.undo());
        // Undoing the cut restores both markups on the sheet.
        QCOMPARE(pane.collection->markups(0).size(), 3);

        pane.canvas->select({b.id});
        pane.canvas->cutSelection();
        // A single markup gives the singular name.
        QCOMPARE(undo.undoActionName(), QStringLiteral("Delete markup"));
        // The clipboard holds the cut markup as it was.
        QCOMPARE(MarkupClipboard::shared().markups(), QList<Markup>{b});
    }

    void duplicateCopiesEachOnItsOwnSheet()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const Markup first = CanvasPane::rectangle(0, 100, 100);
        // The second source lies on sheet 2 and is pinned, which duplicate does not refuse.
        Markup second = CanvasPane::rectangle(2, 50, 200);
        second.pinned = true;
        for (const Markup& m : {first, second})
            pane.collection->add(m, QStringLiteral("Add"));
        undo.closeGroup();

        pane.canvas->select({first.id});
        pane.canvas->duplicateSelection();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Duplicate markup"));
        undo.closeGroup();

        pane.canvas->select({first.id, second.id});
        // Duplicate takes both, including the pinned markup.
        pane.canvas->duplicateSelection();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Duplicate markups"));
        const QList<Markup> copies = selectedOf(pane);
        QCOMPARE(copies.size(), 2);
        for (const Markup& copy : copies) {
            const Markup& source = copy.pageIndex == 0 ? first : second;
            // Each copy stays on its own source's sheet, offset 12 right and 12 up.
            QCOMPARE(copy.points.first(), (PagePoint{source.points.first().x + 12, source.points.first().y - 12}));
            QVERIFY(!copy.pinned);
        }
        QCOMPARE(pane.collection->markups(0).size(), 3);
        QCOMPARE(pane.collection->markups(2).size(), 2);
        // The duplicate is one step.
        undo.closeGroup();
        // One undo removes both copies.
        QVERIFY(undo.undo());
        QCOMPARE(pane.collection->markups(0).size(), 2);
        QCOMPARE(pane.collection->markups(2).size(), 1);
    }

    void pasteChoosesTheNewestSource()
    {
        CanvasPane pane(CanvasPane::drawing());
        const Markup source = CanvasPane::rectangle(0, 100, 100);
        pane.collection->add(source, QStringLiteral("Add"));
        // Counts the markups a paste adds to sheet 0.
        const auto pastedMarkups = [&] {
            const int before = pane.collection->markups(0).size();
            pane.canvas->pasteFromClipboards();
            return pane.collection->markups(0).size() - before;
        };
        // Returns the armed entry only while the snip tool is active. The cast relies on the snip
        // tool being a `SnipTool`.
        const auto armed = [&]() -> std::optional<SnipEntry> {
            if (pane.canvas->activeToolKind() != ToolKind::snip)
                return std::nullopt;
            return static_cast<SnipTool*>(pane.canvas->tool(ToolKind::snip))->armedEntry();
        };

        // Nothing anywhere: nothing.
        QCOMPARE(pastedMarkups(), 0);
        QVERIFY(!armed());

        // Markups copied, then an image in another program: the image becomes a snip entry,
        // remembered and armed for placing.
        pane.canvas->select({source.id});
        pane.canvas->copySelection();
        auto* image = new QMimeData;
        image->setData(QStringLiteral("image/png"), pngBytes());
        putOnClipboard(image);
        QVERIFY(SystemImagePasteboard::holdsNewerImage());
        // The image is newer than the markup copy, so Paste takes the image and adds no markups.
        QCOMPARE(pastedMarkups(), 0);
        QCOMPARE(SnipClipboard::shared().entries().size(), 1);
        const SnipEntry entry = SnipClipboard::shared().entries().first();
        QVERIFY(entry.isImportedImage);
        // The entry's page is the image's size in points at its stated resolution.
        QVERIFY(sameSize(SnipEngine::page(entry.data).mediaBox().size(), pointsOf(QImage::fromData(pngBytes()))));
        QVERIFY(entry.label.startsWith(QStringLiteral("Image · ")));
        QCOMPARE(armed(), std::optional<SnipEntry>(entry));
        // Once taken in, the system image no longer counts as newer.
        QVERIFY(!SystemImagePasteboard::holdsNewerImage());

        // The remembered image is newer than the copy: Paste arms it again, pasting nothing.
        pane.canvas->setActiveToolKind(ToolKind::select);
        QCOMPARE(pastedMarkups(), 0);
        QCOMPARE(armed(), std::optional<SnipEntry>(entry));
        pane.canvas->setActiveToolKind(ToolKind::select);

        // Markups copied after the image: they are pasted.
        pane.canvas->select({source.id});
        pane.canvas->copySelection();
        // The markup copy is now the newest source, so one markup is pasted.
        QCOMPARE(pastedMarkups(), 1);

        // A snip remembered after the copy is armed instead.
        SnipEntry capture;
        capture.label = QStringLiteral("Sheet 1 · 60 × 40 mm");
        SnipClipboard::shared().remember(capture);
        pane.canvas->setActiveToolKind(ToolKind::select);
        QCOMPARE(pastedMarkups(), 0);
        QCOMPARE(armed(), std::optional<SnipEntry>(capture));

        // Data that is no image: nothing is remembered, the markups are not pasted instead.
        auto* broken = new QMimeData;
        broken->setData(QStringLiteral("image/png"), "no image");
        putOnClipboard(broken);
        pane.canvas->setActiveToolKind(ToolKind::select);
        QCOMPARE(pastedMarkups(), 0);
        // The unreadable image adds no entry: the count stays at the image and the capture.
        QCOMPARE(SnipClipboard::shared().entries().size(), 2);
    }

    void anImageQtHoldsIsPastedAsPNG()
    {
        CanvasPane pane(CanvasPane::drawing());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        QGuiApplication::clipboard()->setImage(picture);
        QCoreApplication::processEvents();
        // An image set through `QClipboard` counts as a newer image.
        QVERIFY(SystemImagePasteboard::holdsNewerImage());
        pane.canvas->pasteFromClipboards();
        QCOMPARE(SnipClipboard::shared().entries().size(), 1);
        // Wrapped at its size in points at the resolution the image states, its pixels kept.
        const PdfPage pasted = SnipEngine::page(SnipClipboard::shared().entries().first().data);
        QVERIFY(sameSize(pasted.mediaBox().size(), pointsOf(picture)));
        // Drawn at 64 × 48 pixels, it shows the fill colour at a sample point.
        const QImage drawn = pasted.renderTransparent(QTransform(), QRect(0, 0, 64, 48));
        QCOMPARE(drawn.pixelColor(10, 10), QColor(Qt::magenta));
    }

    // The first image file in the list is taken, the extension is matched regardless of case, and
    // a file that does not exist yields nothing.
    void imageFilesOnTheClipboard_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a PDF, then a PNG") << QStringList{"plan.pdf", "photo.png"} << QStringLiteral("photo.png");
        QTest::newRow("a text file alone") << QStringList{"notes.txt"} << QString();
        QTest::newRow("capitals") << QStringList{"SITE.JPG"} << QStringLiteral("SITE.JPG");
        QTest::newRow("a missing image file") << QStringList{"gone.png"} << QString();
    }
    void imageFilesOnTheClipboard()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        CanvasPane pane(CanvasPane::drawing());
        QTemporaryDir folder;
        QList<QUrl> urls;
        for (const QString& name : files) {
            // The missing file is never created, though its URL is still listed.
            if (name != QStringLiteral("gone.png")) {
                QFile file(folder.filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                QImage image(20, 10, QImage::Format_RGB32);
                image.fill(Qt::yellow);
                // Images are saved in the format their extension names; any other file gets text
                // that is not an image.
                if (name.endsWith(QStringLiteral(".png")) || name.endsWith(QStringLiteral(".JPG")))
                    QVERIFY(image.save(&file, name.endsWith(QStringLiteral(".png")) ? "PNG" : "JPG"));
                else
                    file.write("not an image");
            }
            urls.append(QUrl::fromLocalFile(folder.filePath(name)));
        }
        auto* data = new QMimeData;
        data->setUrls(urls);
        // Image data beside files is not looked at.
        data->setData(QStringLiteral("image/png"), pngBytes());
        putOnClipboard(data);
        // There is a newer image only when an image file is usable.
        QCOMPARE(SystemImagePasteboard::holdsNewerImage(), !expected.isEmpty());
        pane.canvas->pasteFromClipboards();
        if (expected.isEmpty()) {
            QVERIFY(SnipClipboard::shared().entries().isEmpty());
            return;
        }
        QCOMPARE(SnipClipboard::shared().entries().size(), 1);
        // The 20 × 10 pixel image at the 96 dpi it states: 15 × 7.5 points.
        const QSizeF size = SnipEngine::page(SnipClipboard::shared().entries().first().data).mediaBox().size();
        QVERIFY(std::abs(size.width() - 15) < 0.01 && std::abs(size.height() - 7.5) < 0.01);
        // Remembered and armed for placing.
        QCOMPARE(pane.canvas->activeToolKind(), ToolKind::snip);
    }

    // Sheet 0 is calibrated at 1 and sheet 2 at 2, so a move must change the scale.
    void moveToSheet()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        calibrate(*pane.collection, 0, 1);
        calibrate(*pane.collection, 2, 2);
        const QUuid group = QUuid::createUuid();
        const Markup a = inGroup(lengthAt(0, 100, 100, 1), group);
        const Markup b = inGroup(lengthAt(0, 100, 200, 1), group);
        const Markup there = CanvasPane::rectangle(2, 300, 300);
        for (const Markup& m : {a, b, there})
            pane.collection->add(m, QStringLiteral("Add"));
        undo.closeGroup();

        // Already there: nothing at all.
        pane.view->goToSheet(2);
        CanvasPane::settle();
        pane.canvas->select({there.id});
        pane.canvas->moveSelectionToSheet(2);
        // The undo name is still the earlier "Add", which shows the move added no step.
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add"));
        // An index without a sheet: nothing.
        pane.canvas->select({a.id});
        // The drawing has sheets 0 to 2, so 3 names no sheet.
        pane.canvas->moveSelectionToSheet(3);
        QCOMPARE(pane.collection->markup(a.id)->pageIndex, qint64(0));

        pane.view->goToSheet(0);
        CanvasPane::settle();
        pane.canvas->select({a.id, b.id, there.id});
        pane.canvas->moveSelectionToSheet(2);
        // Only the two not there yet are counted; ids and group kept, the scale of the sheet taken.
        QCOMPARE(undo.undoActionName(), QStringLiteral("Move markups to sheet"));
        for (const Markup& moved : {*pane.collection->markup(a.id), *pane.collection->markup(b.id)}) {
            QCOMPARE(moved.pageIndex, qint64(2));
            QCOMPARE(moved.groupID, std::optional<QUuid>(group));
            // The moved lengths take sheet 2's scale of 2.
            QCOMPARE(moved.measurement->mmPerPoint, 2.0);
        }
        QCOMPARE(pane.view->currentPageIndex(), 2);
        // The selection keeps all three, including the markup that was already there.
        QCOMPARE(pane.canvas->selectedIDs(), (QSet<QUuid>{a.id, b.id, there.id}));
        // Back returns to the sheet the command came from.
        pane.view->previousView();
        CanvasPane::settle();
        QCOMPARE(pane.view->currentPageIndex(), 0);
        // One undo returns both.
        undo.closeGroup();
        QVERIFY(undo.undo());
        QCOMPARE(pane.collection->markup(a.id)->pageIndex, qint64(0));
        // Undo also returns the scale, back to 1.
        QCOMPARE(pane.collection->markup(b.id)->measurement->mmPerPoint, 1.0);

        // One mover: the singular; a pinned markup anywhere in the selection refuses.
        pane.canvas->select({a.id, there.id});
        // Only `a` actually moves, so the name is singular.
        pane.canvas->moveSelectionToSheet(2);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Move markup to sheet"));
        undo.closeGroup();
        Markup held = *pane.collection->markup(there.id);
        held.pinned = true;
        // The pin is applied through an update, as its own undo step.
        pane.collection->update(held, there, QStringLiteral("Pin markup"));
        undo.closeGroup();
        pane.canvas->select({b.id, there.id});
        pane.canvas->moveSelectionToSheet(2);
        // A pinned markup anywhere in the selection blocks the move, even one already on the
        // target sheet.
        QCOMPARE(pane.collection->markup(b.id)->pageIndex, qint64(0));
    }

    void aMovedInstanceCopyStaysLinkedAndLeavesItsSiblingAlone()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const QUuid family = QUuid::createUuid(), member = QUuid::createUuid();
        const auto copyAt = [&](double x) {
            Markup m = CanvasPane::rectangle(0, x, 100);
            m.groupID = QUuid::createUuid();
            m.instanceID = family;
            m.instanceMemberID = member;
            m.instanceFrame = InstanceFrame{PagePoint{x, 100}, 0, std::nullopt};
            return m;
        };
        const Markup first = copyAt(100), second = copyAt(300);
        for (const Markup& m : {first, second})
            pane.collection->add(m, QStringLiteral("Add"));
        undo.closeGroup();
        // Lets the first instance sync finish before the move.
        CanvasPane::settle();

        pane.canvas->select({second.id});
        pane.canvas->moveSelectionToSheet(1);
        CanvasPane::settle();
        const Markup moved = *pane.collection->markup(second.id);
        QCOMPARE(moved.pageIndex, qint64(1));
        QCOMPARE(moved.instanceID, second.instanceID);
        QCOMPARE(moved.groupID, second.groupID);
        QCOMPARE(*pane.collection->markup(first.id), first);
        // Two steps, the adds and the move: the sync adds no step of its own.
        QCOMPARE(undo.stack()->count(), 2);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Move markup to sheet"));
    }

    void copyToSheet()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const QUuid group = QUuid::createUuid();
        const Markup a = inGroup(CanvasPane::rectangle(0, 100, 100), group);
        Markup b = inGroup(CanvasPane::rectangle(0, 200, 100), group);
        b.pinned = true;
        for (const Markup& m : {a, b})
            pane.collection->add(m, QStringLiteral("Add"));
        undo.closeGroup();

        pane.canvas->select({a.id, b.id});
        // Copying to a sheet takes the pinned markup too, unlike cut and move.
        pane.canvas->copySelectionToSheet(1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Copy markups to sheet"));
        QCOMPARE(pane.view->currentPageIndex(), 1);
        const QList<Markup> copies = pane.collection->markupsInDrawOrder(1);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(pane.canvas->selectedIDs(), idsOf(copies));
        // Both copies share one new group, distinct from the source group.
        QVERIFY(copies[0].groupID && copies[0].groupID == copies[1].groupID && copies[0].groupID != group);
        // No offset, stacked as the originals.
        QCOMPARE(copies[0].points, a.points);
        QCOMPARE(copies[1].points, b.points);
        QVERIFY(!copies[1].pinned);
        undo.closeGroup();

        // Onto the sheet they lie on: exact copies over them.
        pane.canvas->select({a.id});
        // Copied onto its own sheet, the copy lands exactly over its source, unlike duplicate's
        // offset.
        pane.canvas->copySelectionToSheet(0);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Copy markup to sheet"));
        const QList<Markup> over = selectedOf(pane);
        QCOMPARE(over.size(), 1);
        QCOMPARE(over.first().points, a.points);
        QVERIFY(over.first().id != a.id);
        undo.closeGroup();
        QVERIFY(undo.undo());
        // Undo removes the copy, leaving the two originals.
        QCOMPARE(pane.collection->markups(0).size(), 2);
    }
};

QTEST_MAIN(TestCanvasClipboard)
#include "TestCanvasClipboard.moc"

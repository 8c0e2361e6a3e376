/*
 * Checks how CanvasController routes pointer input and converts coordinates. RecordingTool takes
 * the place of the select tool, so each test can see which events reach the picked tool as page
 * points and which are taken first by an armed stamp, an open text edit or a dimension chip.
 * ClickCounter is checked on its own, with given times and with its adjustable clock. Links are
 * followed through QDesktopServices handlers that UrlCatcher stands in for, and other programs'
 * annotations are drawn, hit and converted to markups. One TestSettingsStore is made in
 * initTestCase and lives through every test.
 */
#include "CanvasPane.h"
#include "Near.h"
#include "TestData.h"
#include "TestSettingsStore.h"

#include "Canvas/ClickCounter.h"
#include "Canvas/DimensionEditSession.h"
#include "Foundation/AppSettings.h"
#include "Tools/TextEditingSession.h"

#include "Measurement/PageMetadata.h"
#include "Pdf/PdfObject.h"
#include "Pdf/PdfPage.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStyleHints>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

// A tool that records what reached it.
class RecordingTool : public ToolController
{
public:
    // One entry per callback received: its name, the page point passed in and the event as it
    // arrived.
    struct Call
    {
        QString operation;
        PagePoint point;
        PointerEvent event;
    };
    // Calls in the order they arrived, so tests can compare the sequence and pick entries by
    // index.
    QList<Call> calls;

    using ToolController::ToolController;
    // Each override only appends; none of them changes the canvas, so recording does not alter
    // what follows.
    void mouseDown(const PagePoint& p, const PointerEvent& e) override { calls.append({"down", p, e}); }
    void mouseDragged(const PagePoint& p, const PointerEvent& e) override { calls.append({"drag", p, e}); }
    void mouseUp(const PagePoint& p, const PointerEvent& e) override { calls.append({"up", p, e}); }
    void mouseMoved(const PagePoint& p, const PointerEvent& e) override { calls.append({"move", p, e}); }
    void doubleClick(const PagePoint& p, const PointerEvent& e) override { calls.append({"double", p, e}); }
    void rightMouseDown(const PagePoint& p, const PointerEvent& e) override { calls.append({"right", p, e}); }
};

// Only the button and click count are set; moves use zero clicks and Qt::NoButton.
PointerEvent press(int clicks = 1, Qt::MouseButton button = Qt::LeftButton)
{
    PointerEvent event;
    event.button = button;
    event.clickCount = clicks;
    return event;
}

} // namespace

// Takes the URLs the canvas would open with the system's handler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Found by name through setUrlHandler's "open", so it has to stay a slot with this signature.
    void open(const QUrl& url) { opened.append(url); }
};

class TestCanvasPointer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

    // The canvas owns the tool once it replaces the select tool; the raw pointer stays usable for
    // as long as that canvas keeps it.
    static RecordingTool* recordSelect(CanvasController& canvas)
    {
        auto tool = std::make_unique<RecordingTool>(&canvas);
        RecordingTool* recorder = tool.get();
        canvas.replaceTool(ToolKind::select, std::move(tool));
        return recorder;
    }

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void eventsReachTheActiveToolAsPagePoints()
    {
        CanvasPane pane(CanvasPane::drawing());
        // A scale other than 1 makes overlay and page coordinates differ, so the conversion is
        // really tested.
        pane.view->setScaleFactor(1.5);
        RecordingTool* tool = recordSelect(*pane.canvas);
        // The overlay position of page point (120, 80) on page 0, used for every event below.
        const QPointF at = pane.overlayPointOf({120, 80}, 0);
        pane.canvas->mouseMoved(at, press(0, Qt::NoButton));
        pane.canvas->mouseDown(at, press(1));
        pane.canvas->mouseDragged(at, press(1));
        pane.canvas->mouseUp(at, press(1));
        pane.canvas->mouseDown(at, press(2));
        pane.canvas->mouseDown(at, press(3));
        pane.canvas->rightMouseDown(at, press(1, Qt::RightButton));
        QStringList operations;
        for (const RecordingTool::Call& call : tool->calls) {
            operations << call.operation;
            // Both the point argument and the event's own pagePoint must match the page point
            // within 0.01.
            QVERIFY(near(call.point, {120, 80}, 0.01));
            QVERIFY(near(call.event.pagePoint, {120, 80}, 0.01));
        }
        // Exactly two clicks are a double click; three or more are a press again.
        QCOMPARE(operations, (QStringList{"move", "down", "drag", "up", "double", "down", "right"}));
        // The sixth entry is the triple press, sent on as a plain down that keeps its click count
        // of 3.
        QCOMPARE(tool->calls[5].event.clickCount, 3);
    }

    void anArmedStampOutranksThePickedTool()
    {
        CanvasPane pane(CanvasPane::drawing());
        RecordingTool* tool = recordSelect(*pane.canvas);
        SavedTool stamp;
        // A stamp of a single zero-origin rectangle on page 0.
        stamp.markups = {CanvasPane::rectangle(0, 0, 0)};
        pane.canvas->armStamp(stamp);
        pane.canvas->mouseDown(pane.overlayPointOf({50, 50}, 0), press());
        // While armed, the stamp takes the press and the select tool gets nothing.
        QVERIFY(tool->calls.isEmpty());
        pane.canvas->disarmStamp();
        pane.canvas->mouseDown(pane.overlayPointOf({50, 50}, 0), press());
        QCOMPARE(tool->calls.size(), 1);
    }

    void anOpenTextEditSwallowsThePointer()
    {
        CanvasPane pane(CanvasPane::drawing());
        RecordingTool* tool = recordSelect(*pane.canvas);
        Markup text = CanvasPane::rectangle(0, 10, 10);
        text.kind = MarkupKind::text;
        pane.collection->add(text, QStringLiteral("Add"));
        Markup draft = text;
        draft.text = QStringLiteral("note");
        // An edit of the text markup whose draft holds "note"; the stored markup still has no text
        // until the edit ends.
        pane.canvas->beginTextSession(std::make_unique<TextEditingSession>(pane.canvas.get(), text, draft));
        const QPointF at = pane.overlayPointOf({200, 200}, 0);
        // Moves, drags and right presses leave the edit open and never reach the tool.
        pane.canvas->mouseMoved(at, press(0, Qt::NoButton));
        pane.canvas->mouseDragged(at, press());
        pane.canvas->rightMouseDown(at, press(1, Qt::RightButton));
        QVERIFY(pane.canvas->textSession());
        // A left press ends the edit and stores the draft, but is used up by that: only the next
        // press reaches the tool.
        pane.canvas->mouseDown(at, press());
        QVERIFY(!pane.canvas->textSession());
        QCOMPARE(pane.collection->markup(text.id)->text, QStringLiteral("note"));
        QVERIFY(tool->calls.isEmpty());
        pane.canvas->mouseDown(at, press());
        QCOMPARE(tool->calls.size(), 1);
    }

    void aClickNearADimensionChipOpensItsEdit()
    {
        CanvasPane pane(CanvasPane::drawing());
        RecordingTool* tool = recordSelect(*pane.canvas);
        // A calibrated sheet: the box has chips, so an edit of its width can open.
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{1.0}};
        pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        const Markup shape = CanvasPane::rectangle(0, 100, 100);
        pane.collection->add(shape, QStringLiteral("Add"));
        pane.canvas->select({shape.id});
        // The width of the box; the trailing 0 is kept as given.
        CanvasController::ShapeDimension width{CanvasController::ShapeDimension::Kind::boxWidth, 0};
        // The chip spans x 300 to 340 and y 300 to 316, so its centre line is at y 308.
        const QRectF chip(300, 300, 40, 16);
        // The chip's hit area is given directly, so no painting is needed to place it.
        pane.canvas->setDimensionLabelHitRects({{width, chip}});

        // At x 342.5 the press is 2.5 points right of the chip and still opens its edit, so hits
        // reach past the chip's edge.
        pane.canvas->mouseDown(QPointF(chip.right() + 2.5, chip.center().y()), press());
        QVERIFY(pane.canvas->session<DimensionEditSession>());
        QCOMPARE(pane.canvas->session<DimensionEditSession>()->dimension, width);
        QVERIFY(tool->calls.isEmpty());
        // Any other click ends the edit before the tool sees it.
        pane.canvas->mouseDown(QPointF(chip.right() + 10, chip.center().y()), press());
        QVERIFY(!pane.canvas->session<DimensionEditSession>());
        QCOMPARE(tool->calls.size(), 1);
        // A double click on the chip goes to the tool.
        pane.canvas->mouseDown(chip.center(), press(2));
        QVERIFY(!pane.canvas->session<DimensionEditSession>());
        QCOMPARE(tool->calls.last().operation, QStringLiteral("double"));
    }

    void theRotationGrabSitsBelowOrAboveTheSelection()
    {
        CanvasPane pane(CanvasPane::drawing());
        // A 60 by 40 box at (100, 100) on page 0.
        Markup shape = CanvasPane::rectangle(0, 100, 100, 60, 40);
        pane.collection->add(shape, QStringLiteral("Add"));
        pane.canvas->select({shape.id});
        const QRectF box = *pane.canvas->overlayRect(PageRect{100, 100, 60, 40}, 0);
        // The grab sits 34 overlay points below the selection's bottom edge, at its horizontal
        // centre.
        const QPointF below(box.center().x(), box.bottom() + 34);
        QVERIFY(pane.canvas->isOnRotationGrab(below));
        // The grab reaches exactly 8 points sideways: 8 is on it, 8.01 is off it.
        QVERIFY(pane.canvas->isOnRotationGrab(below + QPointF(8, 0)));
        QVERIFY(!pane.canvas->isOnRotationGrab(below + QPointF(8.01, 0)));

        Markup length = CanvasPane::rectangle(0, 300, 100, 60, 40);
        length.kind = MarkupKind::measurement;
        length.measurement = MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::millimetres);
        pane.collection->add(length, QStringLiteral("Add"));
        pane.canvas->select({length.id});
        // With a measurement selected the properties bar goes below, so the grab moves to 34
        // points above the top edge.
        QVERIFY(pane.canvas->propertiesBarPrefersBelow());
        const QRectF lengthBox = *pane.canvas->overlayRect(PageRect{300, 100, 60, 40}, 0);
        QVERIFY(pane.canvas->isOnRotationGrab(QPointF(lengthBox.center().x(), lengthBox.top() - 34)));

        Markup pinned = shape;
        pinned.pinned = true;
        // update takes the new markup and then the one it replaces.
        pane.collection->update(pinned, shape, QStringLiteral("Pin"));
        pane.canvas->select({shape.id});
        // A pinned markup has no rotation handle, so the place that was on the grab no longer is.
        QVERIFY(!pane.canvas->rotationHandlePoint({pinned}));
        QVERIFY(!pane.canvas->isOnRotationGrab(below));
    }

    void clickCounts_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<QList<int>>("counts");
        const QPointF p(10, 10);
        // Presses 100 ms apart at one place keep counting up, 1 to 4; the count does not stop at a
        // double click.
        QTest::newRow("quick presses") << QList<int>{0, 100, 200, 300} << QList<QPointF>{p, p, p, p}
                                       << QList<int>{1, 2, 3, 4};
        // 5000 ms between presses starts the count again at 1.
        QTest::newRow("too slow") << QList<int>{0, 5000} << QList<QPointF>{p, p} << QList<int>{1, 1};
        // A press 20 points away starts again at 1, and so does the press back at the first place.
        QTest::newRow("moved away") << QList<int>{0, 100, 200} << QList<QPointF>{p, p + QPointF(20, 0), p}
                                    << QList<int>{1, 1, 1};
    }

    void clickCounts()
    {
        QFETCH(QList<int>, times);
        QFETCH(QList<QPointF>, positions);
        QFETCH(QList<int>, counts);
        ClickCounter counter;
        for (int i = 0; i < times.size(); ++i)
            QCOMPARE(counter.press(Qt::LeftButton, positions[i], times[i]), counts[i]);
        // A press of another button only 1 ms after the last still counts as a first click.
        QCOMPARE(counter.press(Qt::RightButton, positions.last(), times.last() + 1), 1);
    }

    // Presses at the present moment read the counter's clock: moving it on past the
    // double-click interval parts two presses as the time would, without waiting.
    void pressesNowFollowTheCountersClock()
    {
        // The system's double-click interval, the limit the counter's clock is moved past below.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const QPointF p(10, 10);
        ClickCounter counter;
        // With no time given, presses read the counter's clock, so two in a row count 1 then 2.
        QCOMPARE(counter.press(Qt::LeftButton, p), 1);
        QCOMPARE(counter.press(Qt::LeftButton, p), 2);
        const qint64 before = ClickCounter::clock();
        // Moving the clock just past the interval parts the next press from the last one, so it
        // counts 1.
        ClickCounter::advanceClock(interval + 1);
        QVERIFY(ClickCounter::clock() >= before + interval + 1);
        QCOMPARE(counter.press(Qt::LeftButton, p), 1);
        // A clock moved on by less keeps the click going.
        ClickCounter::advanceClock(interval / 4);
        QCOMPARE(counter.press(Qt::LeftButton, p), 2);
    }

    void viewPointsBecomePagePoints()
    {
        CanvasPane pane(CanvasPane::drawing());
        pane.view->setScaleFactor(2);
        // View distances are divided by the scale: 6 / 2 = 3 and 6 / 0.5 = 12 page points.
        QCOMPARE(pane.canvas->pageDistance(6), 3.0);
        pane.view->setScaleFactor(0.5);
        QCOMPARE(pane.canvas->pageDistance(6), 12.0);
        // A controller with no view attached leaves distances unchanged and maps pages to the
        // overlay by the identity.
        CanvasController unattached(CanvasPane::drawing());
        QCOMPARE(unattached.pageDistance(6), 6.0);
        QVERIFY(unattached.pageToOverlayTransform(0).isIdentity());
    }

    void pagePointsBecomeOverlayPoints()
    {
        CanvasPane pane(CanvasPane::drawing());
        pane.view->setScaleFactor(1.25);
        // The page-to-overlay transform must agree with the view's own conversion within 1e-6.
        const QTransform transform = pane.canvas->pageToOverlayTransform(0);
        const QPointF expected = pane.view->convertToView(QPointF(40, 70), 0);
        const QPointF mapped = transform.map(QPointF(40, 70));
        QVERIFY(std::hypot(mapped.x() - expected.x(), mapped.y() - expected.y()) < 1e-6);
        // An index past the last page converts on the current sheet; a rectangle has no fallback.
        QCOMPARE(*pane.canvas->overlayPoint({40, 70}, 17), *pane.canvas->overlayPoint({40, 70}, 0));
        QVERIFY(!pane.canvas->overlayRect(PageRect{0, 0, 10, 10}, 17));
        // The inverse conversion brings the overlay point back to (40, 70).
        const std::optional<PagePoint> back = pane.canvas->pagePoint(expected);
        QVERIFY(back && near(*back, {40, 70}, 1e-6));
    }

    void continuousDisplayWorksOnThePageUnderThePointer()
    {
        // Continuous display shows several pages at once, so the page under the pointer decides
        // the current one; the default is set back at the end.
        AppSettings::instance().setValue(QStringLiteral("pageDisplayMode"), QStringLiteral("continuous"));
        CanvasPane pane(CanvasPane::drawing());
        // A small scale, so that points on both pages are reached in the overlay.
        pane.view->setScaleFactor(0.4);
        QCOMPARE(pane.canvas->currentPageIndex(), 0);
        const QPointF onSecond = pane.overlayPointOf({300, 200}, 1);
        pane.canvas->mouseMoved(onSecond, press(0, Qt::NoButton));
        QCOMPARE(pane.canvas->currentPageIndex(), 1);
        // While something is selected a move leaves the sheet alone; a press does not.
        pane.canvas->select({QUuid::createUuid()});
        const QPointF onFirst = pane.overlayPointOf({300, 200}, 0);
        pane.canvas->mouseMoved(onFirst, press(0, Qt::NoButton));
        QCOMPARE(pane.canvas->currentPageIndex(), 1);
        pane.canvas->mouseDown(onFirst, press());
        QCOMPARE(pane.canvas->currentPageIndex(), 0);
        // Back in page-by-page display, the canvas's current page follows the view's again.
        AppSettings::instance().setValue(QStringLiteral("pageDisplayMode"), QStringLiteral("pageByPage"));
        QCOMPARE(pane.canvas->currentPageIndex(), pane.view->currentPageIndex());
    }

    // --- Links ---------------------------------------------------------------------------

    void linksAreFollowed()
    {
        // Three 600 by 400 pages; all links below are put on the first.
        const PdfDocument document = PdfDocument::openBytes(makeTestPdf(QList<TestPage>(3, TestPage{QSizeF(600, 400)})),
                                                            QStringLiteral("links.pdf"));
        PdfPage first = document.page(0);
        auto link = [&](const QRectF& rect) { return first.createAnnotation("Link", rect); };
        // An explicit destination array on a page: XYZ with left 100, top 300 and zoom 0, or Fit.
        auto destination = [&](const PdfObject& page, bool withPoint) {
            PdfObject array = document.newArray();
            array.append(page);
            if (withPoint) {
                array.appendName("XYZ");
                array.appendNumber(100);
                array.appendNumber(300);
                array.appendNumber(0);
            } else {
                array.appendName("Fit");
            }
            return array;
        };
        auto uriAction = [&](const QString& uri) {
            PdfObject action = document.newDictionary();
            action.putName("S", "URI");
            action.putTextString("URI", uri);
            return action;
        };
        // A link whose Dest points at the third page (index 2).
        PdfObject toThird = link(QRectF(10, 10, 40, 20));
        toThird.put("Dest", destination(document.page(2).object(), true));
        // A GoTo action whose destination is the second page (index 1).
        PdfObject goTo = link(QRectF(100, 10, 40, 20));
        PdfObject goToAction = document.newDictionary();
        goToAction.putName("S", "GoTo");
        goToAction.put("D", destination(document.page(1).object(), false));
        goTo.put("A", goToAction);
        PdfObject https = link(QRectF(200, 10, 40, 20));
        // The scheme is upper case; the URL passed to the handler keeps it as written.
        https.put("A", uriAction(QStringLiteral("HTTPS://example.com/sheet")));
        PdfObject mail = link(QRectF(300, 10, 40, 20));
        mail.put("A", uriAction(QStringLiteral("mailto:someone@example.com")));
        // Its Dest is a page dictionary that is not in the document's pages; followLink fails even
        // though the link also has a URI action, and that action is not opened.
        PdfObject elsewhere = link(QRectF(400, 10, 40, 20));
        PdfObject stray = document.addDictionary();
        stray.putName("Type", "Page");
        elsewhere.put("Dest", destination(stray, true));
        elsewhere.put("A", uriAction(QStringLiteral("https://example.com")));

        CanvasPane pane(std::make_shared<MarkupCollection>(document));
        UrlCatcher catcher;
        // https and mailto URLs go to the catcher instead of the system's handlers.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");

        pane.view->setScaleFactor(0.5); // 6 view points are 12 page points
        // Page point (30, 40) is 10 points below the link's rectangle (x 10 to 50, y 10 to 30),
        // within the 12-point tolerance; (30, 43) is 13 points out and finds nothing.
        const std::optional<PdfObject> found = pane.canvas->linkAnnotation({30 + 0, 40});
        QVERIFY(found && found->sameAs(toThird));
        QVERIFY(!pane.canvas->linkAnnotation({30, 43}));
        QVERIFY(!pane.canvas->foreignAnnotation({30, 40})); // links are not converted

        QVERIFY(pane.canvas->followLink(toThird));
        QCOMPARE(pane.view->currentPageIndex(), 2);
        QVERIFY(pane.canvas->followLink(goTo));
        QCOMPARE(pane.view->currentPageIndex(), 1);
        QVERIFY(pane.canvas->followLink(https));
        // A mailto link is not followed, and its URL never reaches the catcher.
        QVERIFY(!pane.canvas->followLink(mail));
        QVERIFY(!pane.canvas->followLink(elsewhere));
        // Of the three URI links only the https one was opened, once.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("HTTPS://example.com/sheet"))});
        // The handlers are removed so later tests are not routed to this catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }

    // --- Other programs' annotations -------------------------------------------------------

    void otherProgramsAnnotationsAreDrawnByTheCanvas()
    {
        const QString path = testdata::path("annotations/openoffice_highlight-stamp-strikeout-text.pdf");
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(path));
        CanvasPane pane(collection);
        // The collection keeps other programs' annotations from being drawn as the page itself
        // shows them.
        QVERIFY(collection->hidesAnnotations());
        const QList<PdfObject> foreign = collection->foreignAnnotations(0);
        const QList<PdfObject> drawn = collection->canvasDrawnForeignAnnotations(0);
        QVERIFY(!drawn.isEmpty());
        bool highlightKeptOnPage = false;
        // The highlight stays with the sheet and is not drawn by the canvas; any other kind but
        // Popup is not shown by the sheet.
        for (const PdfObject& annotation : foreign) {
            if (annotation.name("Subtype") == QByteArray("Highlight")) {
                highlightKeptOnPage = true;
                QVERIFY(collection->shouldDisplay(annotation));
                for (const PdfObject& d : drawn)
                    QVERIFY(!d.sameAs(annotation));
            } else if (annotation.name("Subtype") != QByteArray("Popup")) {
                QVERIFY(!collection->shouldDisplay(annotation));
            }
        }
        QVERIFY(highlightKeptOnPage);

        // The canvas draws each of them where it lies on the sheet.
        QImage image(pane.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            pane.canvas->drawForeignAnnotations(0, painter);
        }
        int inked = 0;
        for (const PdfObject& annotation : drawn) {
            // Each drawn annotation's Rect is mapped from page 0 into the view and clipped to the
            // image before its pixels are counted.
            const QRectF rect = pane.view->pageToView(0).mapRect(*annotation.rect("Rect")).intersected(image.rect());
            for (int y = int(rect.top()); y < int(rect.bottom()); ++y) {
                for (int x = int(rect.left()); x < int(rect.right()); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0)
                        ++inked;
                }
            }
        }
        QVERIFY(inked > 0);

        // The sheet view keeps drawing the highlight, multiplied with the page.
        QImage sheet(pane.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // A white image: any pixel in a highlight's rectangle that is not white was tinted by it.
        sheet.fill(Qt::white);
        {
            QPainter painter(&sheet);
            pane.canvas->drawSheetAnnotations(0, painter, QRectF(sheet.rect()));
        }
        int tinted = 0;
        for (const PdfObject& annotation : foreign) {
            if (annotation.name("Subtype") != QByteArray("Highlight"))
                continue;
            const QRectF rect = pane.view->pageToView(0).mapRect(*annotation.rect("Rect")).intersected(sheet.rect());
            for (int y = int(rect.top()); y < int(rect.bottom()); ++y) {
                for (int x = int(rect.left()); x < int(rect.right()); ++x) {
                    if (sheet.pixel(x, y) != qRgb(255, 255, 255))
                        ++tinted;
                }
            }
        }
        QVERIFY(tinted > 0);

        // The topmost annotation under a point is found, grown by the tolerance.
        const PdfObject last = drawn.last();
        const QRectF rect = *last.rect("Rect");
        const std::optional<PdfObject> hit = pane.canvas->foreignAnnotation(PagePoint::fromQPointF(rect.center()));
        QVERIFY(hit);
    }

    // Another program's annotation becomes an editable markup, selected alone, as one undo
    // step; one that cannot be converted leaves the selection as it was.
    void anotherProgramsAnnotationIsMadeEditable()
    {
        UndoManager undo;
        auto collection = std::make_shared<MarkupCollection>(
            PdfDocument::open(testdata::path("annotations/openoffice_highlight-stamp-strikeout-text.pdf")));
        // Changes of the collection are recorded in this undo manager, so its groups and action
        // names can be checked.
        collection->setUndoManager(&undo);
        CanvasPane pane(collection);
        std::optional<PdfObject> stamp;
        // The last Stamp annotation on page 0 is the one converted.
        for (const PdfObject& annotation : collection->foreignAnnotations(0)) {
            if (annotation.name("Subtype") == QByteArray("Stamp"))
                stamp = annotation;
        }
        QVERIFY(stamp);
        const qsizetype foreignBefore = collection->foreignAnnotations(0).size();
        const Markup other = CanvasPane::rectangle(0, 100, 100);
        collection->add(other, QStringLiteral("Add"));
        // Another markup is selected first, so the conversion has to replace the selection.
        pane.canvas->select({other.id});
        // Closing the group keeps the earlier add out of the conversion's undo step.
        undo.closeGroup();

        pane.canvas->convertForeignAnnotation(*stamp);
        QCOMPARE(pane.canvas->selectedIDs().size(), 1);
        const QUuid converted = *pane.canvas->selectedIDs().cbegin();
        QVERIFY(converted != other.id);
        QCOMPARE(collection->markup(converted)->pageIndex, 0);
        // The converted annotation is no longer counted among page 0's foreign annotations.
        QVERIFY(collection->foreignAnnotations(0).size() < foreignBefore);
        undo.closeGroup();
        // The conversion is a single undo step under this name.
        QCOMPARE(undo.undoActionName(), QStringLiteral("Make markup editable"));

        // Converted already, it is no longer another program's: nothing changes.
        pane.canvas->convertForeignAnnotation(*stamp);
        // The second conversion leaves the selection on the converted markup, and the top undo
        // step is still the first conversion's.
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{converted});
        undo.closeGroup();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Make markup editable"));
    }
};

// Makes the application and runs every private slot of TestCanvasPointer as a test.
QTEST_MAIN(TestCanvasPointer)
#include "TestCanvasPointer.moc"

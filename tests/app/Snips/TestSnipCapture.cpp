// Snips as a user takes them: S or W picks a capture tool, drags and clicks on the overlay
// cut the sheet into a remembered snip, Ctrl V arms the newest one, and a click or a drag
// places it, in its own drawing or in another; a placed snip is saved and read back.
#include "CanvasPane.h"
#include "OverlayInput.h"

#include "DetailLibrary/DetailLibraryController.h"
#include "Editing/SnipClipboard.h"
#include "Measurement/PageMetadata.h"
#include "Snips/PolygonSnipTool.h"
#include "Snips/SnipCaptureBar.h"
#include "Snips/SnipTool.h"
#include "Widgets/ChromePanel.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/UndoManager.h"
#include "SnipEngine/SnipEngine.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString planFile = QStringLiteral("drawings/interior-plan_A101_A2.pdf");
const QString elevationsFile = QStringLiteral("drawings/interior-elevations_A201_A1.pdf");

struct SnipPane
{
    UndoManager undo;
    CanvasPane pane;

    explicit SnipPane(const QString& file, double scale = 1) : pane(open(file, &undo))
    {
        // The scale stays as set: the view no longer fits the sheet when laid out again.
        pane.view->takeViewFromFitting();
        pane.view->setScaleFactor(scale);
        CanvasPane::settle();
    }
    static std::shared_ptr<MarkupCollection> open(const QString& file, UndoManager* undo)
    {
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(testdata::path(file)));
        collection->setUndoManager(undo);
        return collection;
    }
    CanvasController& canvas() { return *pane.canvas; }
    MarkupCollection& collection() { return *pane.collection; }
    QWidget* overlay() { return pane.overlay; }
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    // The page point in the middle of the pane.
    PagePoint middle() { return *pane.canvas->pagePoint(QPointF(pane.overlay->rect().center())); }
    // The middle character of sheet 1's text, shown in the middle of the pane.
    PagePoint middleOfText()
    {
        const QList<PdfTextChar> characters = collection().document().page(0).textChars();
        if (characters.isEmpty())
            return middle();
        const QPointF c = characters[characters.size() / 2].box.center();
        centreOn({c.x(), c.y()});
        return {c.x(), c.y()};
    }
    // Shows the page point in the middle of the pane.
    void centreOn(const PagePoint& p)
    {
        pane.view->scrollContent(pane.view->convertToView(QPointF(p.x, p.y), 0) -
                                 QRectF(pane.view->viewport()->rect()).center());
        CanvasPane::settle();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(pane.view.get(), Qt::Key(key), modifiers);
    }
    // A drag on the overlay between two page points of sheet 1.
    void drag(const PagePoint& from, const PagePoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        OverlayInput::waitPastDoubleClick();
        OverlayInput::drag(overlay(), at(from), at(to), modifiers);
    }
    void click(const PagePoint& p)
    {
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(overlay(), at(p));
    }
    // Undo steps so far, the open one closed first.
    int steps()
    {
        undo.closeGroup();
        return undo.stack()->index();
    }
    SnipTool* snipTool() { return static_cast<SnipTool*>(pane.canvas->tool(ToolKind::snip)); }
};

// The newest remembered snip; fails when there is none.
SnipEntry newest()
{
    const std::optional<SnipEntry> entry = SnipClipboard::shared().latest();
    if (!entry)
        QTest::qFail("no snip remembered", __FILE__, __LINE__);
    return entry.value_or(SnipEntry{});
}

// A capture of sheet 1 of the plan, 60 × 80 points (half diagonal 50) about centre.
SnipEntry captureOf(SnipPane& p, const PagePoint& centre)
{
    p.key(Qt::Key_S);
    p.drag({centre.x - 30, centre.y - 40}, {centre.x + 30, centre.y + 40});
    return newest();
}

} // namespace

class TestSnipCapture : public QObject
{
    Q_OBJECT

private slots:
    void init() { SnipClipboard::shared().clear(); }
    void cleanup() { SnipClipboard::shared().clear(); }

    // S, a drag of 60 × 40 mm over text of sheet 1: the newest entry names it and carries
    // its text and provenance, the pane is back in Select and the capture is offered 14
    // points under the release; the drawing is unchanged.
    void aRectangleCapture()
    {
        SnipPane p(planFile);
        const PdfPage sheet = p.collection().document().page(0);
        const QList<PdfTextChar> characters = sheet.textChars();
        QVERIFY(!characters.isEmpty());
        const PdfTextChar& character = characters[characters.size() / 2];
        const QPointF c = character.box.center();
        p.centreOn({c.x(), c.y()});
        const int steps = p.steps();

        p.key(Qt::Key_S);
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::snip);
        const PagePoint from{c.x() - 85.05, c.y() - 56.7};
        const PagePoint to{c.x() + 85.05, c.y() + 56.7};
        p.drag(from, to);

        QCOMPARE(SnipClipboard::shared().entries().size(), 1);
        const SnipEntry entry = newest();
        QCOMPARE(entry.label, QString::fromUtf8("Sheet 1 · 60 × 40 mm"));
        QVERIFY(std::abs(entry.sourceRect.x - from.x) < 0.01 && std::abs(entry.sourceRect.y - from.y) < 0.01);
        QVERIFY(std::abs(entry.sourceRect.width - 170.1) < 0.01 && std::abs(entry.sourceRect.height - 113.4) < 0.01);
        QCOMPARE(entry.sourcePageIndex, std::optional<qint64>(0));
        QCOMPARE(entry.sourceCollectionID, std::optional<QUuid>(p.collection().drawingID()));
        QCOMPARE(entry.sourcePageGeneration, std::optional<quint64>(p.collection().pageStructureGeneration()));
        QVERIFY(!entry.isImportedImage);
        QVERIFY(!entry.preview.isNull());
        QVERIFY(entry.sourceText);
        QVERIFY(entry.sourceText->contains(QString::fromUcs4(&character.character, 1)));
        QCOMPARE(entry.sourceDocumentName, std::optional<QString>(QStringLiteral("interior-plan_A101_A2.pdf")));
        QVERIFY(entry.sourceSheetLabel && !entry.sourceSheetLabel->isEmpty());
        const QSizeF payload = SnipEngine::page(entry.data).mediaBox().size();
        QVERIFY(std::abs(payload.width() - entry.sourceRect.width) < 0.01);
        QVERIFY(std::abs(payload.height() - entry.sourceRect.height) < 0.01);

        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        QCOMPARE(p.steps(), steps);
        const auto& offer = p.canvas().snipCaptureOffer();
        QVERIFY(offer);
        QCOMPARE(offer->entry.id, entry.id);
        QCOMPARE(offer->pageIndex, 0);
        QCOMPARE(offer->overlayPoint, p.at(to));
        ChromePanel* bar = p.pane.overlay->panel(MarkupOverlayView::Bar::capture);
        QVERIFY(bar && bar->isVisible());
        const QPointF release = p.overlay()->mapTo(p.overlay()->window(), p.at(to));
        QVERIFY(std::abs(bar->geometry().top() - (release.y() + 14)) <= 1);

        // Escape closes the offer; the entry stays.
        p.key(Qt::Key_Escape);
        QVERIFY(!p.canvas().snipCaptureOffer());
        QCOMPARE(SnipClipboard::shared().entries().size(), 1);
    }

    // The bar under a capture: "Copied" only closes it (Ctrl V then arms the capture),
    // "File as detail" closes it and files the entry, which stays remembered; another sheet
    // closes it. A screen reader reads both buttons.
    void theCaptureBar()
    {
        SnipPane p(planFile);
        QList<QUuid> filed;
        SnipCaptureBar::fileAsDetail() = [&filed](const SnipEntry& entry) { filed.append(entry.id); };
        const auto bar = [&] {
            return qobject_cast<SnipCaptureBar*>(p.pane.overlay->panel(MarkupOverlayView::Bar::capture)->content());
        };
        const auto shown = [&] { return p.pane.overlay->panel(MarkupOverlayView::Bar::capture)->isVisible(); };
        QVERIFY(bar());
        for (QToolButton* button : {bar()->copiedButton(), bar()->fileButton()}) {
            QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(button);
            QVERIFY(readable);
            QCOMPARE(readable->text(QAccessible::Name), button->text());
        }
        QCOMPARE(bar()->copiedButton()->text(), QString::fromUtf8("Copied — Ctrl V pastes"));

        const SnipEntry first = captureOf(p, p.middle());
        QVERIFY(shown());
        QTest::mouseClick(bar()->copiedButton(), Qt::LeftButton);
        QVERIFY(!p.canvas().snipCaptureOffer());
        QVERIFY(!shown());
        QVERIFY(filed.isEmpty());
        p.canvas().pasteFromClipboards();
        QCOMPARE(p.snipTool()->armedEntry()->id, first.id);
        p.key(Qt::Key_Escape);
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);

        const SnipEntry second = captureOf(p, p.middle());
        QVERIFY(shown());
        QTest::mouseClick(bar()->fileButton(), Qt::LeftButton);
        QCOMPARE(filed, QList<QUuid>{second.id});
        QVERIFY(!shown());
        QCOMPARE(newest().id, second.id);

        // Another sheet closes it without filing.
        p.collection().insertBlankPage(QSizeF(600, 400), 1, QStringLiteral("Add sheet"));
        captureOf(p, p.middle());
        QVERIFY(shown());
        p.pane.view->goToPage(1);
        CanvasPane::settle();
        QVERIFY(!p.canvas().snipCaptureOffer());
        QVERIFY(!shown());
        QCOMPARE(filed.size(), 1);
        SnipCaptureBar::fileAsDetail() = {};
    }

    // "File as detail" on the capture bar names the detail after the sheet it was cut from:
    // the sheet's own label when it has one, else its number; the entry stays remembered.
    void fileAsDetailNamesTheDetailAfterItsSheet_data()
    {
        QTest::addColumn<QString>("sheetLabel"); // empty: the sheet has none
        QTest::addColumn<QString>("name");
        QTest::newRow("a labelled sheet") << QStringLiteral("S-201") << QString::fromUtf8("Detail — S-201");
        QTest::newRow("a sheet without a label") << QString() << QString::fromUtf8("Detail — Sheet 1");
    }
    void fileAsDetailNamesTheDetailAfterItsSheet()
    {
        QFETCH(QString, sheetLabel);
        QFETCH(QString, name);
        SnipPane p(planFile);
        if (!sheetLabel.isEmpty()) {
            PageMetadata metadata = p.collection().metadata(0);
            metadata.sheetLabel = sheetLabel;
            p.collection().setMetadata(metadata, 0, QStringLiteral("Label sheet"));
            CanvasPane::settle();
        }
        QStringList filed;
        SnipCaptureBar::fileAsDetail() = [&filed](const SnipEntry& entry) {
            filed.append(DetailLibraryController::record(entry, 0).name);
        };
        const auto restore = qScopeGuard([] { SnipCaptureBar::fileAsDetail() = {}; });
        const SnipEntry captured = captureOf(p, p.middle());
        auto* bar = qobject_cast<SnipCaptureBar*>(p.pane.overlay->panel(MarkupOverlayView::Bar::capture)->content());
        QVERIFY(bar && bar->isVisible());
        QTest::mouseClick(bar->fileButton(), Qt::LeftButton);
        QCOMPARE(filed, QStringList{name});
        QCOMPARE(newest().id, captured.id);
    }

    // Sizes in view points (the pane at scale 2): each side must exceed 8 of them.
    void capturesSize_data()
    {
        QTest::addColumn<QSizeF>("viewPoints");
        QTest::addColumn<bool>("captures");
        QTest::newRow("8 × 50") << QSizeF(8, 50) << false;
        QTest::newRow("50 × 8") << QSizeF(50, 8) << false;
        QTest::newRow("9 × 9") << QSizeF(9, 9) << true;
        QTest::newRow("a click") << QSizeF(0, 0) << false;
    }
    void capturesSize()
    {
        QFETCH(QSizeF, viewPoints);
        QFETCH(bool, captures);
        SnipPane p(planFile, 2);
        const QPointF start = QRectF(p.overlay()->rect()).center();
        p.key(Qt::Key_S);
        OverlayInput::drag(p.overlay(), start, start + QPointF(viewPoints.width(), viewPoints.height()));
        QCOMPARE(SnipClipboard::shared().entries().size(), captures ? 1 : 0);
        // A capture that cut nothing leaves the tool ready for the next drag.
        QCOMPARE(p.canvas().activeToolKind(), captures ? ToolKind::select : ToolKind::snip);
        if (captures)
            QVERIFY(std::abs(newest().sourceRect.width - viewPoints.width() / 2) < 0.01);
    }

    // Nine captures in a row: the memory keeps the newest eight, newest first, each with
    // its thumbnail; the first is dropped.
    void aNinthCaptureDropsTheOldest()
    {
        SnipPane p(planFile);
        const PagePoint o = p.middle();
        QList<QUuid> captured;
        for (int i = 0; i < 9; ++i)
            captured.append(captureOf(p, {o.x + 4 * i, o.y}).id);
        const QList<SnipEntry> entries = SnipClipboard::shared().entries();
        QCOMPARE(entries.size(), 8);
        QCOMPARE(entries.first().id, captured.last());
        QVERIFY(std::none_of(entries.begin(), entries.end(),
                             [&](const SnipEntry& entry) { return entry.id == captured.first(); }));
        QVERIFY(std::none_of(entries.begin(), entries.end(),
                             [](const SnipEntry& entry) { return entry.preview.isNull(); }));
    }

    // Shift squares the capture about its start, each side keeping its direction.
    void shiftSquaresTheCapture()
    {
        SnipPane p(planFile);
        const PagePoint o = p.middle();
        p.key(Qt::Key_S);
        p.drag(o, {o.x + 30, o.y - 10}, Qt::ShiftModifier);
        const PageRect r = newest().sourceRect;
        QVERIFY(std::abs(r.x - o.x) < 0.01 && std::abs(r.y - (o.y - 30)) < 0.01);
        QVERIFY(std::abs(r.width - 30) < 0.01 && std::abs(r.height - 30) < 0.01);
        QCOMPARE(SnipTool::squared({0, 0}, {-5, 20}), (PagePoint{-20, 20}));
    }

    // W: clicks set vertices; a click within 7 view points of the first of three or more
    // closes the polygon, one further away adds a vertex; a double click with two vertices
    // captures nothing.
    void aPolygonCapture_data()
    {
        QTest::addColumn<double>("closingOffset");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<bool>("closes");
        QTest::newRow("7 from the first of four") << 7.0 << 4 << true;
        QTest::newRow("7.1 from the first of four") << 7.1 << 4 << false;
        QTest::newRow("on the first of two") << 0.0 << 2 << false;
        QTest::newRow("on the first of three") << 0.0 << 3 << true;
    }
    void aPolygonCapture()
    {
        QFETCH(double, closingOffset);
        QFETCH(int, vertices);
        QFETCH(bool, closes);
        SnipPane p(planFile, 2);
        const PagePoint o = p.middle();
        const QList<PagePoint> corners{{o.x, o.y}, {o.x + 40, o.y}, {o.x + 40, o.y + 30}, {o.x, o.y + 30}};
        p.key(Qt::Key_W);
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::snipPolygon);
        for (int i = 0; i < vertices; ++i)
            p.click(corners[i]);
        auto* tool = static_cast<PolygonSnipTool*>(p.canvas().tool(ToolKind::snipPolygon));
        QCOMPARE(tool->vertices().size(), vertices);
        // closingOffset view points (scale 2) right of the first vertex.
        p.click({o.x + closingOffset / 2, o.y});
        if (!closes) {
            QCOMPARE(tool->vertices().size(), vertices + 1);
            QVERIFY(SnipClipboard::shared().entries().isEmpty());
            p.key(Qt::Key_Escape);
            QVERIFY(tool->vertices().isEmpty());
            return;
        }
        QCOMPARE(SnipClipboard::shared().entries().size(), 1);
        const SnipEntry entry = newest();
        QCOMPARE(entry.sourcePolygon->size(), vertices);
        QVERIFY(std::abs(entry.sourceRect.width - 40) < 0.01 && std::abs(entry.sourceRect.height - 30) < 0.01);
        QCOMPARE(entry.label.left(8), QStringLiteral("Sheet 1 "));
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        QVERIFY(tool->vertices().isEmpty());
        QVERIFY(p.canvas().snipCaptureOffer());
    }

    // Two vertices finished by a double click on the second: the press adds nothing new
    // and the polygon of two points cuts nothing.
    void aPolygonOfTwoVerticesCutsNothing()
    {
        SnipPane p(planFile);
        const PagePoint o = p.middle();
        p.key(Qt::Key_W);
        p.click(o);
        OverlayInput::waitPastDoubleClick();
        const QPoint second = p.at({o.x + 50, o.y + 50}).toPoint();
        OverlayInput::click(p.overlay(), second);
        QTest::mouseDClick(p.overlay(), Qt::LeftButton, {}, second);
        QVERIFY(SnipClipboard::shared().entries().isEmpty());
        QVERIFY(static_cast<PolygonSnipTool*>(p.canvas().tool(ToolKind::snipPolygon))->vertices().isEmpty());
    }

    // Ctrl V in another drawing arms the newest capture; a click places one "Paste snip"
    // at its captured size, background removed, without a link to a sheet of the other
    // drawing; in its own drawing the link stays until its sheets move.
    void pastingInAnotherDrawingAndInItsOwn()
    {
        SnipPane plan(planFile);
        const SnipEntry entry = captureOf(plan, plan.middle());
        SnipPane elevations(elevationsFile);
        const int steps = elevations.steps();
        elevations.canvas().pasteFromClipboards();
        QCOMPARE(elevations.canvas().activeToolKind(), ToolKind::snip);
        QCOMPARE(elevations.snipTool()->armedEntry()->id, entry.id);
        const PagePoint here = elevations.middle();
        elevations.click(here);

        QCOMPARE(elevations.steps(), steps + 1);
        QCOMPARE(elevations.undo.undoActionName(), QStringLiteral("Paste snip"));
        const QList<Markup> placed = elevations.canvas().selectedMarkups();
        QCOMPARE(placed.size(), 1);
        const Markup snip = placed.first();
        QCOMPARE(snip.kind, MarkupKind::snip);
        QVERIFY(snip.snipRemovesBackground.value_or(false));
        QVERIFY(!snip.snipSourcePageIndex && !snip.snipSourceRect);
        const QRectF box = snip.geometryBounds().qRectF();
        QVERIFY(std::abs(box.width() - 60) < 0.01 && std::abs(box.height() - 80) < 0.01);
        QVERIFY(std::abs(box.center().x() - here.x) < 0.01 && std::abs(box.center().y() - here.y) < 0.01);
        QCOMPARE(elevations.canvas().activeToolKind(), ToolKind::select);

        // In the plan itself the source stays linked.
        plan.canvas().pasteFromClipboards();
        plan.click(plan.middle());
        const Markup own = plan.canvas().selectedMarkups().value(0);
        QCOMPARE(own.snipSourcePageIndex, std::optional<qint64>(0));
        QCOMPARE(own.snipSourceRect, std::optional<PageRect>(entry.sourceRect));

        // Once the plan's sheets have changed, the same entry pastes as from elsewhere.
        plan.collection().insertBlankPage(QSizeF(600, 400), 0, QStringLiteral("Add sheet"));
        plan.undo.closeGroup();
        plan.pane.view->goToPage(1);
        CanvasPane::settle();
        plan.canvas().pasteFromClipboards();
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(plan.overlay(), QRectF(plan.overlay()->rect()).center());
        const Markup after = plan.canvas().selectedMarkups().value(0);
        QCOMPARE(after.kind, MarkupKind::snip);
        QVERIFY(!after.snipSourcePageIndex && !after.snipSourceRect);
    }

    // A drag from the centre sets the size: its length over the snip's half diagonal (50
    // points here) is the scale; up to 6 view points (the pane at scale 2) it is a click.
    void pasteScale_data()
    {
        QTest::addColumn<double>("dragViewPoints");
        QTest::addColumn<double>("scale");
        QTest::newRow("100 points") << 200.0 << 2.0;
        QTest::newRow("50 points") << 100.0 << 1.0;
        QTest::newRow("6 view points") << 6.0 << 1.0;
        QTest::newRow("7 view points") << 7.0 << 0.07;
    }
    void pasteScale()
    {
        QFETCH(double, dragViewPoints);
        QFETCH(double, scale);
        SnipPane plan(planFile, 2);
        captureOf(plan, plan.middle());
        SnipPane other(elevationsFile, 2);
        other.canvas().pasteFromClipboards();
        const QPointF from = QRectF(other.overlay()->rect()).center() - QPointF(120, 0);
        OverlayInput::waitPastDoubleClick();
        OverlayInput::drag(other.overlay(), from, from + QPointF(dragViewPoints, 0));
        const Markup snip = other.canvas().selectedMarkups().value(0);
        QCOMPARE(snip.kind, MarkupKind::snip);
        const QRectF box = snip.geometryBounds().qRectF();
        QVERIFY2(std::abs(box.width() - 60 * scale) < 0.01, qPrintable(QString::number(box.width())));
        QVERIFY(std::abs(box.height() - 80 * scale) < 0.01);
    }

    // A snip pasted into another drawing, saved and opened again: MuPDF draws the saved
    // annotation with the captured sheet content.
    void aPastedSnipIsSavedAndReadBack()
    {
        SnipPane plan(planFile);
        const PagePoint o = plan.middleOfText();
        const SnipEntry entry = captureOf(plan, o);
        SnipPane other(elevationsFile);
        other.canvas().pasteFromClipboards();
        const PagePoint here = other.middle();
        other.click(here);
        const QUuid id = other.canvas().selectedMarkups().value(0).id;

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pasted.pdf"));
        other.collection().withAnnotationsDisplayed(
            [&] { MarkupStore::saveSmallest(other.collection().document(), path); });
        const PdfDocument reopened = PdfDocument::open(path);
        const QList<Markup> markups = MarkupStore::markups(reopened);
        const auto saved = std::find_if(markups.begin(), markups.end(), [&](const Markup& m) { return m.id == id; });
        QVERIFY(saved != markups.end());
        QCOMPARE(saved->snipData, std::optional<QByteArray>(entry.data));

        // The annotation as a reader draws it shows the captured region's ink: the same
        // dark pixels as the source sheet there, at 2 pixels per point.
        const PdfPage page = reopened.page(0);
        const double s = 2;
        const QRectF media = page.mediaBox();
        const QRect clip(int((here.x - 30 - media.left()) * s), int((media.bottom() - (here.y + 40)) * s), int(60 * s),
                         int(80 * s));
        const QImage drawn = page.renderAnnotations(page.annotations(), s, clip);
        const PdfPage source = plan.collection().document().page(0);
        const QRectF sourceMedia = source.mediaBox();
        const QRect sourceClip(int((o.x - 30 - sourceMedia.left()) * s), int((sourceMedia.bottom() - (o.y + 40)) * s),
                               int(60 * s), int(80 * s));
        const QImage original = source.render(s, sourceClip);
        QVERIFY(!drawn.isNull() && !original.isNull());
        int inked = 0, matched = 0;
        for (int y = 4; y < original.height() - 4; y += 2) {
            for (int x = 4; x < original.width() - 4; x += 2) {
                if (qGray(original.pixel(x, y)) > 128)
                    continue;
                ++inked;
                // The two clips start at whole pixels: allow a pixel of registration.
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = qAlpha(drawn.pixel(x + dx, y + dy)) > 64;
                matched += found ? 1 : 0;
            }
        }
        QVERIFY2(inked > 20, "the captured region holds linework");
        QVERIFY2(matched * 10 >= inked * 8, qPrintable(QStringLiteral("%1 of %2").arg(matched).arg(inked)));
    }
};

QTEST_MAIN(TestSnipCapture)
#include "TestSnipCapture.moc"

/*
 * Exercises the text highlight tool on real PDF drawings from the test data: a double click on a
 * word, a drag over two lines, presses away from and near text, a page rotated by 90 degrees, and
 * the yellow tint in the view until undo. HighlightPane opens a document into a MarkupCollection
 * tied to its own UndoManager, shows page 0 at scale 1 and selects the tool. The free helpers find
 * a word's characters in the page's text, unite their boxes and test whether a point lies in a
 * highlight's runs. Targets come from the PDF's own text, not fixed coordinates.
 */
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestData.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Tools/TextHighlightTool.h"

#include "Pdf/PdfPage.h"
#include "Persistence/UndoManager.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

QString interiorPlan()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
}

QString rotatedPages()
{
    return testdata::path("unusual/rotate-90-180-270-360.pdf");
}

// A pane over a real drawing with the text highlight tool, its own undo manager.
struct HighlightPane
{
    // Declared before the pane so it is built first, since collectionOf is given its address.
    UndoManager undo;
    CanvasPane pane;

    explicit HighlightPane(const QString& path) : pane(collectionOf(path, &undo))
    {
        CanvasPane::settle();
        pane.view->zoomIn();
        pane.view->setScaleFactor(1);
        pane.view->goToPage(0);
        CanvasPane::settle();
        pane.canvas->setActiveToolKind(ToolKind::textHighlight);
    }

    // Static so it can run in the member initialiser list; the undo manager is attached before the
    // pane, so the tool's highlights land on this stack.
    static std::shared_ptr<MarkupCollection> collectionOf(const QString& path, UndoManager* undo)
    {
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(path));
        collection->setUndoManager(undo);
        return collection;
    }

    QWidget* overlay() { return pane.overlay; }
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    // Lets tests pass PDF character boxes, which are QRectF, straight to the overlay mapping.
    QPointF at(const QPointF& p) { return at(PagePoint::fromQPointF(p)); }
    QList<Markup> markups() { return pane.collection->markups(0); }
    QUndoStack* stack() { return undo.stack(); }
    // Brings a page point to the middle of the view.
    void show(const QPointF& p)
    {
        // Scrolls by the gap between the point's overlay position and the overlay's centre.
        pane.view->scrollContent(at(p) - QPointF(pane.overlay->rect().center()));
        CanvasPane::settle();
    }
};

// The characters of the first place on page 0 where the word stands.
QList<PdfTextChar> wordChars(const PdfPage& page, const QString& word)
{
    const QList<PdfTextChar> chars = page.textChars();
    // Tries every start index; a match needs each character equal and on the same line as the
    // first, so a word split across lines is never found.
    for (qsizetype i = 0; i + word.size() <= chars.size(); ++i) {
        bool match = true;
        for (qsizetype k = 0; k < word.size() && match; ++k)
            match = chars[i + k].character == char32_t(word[k].unicode()) && chars[i + k].line == chars[i].line;
        if (match)
            return chars.mid(i, word.size());
    }
    // An empty list when the word is absent; callers check its size or emptiness.
    return {};
}

QRectF unitedBoxes(const QList<PdfTextChar>& chars)
{
    // Starts null, so the first united box becomes the result.
    QRectF all;
    for (const PdfTextChar& c : chars)
        all = all.united(c.box);
    return all;
}

bool covers(const QList<PageRect>& runs, const QPointF& p)
{
    for (const PageRect& run : runs) {
        // Half a unit of margin on each side, so a centre lying on a run's edge still counts.
        if (run.qRectF().adjusted(-0.5, -0.5, 0.5, 0.5).contains(p))
            return true;
    }
    return false;
}

} // namespace

class TestTextHighlightTool : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }
    void init() { AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false); }

    void aDoubleClickHighlightsAWord()
    {
        HighlightPane p(interiorPlan());
        const QList<PdfTextChar> word = wordChars(p.pane.collection->document().page(0), QStringLiteral("FERRARA"));
        // All 7 letters were found on one line.
        QCOMPARE(word.size(), 7);
        const QRectF box = unitedBoxes(word);
        // The first press reads the sheet's text, which under a sanitizer or a loaded machine
        // may take longer than a double click allows: the interval is widened for this pair.
        QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        // Widened to 60000 ms; the scope guard restores the old interval on every exit, including
        // an early return from a failed check.
        hints->setMouseDoubleClickInterval(60000);
        const auto restore = qScopeGuard([hints, interval] { hints->setMouseDoubleClickInterval(interval); });
        OverlayInput::click(p.overlay(), p.at(box.center()));
        OverlayInput::click(p.overlay(), p.at(box.center()));
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Highlight text"));
        QCOMPARE(p.markups().size(), 1);
        const Markup highlight = p.markups().first();
        QCOMPARE(highlight.kind, MarkupKind::textHighlight);
        QCOMPARE(highlight.text, std::optional<QString>(QStringLiteral("FERRARA")));
        const QList<PageRect> runs = highlight.textHighlightRects();
        // A one-line word gives exactly one run, and every letter centre lies in it.
        QCOMPARE(runs.size(), 1);
        for (const PdfTextChar& c : word)
            QVERIFY(covers(runs, c.box.center()));
        QCOMPARE(p.pane.canvas->selectedIDs(), QSet<QUuid>{highlight.id});
        // The new highlight is selected and the tool returns to select.
        QCOMPARE(p.pane.canvas->activeToolKind(), ToolKind::select);
    }

    void aDragOverTwoLinesGivesRunsOnBoth()
    {
        HighlightPane p(interiorPlan());
        const PdfPage page = p.pane.collection->document().page(0);
        // "STUDENTI:" and the name on the next line below it.
        const QList<PdfTextChar> first = wordChars(page, QStringLiteral("STUDENTI:"));
        const QList<PdfTextChar> second = wordChars(page, QStringLiteral("CORBASCIO"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const QRectF a = unitedBoxes(first), b = unitedBoxes(second);
        // From the left edge of the first letter to the middle of the last.
        const QRectF start = first.first().box;
        // The drag starts 0.3 units inside the first letter's left edge at its mid-height and ends
        // at the centre of the last letter below.
        OverlayInput::drag(p.overlay(), p.at(QPointF(start.left() + 0.3, start.center().y())),
                           p.at(second.last().box.center()));
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 1);
        const Markup highlight = p.markups().value(0);
        const QList<PageRect> runs = highlight.textHighlightRects();
        QVERIFY(covers(runs, a.center()));
        QVERIFY(covers(runs, b.center()));
        // No run reaches from one line to the other.
        for (const PageRect& run : runs) {
            const QRectF r = run.qRectF();
            // A run containing both centres would have bridged the two lines.
            QVERIFY(!(r.contains(a.center()) && r.contains(b.center())));
        }
        // Only containment is checked, since the drag stops halfway through the last letter.
        QVERIFY2(highlight.text && highlight.text->contains(QStringLiteral("STUDENTI")),
                 qPrintable(highlight.text.value_or(QStringLiteral("(none)"))));
    }

    void aPressAwayFromTextStartsNothing()
    {
        HighlightPane p(interiorPlan());
        const PdfPage page = p.pane.collection->document().page(0);
        const QList<PdfTextChar> chars = page.textChars();
        // A spot at least 20 points from every character.
        std::optional<QPointF> empty;
        const QRectF media = page.mediaBox();
        // Steps of 17 from 40 inside the media box edges, stopping at the first point whose 40 by
        // 40 square touches no character box.
        for (double y = media.top() + 40; y < media.bottom() - 40 && !empty; y += 17) {
            for (double x = media.left() + 40; x < media.right() - 40 && !empty; x += 17) {
                const QRectF around(x - 20, y - 20, 40, 40);
                if (std::none_of(chars.begin(), chars.end(),
                                 [&](const PdfTextChar& c) { return around.intersects(c.box); }))
                    empty = QPointF(x, y);
            }
        }
        QVERIFY(empty);
        OverlayInput::press(p.overlay(), p.at(*empty));
        auto* tool = static_cast<TextHighlightTool*>(p.pane.canvas->activeTool());
        // A press away from text starts no highlight.
        QVERIFY(!tool->hasWorkInProgress());
        // A 200-unit drag and release from there still adds nothing.
        OverlayInput::dragTo(p.overlay(), p.at(*empty + QPointF(200, 0)));
        OverlayInput::release(p.overlay(), p.at(*empty + QPointF(200, 0)));
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 0);
    }

    void nearTextAPressStarts_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("beside");
        QTest::addColumn<bool>("starts");
        // 8 view points: 8 page points at zoom 1, 4 at zoom 2.
        QTest::addRow("zoom 1, 6 pt") << 1.0 << 6.0 << true;
        QTest::addRow("zoom 2, 3 pt") << 2.0 << 3.0 << true;
        // 6 units at zoom 2 is 12 view points, past the 8, so no highlight starts; 6 at zoom 1 and
        // 3 at zoom 2 are both 6 view points, inside it.
        QTest::addRow("zoom 2, 6 pt") << 2.0 << 6.0 << false;
    }

    void nearTextAPressStarts()
    {
        QFETCH(double, zoom);
        QFETCH(double, beside);
        QFETCH(bool, starts);
        HighlightPane p(interiorPlan());
        p.pane.view->setScaleFactor(zoom);
        CanvasPane::settle();
        const QList<PdfTextChar> word = wordChars(p.pane.collection->document().page(0), QStringLiteral("FERRARA"));
        const QRectF last = word.last().box;
        // Pressed the given distance to the right of the last letter, at its mid-height.
        OverlayInput::press(p.overlay(), p.at(QPointF(last.right() + beside, last.center().y())));
        QCOMPARE(p.pane.canvas->activeTool()->hasWorkInProgress(), starts);
    }

    void aRotatedPageIsCoveredAsShown()
    {
        HighlightPane p(rotatedPages());
        const PdfPage page = p.pane.collection->document().page(0);
        // Page 0 of this file carries a 90 degree rotation.
        QCOMPARE(page.rotation(), 90);
        const QList<PdfTextChar> word = wordChars(page, QStringLiteral("habibi"));
        QCOMPARE(word.size(), 6);
        const QRectF box = unitedBoxes(word);
        OverlayInput::click(p.overlay(), p.at(box.center()));
        OverlayInput::click(p.overlay(), p.at(box.center()));
        CanvasPane::settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Highlight text"));
        const Markup highlight = p.markups().value(0);
        QCOMPARE(highlight.text, std::optional<QString>(QStringLiteral("habibi")));
        const QList<PageRect> runs = highlight.textHighlightRects();
        for (const PdfTextChar& c : word)
            QVERIFY(covers(runs, c.box.center()));
        // The run follows the rotated line: as long as the word, as thick as its letters.
        QCOMPARE(runs.size(), 1);
        // Both sides of the run match the united letter boxes within 2 units.
        QVERIFY(std::abs(runs[0].width - box.width()) < 2 && std::abs(runs[0].height - box.height()) < 2);
    }

    void aHighlightTintsTheSheetUntilUndone()
    {
        HighlightPane p(interiorPlan());
        const QList<PdfTextChar> word = wordChars(p.pane.collection->document().page(0), QStringLiteral("FERRARA"));
        const QRectF box = unitedBoxes(word);
        p.show(box.center());
        // The grab forces a paint before the pending tile count is read; true once no tiles are
        // waiting.
        const auto tilesIn = [&] { return (p.pane.view->viewport()->grab(), p.pane.view->pendingTileCount()) == 0; };
        // The paper between the letters, in the view's pixels.
        const auto paperColour = [&] {
            const QImage sheet = p.pane.view->viewport()->grab().toImage();
            // The word's box in view pixels, normalised because mapping may flip the corner order.
            const QRect area = QRectF(p.at(box.topLeft()), p.at(box.bottomRight())).normalized().toAlignedRect();
            int yellow = 0, white = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    // Scaled by the device pixel ratio, since the grabbed image has more pixels
                    // than the view has points on high-density screens.
                    const QColor c = sheet.pixelColor(QPoint(x, y) * sheet.devicePixelRatio());
                    // Yellow means red and green above 200 with blue below 200; white means all
                    // three above 230.
                    if (c.red() > 200 && c.green() > 200 && c.blue() < 200)
                        ++yellow;
                    else if (c.red() > 230 && c.green() > 230 && c.blue() > 230)
                        ++white;
                }
            }
            return std::pair{yellow, white};
        };
        QTRY_VERIFY(tilesIn());
        const auto before = paperColour();
        QVERIFY(before.second > 0);
        // Before highlighting, the area shows paper and no yellow.
        QCOMPARE(before.first, 0);
        OverlayInput::click(p.overlay(), p.at(box.center()));
        OverlayInput::click(p.overlay(), p.at(box.center()));
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 1);
        QTRY_VERIFY(tilesIn());
        const auto tinted = paperColour();
        // More yellow pixels than half the white ones seen before.
        QVERIFY2(tinted.first > before.second / 2, qPrintable(QStringLiteral("%1 yellow").arg(tinted.first)));
        p.stack()->undo();
        CanvasPane::settle();
        QTRY_VERIFY(tilesIn());
        // After undo the counts match the first reading exactly.
        QCOMPARE(paperColour(), before);
    }
};

QTEST_MAIN(TestTextHighlightTool)
#include "TestTextHighlightTool.moc"

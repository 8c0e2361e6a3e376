#include "EditingPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Canvas/DimensionEditSession.h"
#include "Foundation/AppSettings.h"
#include "Tools/DistanceBarContent.h"
#include "Tools/MoveCopyBar.h"
#include "Widgets/ChromePanel.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"

#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

using Kind = CanvasController::ShapeDimension::Kind;

// A pane at a zoom over one sheet of 600 × 400 points, shown turned by rotate degrees,
// calibrated at 0.5 mm per page point.
struct ChipPane : EditingPane
{
    explicit ChipPane(int rotate = 0, double zoom = 1) : EditingPane({TestPage{QSizeF(600, 400), rotate}}, 0.5, zoom) {}
    explicit ChipPane(const QList<TestPage>& pages, double zoom) : EditingPane(pages, 0.5, zoom) {}

    QStringList texts(const Markup& m)
    {
        QStringList result;
        for (const CanvasController::DimensionLabel& label : canvas().dimensionLabels(m))
            result.append(label.text);
        return result;
    }
    // Draws the overlay, which lays the chips out where a click finds them.
    void draw()
    {
        pane.overlay->grab();
        CanvasPane::settle();
    }
    std::optional<QRectF> chipRect(Kind kind)
    {
        for (const CanvasController::DimensionLabelHit& hit : canvas().dimensionLabelHitRects()) {
            if (hit.dimension.kind == kind)
                return hit.rect;
        }
        return std::nullopt;
    }
};

Markup ellipse(double wPoints, double hPoints)
{
    return makeMarkup(MarkupKind::ellipse, {{100, 100}, {100 + wPoints, 100 + hPoints}});
}

} // namespace

class TestDimensionChips : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase()
    {
        m_store = std::make_unique<TestSettingsStore>();
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }

    void chipTexts()
    {
        ChipPane p;
        // A 100 × 40 point box at 0.5 mm per point: 50 by 20 mm.
        const Markup box = CanvasPane::rectangle(0, 100, 100, 100, 40);
        QCOMPARE(p.texts(box), (QStringList{QStringLiteral("50"), QStringLiteral("20")}));
        QCOMPARE(p.canvas().boxSizeReadout({100, 100}, {200, 140}, 0), QStringLiteral("50 × 20 mm"));
        // A circle within half a millimetre shows its diameter alone.
        QCOMPARE(p.texts(ellipse(80, 80.6)), QStringList{QStringLiteral("Ø 40")});
        QCOMPARE(p.texts(ellipse(80, 82)), (QStringList{QStringLiteral("40"), QStringLiteral("41")}));
        // Small values keep one decimal.
        Markup fine = makeMarkup(MarkupKind::line, {{100, 100}, {100, 130}});
        QCOMPARE(p.texts(fine), QStringList{QStringLiteral("15")});
        fine.groupMMPerPoint = 0.25;
        QCOMPARE(p.texts(fine), QStringList{QStringLiteral("7.5")});
        // Pinned markups, other kinds and unscaled sheets get none; a group's own scale counts.
        Markup pinned = box;
        pinned.pinned = true;
        QVERIFY(p.texts(pinned).isEmpty());
        QVERIFY(p.texts(textMarkup(0, PageRect{100, 100, 100, 40}, QStringLiteral("Note"))).isEmpty());
        Markup scaled = box;
        scaled.groupID = QUuid::createUuid();
        scaled.groupMMPerPoint = 2;
        QCOMPARE(p.texts(scaled), (QStringList{QStringLiteral("200"), QStringLiteral("80")}));
    }

    void shortSegmentsGetChipsOnlyZoomedIn()
    {
        const Markup polyline = makeMarkup(MarkupKind::polyline, {{100, 100}, {120, 100}, {120, 200}});
        ChipPane one;
        // The 20 point segment is 20 view points on screen at zoom 1: no chip.
        QCOMPARE(one.canvas().dimensionLabels(polyline).size(), 1);
        QCOMPARE(one.canvas().dimensionLabels(polyline).first().dimension.segment, 1);
        ChipPane two(0, 2);
        QCOMPARE(two.canvas().dimensionLabels(polyline).size(), 2);
    }

    void segmentChipsSitAwayFromTheShape()
    {
        ChipPane p;
        const Markup polygon = makeMarkup(MarkupKind::polygon, {{100, 100}, {300, 100}, {200, 250}});
        const QList<CanvasController::DimensionLabel> labels = p.canvas().dimensionLabels(polygon);
        QCOMPARE(labels.size(), 3);
        // The bottom edge (page y 100, lowest on screen): its chip lies below it.
        const QPointF bottom = p.pane.overlayPointOf({200, 100}, 0);
        QVERIFY(labels[0].center.y() > bottom.y());
        // A lone line's chip lies above it.
        const Markup line = makeMarkup(MarkupKind::line, {{100, 300}, {300, 300}});
        QVERIFY(p.canvas().dimensionLabels(line).first().center.y() < p.pane.overlayPointOf({200, 300}, 0).y());
    }

    void aChipClickEditsTheDimension()
    {
        ChipPane p;
        const Markup box = p.add(CanvasPane::rectangle(0, 100, 100, 100, 40));
        p.canvas().select({box.id});
        p.draw();
        const std::optional<QRectF> width = p.chipRect(Kind::boxWidth);
        QVERIFY(width);
        OverlayInput::click(p.pane.overlay, width->center());
        QVERIFY(p.canvas().session<DimensionEditSession>());
        QCOMPARE(p.bar()->identity(),
                 QStringLiteral("dimension-") + box.id.toString(QUuid::WithoutBraces) + QStringLiteral("-boxWidth"));
        QCOMPARE(p.bar()->distanceBar()->labelText(), QStringLiteral("Width"));
        QLineEdit* edit = p.bar()->field();
        QTRY_VERIFY(edit->hasFocus());
        // The value shows selected: typing replaces it.
        QCOMPARE(edit->text(), QStringLiteral("50"));
        QTRY_COMPARE(edit->selectedText(), QStringLiteral("50"));
        // The open edit's chip is not drawn: the bar stands for it.
        p.draw();
        QVERIFY(!p.chipRect(Kind::boxWidth));
        QTest::keyClicks(edit, QStringLiteral("75"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!p.canvas().session<DimensionEditSession>());
        CanvasPane::settle();
        QCOMPARE(p.undo.stack()->count(), 1);
        QCOMPARE(p.undo.stack()->undoText(), QStringLiteral("Set dimension"));
        // The left edge (the top-left corner on screen) stays; the box is 150 points wide.
        QCOMPARE(p.pane.collection->markup(box.id)->geometryBounds(), (PageRect{100, 100, 150, 40}));

        // The same value again writes nothing; another click elsewhere closes the edit.
        p.draw();
        OverlayInput::click(p.pane.overlay, p.chipRect(Kind::boxWidth)->center());
        QVERIFY(p.canvas().session<DimensionEditSession>());
        p.canvas().commitDimensionEdit(75);
        CanvasPane::settle();
        QCOMPARE(p.undo.stack()->count(), 1);
        p.draw();
        OverlayInput::click(p.pane.overlay, p.chipRect(Kind::boxHeight)->center());
        QVERIFY(p.canvas().session<DimensionEditSession>());
        OverlayInput::click(p.pane.overlay, p.pane.overlayPointOf({500, 300}, 0));
        QVERIFY(!p.canvas().session<DimensionEditSession>());
    }

    // The edit goes with the selection (Escape on the sheet clears it in its turn), with a
    // tool picked and with its sheet going out of sight, leaving the shape as it was.
    void theEditEndsWithTheSelectionTheToolAndItsSheet()
    {
        ChipPane p({TestPage{QSizeF(600, 400)}, TestPage{QSizeF(600, 400)}}, 1);
        const Markup box = p.add(CanvasPane::rectangle(0, 100, 100, 100, 40));
        // Each on another chip than the last, so that no click counts as a double click.
        const auto openEdit = [&](Kind kind) {
            p.canvas().select({box.id});
            p.draw();
            const std::optional<QRectF> chip = p.chipRect(kind);
            QVERIFY(chip);
            OverlayInput::click(p.pane.overlay, chip->center());
            QVERIFY(p.canvas().session<DimensionEditSession>());
        };

        openEdit(Kind::boxWidth);
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(!p.canvas().session<DimensionEditSession>());
        QVERIFY(p.canvas().selectedIDs().isEmpty());
        QVERIFY(!p.bar()->identity().startsWith(QStringLiteral("dimension-")));

        openEdit(Kind::boxHeight);
        p.canvas().setActiveToolKind(ToolKind::line);
        QVERIFY(!p.canvas().session<DimensionEditSession>());

        p.canvas().setActiveToolKind(ToolKind::select);
        openEdit(Kind::boxWidth);
        QVERIFY(p.canvas().session<DimensionEditSession>());
        p.pane.view->goToSheet(1);
        CanvasPane::settle();
        QVERIFY(!p.canvas().showsSheet(0));
        QVERIFY(!p.canvas().session<DimensionEditSession>());
        QCOMPARE(p.undo.stack()->count(), 0);
        QCOMPARE(p.pane.collection->markup(box.id)->geometryBounds(), (PageRect{100, 100, 100, 40}));
    }

    void refusedDimensions()
    {
        ChipPane p;
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{1e-3}};
        p.pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        const Markup line = p.add(makeMarkup(MarkupKind::line, {{100, 100}, {200, 100}}));
        p.canvas().select({line.id});
        for (const double mm : {0.0, -4.0, 1e308}) {
            p.canvas().beginDimensionEdit({Kind::segment, 0});
            QVERIFY(p.canvas().session<DimensionEditSession>());
            p.canvas().commitDimensionEdit(mm);
            QVERIFY(!p.canvas().session<DimensionEditSession>());
        }
        CanvasPane::settle();
        QCOMPARE(p.undo.stack()->count(), 0);
        QCOMPARE(*p.pane.collection->markup(line.id), line);
    }

    void aTurnedSheetSwapsWidthAndHeight()
    {
        ChipPane p(90);
        const Markup box = p.add(CanvasPane::rectangle(0, 100, 100, 100, 40));
        // Shown turned, the box is 20 mm wide and 50 mm high on screen.
        QCOMPARE(p.texts(box), (QStringList{QStringLiteral("20"), QStringLiteral("50")}));
        QCOMPARE(p.canvas().boxSizeReadout({100, 100}, {200, 140}, 0), QStringLiteral("20 × 50 mm"));
        p.canvas().select({box.id});
        const auto topLeft = [&](const Markup& m) {
            const PageRect r = m.geometryBounds();
            QPointF least(1e9, 1e9);
            for (const PagePoint& corner : {PagePoint{r.x, r.y}, PagePoint{r.x + r.width, r.y},
                                            PagePoint{r.x, r.y + r.height}, PagePoint{r.x + r.width, r.y + r.height}}) {
                const QPointF at = p.pane.overlayPointOf(corner, 0);
                if (at.x() + at.y() < least.x() + least.y())
                    least = at;
            }
            return least;
        };
        const QPointF before = topLeft(box);
        p.canvas().beginDimensionEdit({Kind::boxWidth, 0});
        QCOMPARE(p.canvas().session<DimensionEditSession>()->draft, std::optional<QString>(QStringLiteral("20")));
        p.canvas().commitDimensionEdit(30);
        const Markup after = *p.pane.collection->markup(box.id);
        // The screen width is the page height: 30 mm is 60 points of page height.
        QCOMPARE(after.geometryBounds().width, 100.0);
        QCOMPARE(after.geometryBounds().height, 60.0);
        const QPointF kept = topLeft(after);
        QVERIFY(std::hypot(kept.x() - before.x(), kept.y() - before.y()) < 1e-6);
    }

    void anUprightSheetKeepsTheTopLeftCorner()
    {
        ChipPane p;
        const Markup box = CanvasPane::rectangle(0, 100, 100, 100, 40);
        // Upright, the top-left corner on screen is (minX, maxY): the width grows rightwards,
        // the height downwards (toward smaller page y).
        QCOMPARE(p.canvas().settingDisplayedBoxSize(box, 60, std::nullopt).geometryBounds(),
                 (PageRect{100, 100, 60, 40}));
        QCOMPARE(p.canvas().settingDisplayedBoxSize(box, std::nullopt, 10).geometryBounds(),
                 (PageRect{100, 130, 100, 10}));
        ChipPane turned(180);
        QCOMPARE(turned.canvas().settingDisplayedBoxSize(box, 60, std::nullopt).geometryBounds(),
                 (PageRect{140, 100, 60, 40}));
    }
};

QTEST_MAIN(TestDimensionChips)
#include "TestDimensionChips.moc"

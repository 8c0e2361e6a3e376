/*
 * Tests PrintLayout::place, which scales a sheet onto a paper rectangle, turns it a quarter turn
 * when allowed and the turn fits larger, and centres it. It reports the transform, scale, drawn
 * size and whether it turned or clipped. The tests also cover fitScale, percentageLabel, Scaling's
 * equality and labels, and printedScaleLabel for calibrated sheets. Results are compared with
 * tolerances through the near helpers, since the factors come from divisions of paper sizes in
 * points.
 */
#include "Export/PrintLayout.h"

#include <QTest>

namespace {

// A3 landscape and A4 portrait in points. The A4 rectangle starts at the origin, so its centre is
// half its size.
const QSizeF a3Landscape(1190.55, 841.89);
const QRectF a4Portrait(0, 0, 595.28, 841.89);

bool near(double a, double b, double tolerance = 1e-4)
{
    return std::abs(a - b) <= tolerance;
}

bool near(QPointF a, QPointF b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y());
}

} // namespace

// Registered so Scaling can be a QTest data column.
Q_DECLARE_METATYPE(PrintLayout::Scaling)

class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    // Upright, A3 fits A4 at min(595.28/1190.55, 841.89/841.89) = 0.5. Turned, it fits at
    // min(595.28/841.89, 841.89/1190.55) ≈ 0.70707. The larger fit wins, drawing 841.89 × 0.70707
    // ≈ 595.28 wide and 1190.55 × 0.70707 ≈ 841.80 tall.
    void turnsA3OntoA4WhenThatFitsBetter()
    {
        const PrintLayout::Placement turned =
            PrintLayout::place(a3Landscape, a4Portrait, PrintLayout::Scaling::fitToPaper(), true);
        QVERIFY(turned.isRotated);
        QVERIFY(!turned.isClipped);
        QVERIFY(near(turned.scale, 0.70707, 1e-5));
        QVERIFY(near(turned.drawnSize.width(), 595.28, 0.01));
        QVERIFY(near(turned.drawnSize.height(), 841.80, 0.01));
        QCOMPARE(PrintLayout::percentageLabel(turned.scale), QStringLiteral("71%"));

        // A turned sheet point (x, y) lands at (cornerX + drawn width − f·y, cornerY + f·x):
        // the sheet's top edge along the left side of the drawn area.
        const double f = turned.scale;
        // The lower corner of the drawn area, centred on the paper.
        const QPointF corner(a4Portrait.center().x() - turned.drawnSize.width() / 2,
                             a4Portrait.center().y() - turned.drawnSize.height() / 2);
        // Two corners, the far corner and an inner point. For example, (0, 0) lands at (corner.x +
        // 595.28, corner.y), the drawn area's right end.
        for (const QPointF p : {QPointF(0, 0), QPointF(1190.55, 0), QPointF(100, 700), QPointF(1190.55, 841.89)}) {
            const QPointF expected(corner.x() + turned.drawnSize.width() - f * p.y(), corner.y() + f * p.x());
            QVERIFY2(near(turned.transform.map(p), expected), qPrintable(QString::number(p.x())));
        }

        const PrintLayout::Placement upright =
            PrintLayout::place(a3Landscape, a4Portrait, PrintLayout::Scaling::fitToPaper(), false);
        QVERIFY(!upright.isRotated);
        // The upright fit of 0.5 from above, labelled as a whole percent.
        QVERIFY(near(upright.scale, 0.5, 1e-3));
        QCOMPARE(PrintLayout::percentageLabel(upright.scale), QStringLiteral("50%"));
        // Upright and centred: (x, y) lands at corner + f·(x, y).
        const QPointF uprightCorner(a4Portrait.center().x() - upright.drawnSize.width() / 2,
                                    a4Portrait.center().y() - upright.drawnSize.height() / 2);
        QVERIFY(near(upright.transform.map(QPointF(10, 20)), uprightCorner + QPointF(10, 20) * upright.scale));
    }

    // A square sheet on square paper fits at 800/500 = 1.6 either way, and a tie keeps the sheet
    // upright.
    void equalFitsStayUpright()
    {
        const PrintLayout::Placement p =
            PrintLayout::place(QSizeF(500, 500), QRectF(0, 0, 800, 800), PrintLayout::Scaling::fitToPaper(), true);
        QVERIFY(!p.isRotated);
        QVERIFY(near(p.scale, 1.6));
    }

    // The paper rectangle is offset to (10, 20), so centring must use its centre and not the
    // origin. Fits: 100 × 100 gives min(400/100, 600/100) = 4, and 800 × 1200 gives 0.5.
    void scalings_data()
    {
        QTest::addColumn<QSizeF>("sheet");
        QTest::addColumn<QRectF>("paper");
        QTest::addColumn<PrintLayout::Scaling>("scaling");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("clipped");
        const QRectF paper(10, 20, 400, 600);
        QTest::newRow("shrink keeps a small sheet at 100 %")
            << QSizeF(100, 100) << paper << PrintLayout::Scaling::shrinkOversized() << 1.0 << false;
        QTest::newRow("shrink fits a large sheet")
            << QSizeF(800, 1200) << paper << PrintLayout::Scaling::shrinkOversized() << 0.5 << false;
        QTest::newRow("fit enlarges a small sheet")
            << QSizeF(100, 100) << paper << PrintLayout::Scaling::fitToPaper() << 4.0 << false;
        // The fixed factor 0.005 is raised to 1%.
        QTest::newRow("fixed has a floor of 1 %")
            << QSizeF(100, 100) << paper << PrintLayout::Scaling::fixed(0.005) << 0.01 << false;
        // Clipping starts only above the fit factor, not at it.
        QTest::newRow("fixed equal to the fit does not clip")
            << QSizeF(800, 1200) << paper << PrintLayout::Scaling::fixed(0.5) << 0.5 << false;
        // At 2 the 400 × 600 sheet draws as 800 × 1200, overhanging the 400 × 600 paper.
        QTest::newRow("fixed above the fit clips")
            << QSizeF(400, 600) << paper << PrintLayout::Scaling::fixed(2) << 2.0 << true;
        QTest::newRow("actual size") << QSizeF(400, 600) << paper << PrintLayout::Scaling::actualSize() << 1.0 << false;
    }

    void scalings()
    {
        QFETCH(QSizeF, sheet);
        QFETCH(QRectF, paper);
        QFETCH(PrintLayout::Scaling, scaling);
        QFETCH(double, factor);
        QFETCH(bool, clipped);
        const PrintLayout::Placement p = PrintLayout::place(sheet, paper, scaling, true);
        QVERIFY2(near(p.scale, factor), qPrintable(QString::number(p.scale)));
        QCOMPARE(p.isClipped, clipped);
        // Always centred on the paper rectangle, also when it overhangs.
        const QRectF drawn = p.transform.mapRect(QRectF(QPointF(0, 0), sheet));
        QVERIFY(near(drawn.center(), paper.center()));
        QVERIFY(near(drawn.width(), p.drawnSize.width()) && near(drawn.height(), p.drawnSize.height()));
    }

    // The 800 × 1200 drawing centred on (200, 300) overhangs 200 points left and right and 300
    // points top and bottom, as the two corners show.
    void overhangsEquallyWhenTooLarge()
    {
        const PrintLayout::Placement p =
            PrintLayout::place(QSizeF(400, 600), QRectF(0, 0, 400, 600), PrintLayout::Scaling::fixed(2), true);
        QCOMPARE(p.drawnSize, QSizeF(800, 1200));
        QVERIFY(near(p.transform.map(QPointF(0, 0)), QPointF(-200, -300)));
        QVERIFY(near(p.transform.map(QPointF(400, 600)), QPointF(600, 900)));
    }

    // A zero-width sheet or zero-size paper gives no division to make.
    void emptySheetOrPaperGivesIdentity()
    {
        // The identity at factor 1, not turned, not clipped, covering nothing.
        for (const PrintLayout::Placement& p :
             {PrintLayout::place(QSizeF(0, 100), a4Portrait, PrintLayout::Scaling::fitToPaper(), true),
              PrintLayout::place(a3Landscape, QRectF(0, 0, 0, 0), PrintLayout::Scaling::fixed(2), true)}) {
            QVERIFY(p.transform.isIdentity());
            QCOMPARE(p.scale, 1.0);
            QVERIFY(!p.isRotated);
            QVERIFY(!p.isClipped);
            QCOMPARE(p.drawnSize, QSizeF(0, 0));
        }
        // A zero-width sheet fits at 1. A 200 × 100 sheet in 100 × 100 fits at min(0.5, 1) = 0.5.
        QCOMPARE(PrintLayout::fitScale(QSizeF(0, 10), QSizeF(100, 100)), 1.0);
        QCOMPARE(PrintLayout::fitScale(QSizeF(200, 100), QSizeF(100, 100)), 0.5);
    }

    // Below 10% the label keeps one decimal, and from 10% it is a whole percent with halves
    // rounding up. 0.0996 is 9.96%, under ten, so it reads "10.0%". 0.125 is 12.5% and reads
    // "13%".
    void labels_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("label");
        QTest::newRow("just under ten") << 0.0996 << "10.0%";
        QTest::newRow("ten") << 0.1 << "10%";
        QTest::newRow("half a percent") << 0.005 << "0.5%";
        QTest::newRow("five") << 0.05 << "5.0%";
        QTest::newRow("nine and a half") << 0.095 << "9.5%";
        QTest::newRow("half rounds up") << 0.125 << "13%";
        QTest::newRow("whole") << 1.0 << "100%";
        QTest::newRow("large") << 2.5 << "250%";
    }

    void labels()
    {
        QFETCH(double, factor);
        QFETCH(QString, label);
        QCOMPARE(PrintLayout::percentageLabel(factor), label);
    }

    // The factor is ignored only for the fitting kinds, so fixed scalings differ by factor and
    // every kind differs from the others.
    void scalingEqualityAndLabels()
    {
        using Scaling = PrintLayout::Scaling;
        // A fitting scaling is the same whatever factor it carries; a fixed one is its factor.
        QCOMPARE((Scaling{Scaling::Kind::fitToPaper, 3}), Scaling::fitToPaper());
        QCOMPARE((Scaling{Scaling::Kind::shrinkOversized, 0.2}), Scaling::shrinkOversized());
        QVERIFY(!(Scaling::fixed(0.5) == Scaling::fixed(1)));
        QVERIFY(!(Scaling::fitToPaper() == Scaling::shrinkOversized()));
        QVERIFY(!(Scaling::fixed(1) == Scaling::fitToPaper()));
        // Actual size prints the sheet at its own size.
        const PrintLayout::Placement actual =
            PrintLayout::place(QSizeF(400, 300), a4Portrait, Scaling::actualSize(), true);
        QCOMPARE(actual.scale, 1.0);
        QCOMPARE(Scaling::actualSize().label(), QStringLiteral("Scale 100%"));
        QCOMPARE(PrintLayout::Scaling::fixed(0.5).label(), QStringLiteral("Scale 50%"));
        QCOMPARE(PrintLayout::Scaling::fitToPaper().label(), QStringLiteral("Fit to page"));
        QCOMPARE(PrintLayout::Scaling::shrinkOversized().label(), QStringLiteral("Shrink oversized sheets"));
    }

    // The calibration's millimetres per paper point, 100 times the paper's own, mean 1:100.
    // Printed at factor 0.5 it reads 100 / 0.5 = 1:200, and factor 0 gives no label.
    void printedScale()
    {
        const PageCalibration oneToHundred{100 * PageCalibration::paperMMPerPoint};
        QCOMPARE(PrintLayout::printedScaleLabel(oneToHundred, 0.5), std::optional<QString>(QStringLiteral("1:200")));
        QCOMPARE(PrintLayout::printedScaleLabel(oneToHundred, 1), std::optional<QString>(QStringLiteral("1:100")));
        QCOMPARE(PrintLayout::printedScaleLabel(oneToHundred, 0), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestPrintLayout)
#include "TestPrintLayout.moc"

// The labels of a line's text, found by where they lie: in every tile of a pane, at fit,
// zoomed in and turned, the labels found and the piled ones drawn are exactly those a walk
// of every label along the whole line finds, for short lines, long ones, lines whose labels
// pile many deep, and lines far from the origin.

#include "MarkupModel/LineText.h"
#include "MarkupModel/MarkupStyle.h"
#include "Rendering/LineTextPlacement.h"
#include "Rendering/MarkupRenderer.h"

#include <QPolygonF>
#include <QTest>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

Q_DECLARE_METATYPE(LineText)

namespace {

using Slot = MarkupRenderer::LineTextSlot;

const QSize pane(1600, 1000);

// Page space to the pane, the sheet's point at the pane's centre, scale times 100 %, turned
// by turn degrees (a sheet shown turned).
QTransform view(QPointF at, double scale, double turn)
{
    QTransform t;
    t.translate(pane.width() / 2.0, pane.height() / 2.0);
    t.rotate(turn);
    t.scale(scale, -scale);
    t.translate(-at.x(), -at.y());
    return t;
}

// The labels that show where visible shows, walking every label: its box as the stroke is
// cut round it, and among many, every k-th, as they were chosen before they were indexed.
QList<qsizetype> walkedShown(const QList<Slot>& all, const QRectF& visible, double deviceArea)
{
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Slot& slot = all[i];
        QTransform place;
        place.translate(slot.center.x(), slot.center.y());
        place.rotateRadians(slot.angle);
        const QPolygonF cut = place.map(QPolygonF(QRectF(-slot.width / 2, -slot.height / 2, slot.width, slot.height)));
        if (visible.intersects(cut.boundingRect()))
            shown.append(i);
    }
    if (shown.isEmpty())
        return shown;
    const double labelArea = all[shown.first()].width * all[shown.first()].height * deviceArea;
    const double visibleArea = visible.width() * visible.height() * deviceArea;
    if (labelArea > 0 && std::isfinite(visibleArea)) {
        const double allowed = std::max(64.0, LineTextPlacement::labelsPerArea * visibleArea / labelArea);
        if (double(shown.size()) > allowed) {
            const double step = double(shown.size()) / allowed;
            QList<qsizetype> fewer;
            for (double k = 0; k < double(shown.size()); k += step)
                fewer.append(shown[qsizetype(k)]);
            shown = fewer;
        }
    }
    return shown;
}

QList<QPointF> star(QPointF c, double reach, int count)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        const double r = reach * (i % 2 ? 0.9 : 1.0);
        points.append(c + r * QPointF(std::cos(a), std::sin(a)));
    }
    return points;
}

QList<QPointF> spiral(QPointF c, double reach, int count, int turns)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / count;
        const double a = 2 * std::numbers::pi * turns * t;
        points.append(c + reach * (0.05 + 0.95 * t) * QPointF(std::cos(a), std::sin(a)));
    }
    return points;
}

} // namespace

class TestLineTextPlacement : public QObject
{
    Q_OBJECT

private slots:
    void tilesFindTheLabelsOfTheWholeLine_data()
    {
        QTest::addColumn<QList<QPointF>>("line");
        QTest::addColumn<LineText>("lineText");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("turn");
        const QPointF c(1192, 842); // an A1 sheet's centre
        const struct
        {
            const char* name;
            QList<QPointF> line;
            LineText lineText;
        } lines[] = {
            {"short line", {c - QPointF(80, 10), c + QPointF(90, 30)}, {QStringLiteral("GAS"), 40, 6}},
            {"long spiral", spiral(c, 700, 2'000, 100), {QStringLiteral("WATER MAIN"), 25, 5}},
            {"piled star", star(c, 750, 20'000), {QStringLiteral("WATER"), 30, 6}},
            {"far from the origin", spiral(c + QPointF(1e7, -3e6), 300, 600, 12), {QStringLiteral("E"), 8, 4}},
        };
        for (const auto& line : lines) {
            const QPointF at = line.line.first() + (line.line.last() - line.line.first()) / 2;
            QTest::addRow("%s at fit", line.name) << line.line << line.lineText << at << 0.59 << 0.0;
            QTest::addRow("%s at 800 %%", line.name) << line.line << line.lineText << at << 8.0 << 0.0;
            QTest::addRow("%s turned", line.name) << line.line << line.lineText << at << 1.7 << 90.0;
            QTest::addRow("%s turned a little", line.name) << line.line << line.lineText << at << 3.0 << 33.0;
        }
    }

    // Every tile of the pane (512 x 128, as the markup tiles draw) and the pane whole.
    void tilesFindTheLabelsOfTheWholeLine()
    {
        QFETCH(QList<QPointF>, line);
        QFETCH(LineText, lineText);
        QFETCH(QPointF, at);
        QFETCH(double, scale);
        QFETCH(double, turn);
        const MarkupRenderer::LineTextRun run{lineText, MarkupStyle(), Qt::black, int(turn)};
        const QList<Slot> all = MarkupRenderer::lineTextSlots(line, run, 0);
        QVERIFY(!all.isEmpty());
        const LineTextPlacement placement(all);
        QCOMPARE(placement.all(), all);

        const QTransform toPane = view(at, scale, turn);
        const QTransform back = toPane.inverted();
        const double deviceArea = std::abs(toPane.determinant());
        QList<QRectF> tiles{QRectF(QPointF(0, 0), pane)};
        for (int top = 0; top < pane.height(); top += 128) {
            for (int left = 0; left < pane.width(); left += 512)
                tiles.append(QRectF(left, top, 512, 128));
        }
        qsizetype found = 0;
        for (const QRectF& tile : tiles) {
            const QRectF visible = back.mapRect(tile);
            const QList<qsizetype> walked = walkedShown(all, visible, deviceArea);
            QCOMPARE(placement.shown(visible, deviceArea), walked);
            found += walked.size();
        }
        QVERIFY(found > 0);
    }

    // Nowhere near the line, none; a rect round it all, every label in order.
    void farAndWhole()
    {
        const MarkupRenderer::LineTextRun run{LineText{QStringLiteral("GAS"), 20, 6}, MarkupStyle(), Qt::black, 0};
        const QList<Slot> all = MarkupRenderer::lineTextSlots(spiral({500, 500}, 400, 400, 8), run, 0);
        QVERIFY(all.size() > 100);
        const LineTextPlacement placement(all);
        QVERIFY(placement.meeting(QRectF(5000, 5000, 100, 100)).isEmpty());
        const QList<qsizetype> every = placement.meeting(QRectF(0, 0, 1000, 1000));
        QCOMPARE(every.size(), all.size());
        QVERIFY(std::is_sorted(every.cbegin(), every.cend()));
    }
};

QTEST_MAIN(TestLineTextPlacement)
#include "TestLineTextPlacement.moc"

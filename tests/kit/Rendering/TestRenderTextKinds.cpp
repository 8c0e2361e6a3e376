// Text boxes, callouts and clouds drawn by the renderer: reference images, the same through
// the PDF paint device, and the rules of margins, badges, note boxes and line fitting.
#include "MarkupImageTest.h"

#include "TextLayout/MarkupText.h"

#include <QTest>

#include <cmath>

namespace {

// Builds a text markup whose two points are the box's left-top and right-bottom corners; an empty
// fontSize leaves the size to the renderer, which the margin test pairs with a layout at size 12.
Markup textBox(const QRectF& box, const QString& text, const MarkupStyle& s, std::optional<double> fontSize = {})
{
    Markup m = markup(MarkupKind::text, {{box.left(), box.top()}, {box.right(), box.bottom()}}, s);
    m.text = text;
    m.fontSize = fontSize;
    return m;
}

// Four text boxes on a 220 by 160 sheet, turned by the given degrees, covering a filled and
// bordered box with list lines, bold underlined centred text at size 10, a dashed border and
// right-aligned italic text at size 11.
Sheet textSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {220, 160};
    sheet.rotation = rotation;
    MarkupStyle boxed = style(blue, 1);
    boxed.fill = MarkupColor{1, 0.95, 0.7, 1};
    boxed.borderColor = blue;
    boxed.textColor = black;
    // The box has no font size; its bullet line is long enough to wrap, and the "2." line is a
    // numbered item.
    sheet.markups.append(
        textBox(QRectF(10, 70, 130, 80),
                QStringLiteral("Revision B\n• a list item long enough to wrap under its text\n2. second"), boxed));
    MarkupStyle plain = style(red, 1);
    plain.textBold = true;
    plain.textUnderline = true;
    plain.textAlignment = MarkupTextAlignment::center;
    sheet.markups.append(textBox(QRectF(150, 100, 60, 40), QStringLiteral("Bold centred"), plain, 10));
    // Too low for its second line, which is left out.
    MarkupStyle dashed = style(green, 1);
    dashed.borderColor = green;
    dashed.linePattern = LinePattern::dashed;
    sheet.markups.append(textBox(QRectF(10, 20, 120, 22), QStringLiteral("First line\nSecond line"), dashed));
    MarkupStyle italic = style(black, 1);
    italic.textItalic = true;
    italic.textAlignment = MarkupTextAlignment::right;
    sheet.markups.append(textBox(QRectF(140, 10, 70, 70), QStringLiteral("Right aligned italic text"), italic, 11));
    return sheet;
}

// The box corners take points 0 and 1, and each (head, elbow) pair of leaders follows from point 2
// on, so the point count is always even.
Markup callout(const QRectF& box, const QList<PagePoint>& leaderPairs, const QString& text, const MarkupStyle& s)
{
    Markup m = markup(MarkupKind::callout, {{box.left(), box.top()}, {box.right(), box.bottom()}}, s);
    m.points.append(leaderPairs);
    m.text = text;
    return m;
}

// One filled callout with two leaders and badge 12, and one empty callout with a single open-arrow
// leader and badge 3.
Sheet calloutSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {220, 160};
    sheet.rotation = rotation;
    MarkupStyle s = style(red, 1.5);
    s.fill = MarkupColor{1, 1, 1, 1};
    s.borderColor = red;
    s.textColor = black;
    // Two leaders: head then elbow.
    Markup m = callout(QRectF(90, 90, 100, 40), {{20, 30}, {60, 110}, {150, 20}, {150, 60}},
                       QStringLiteral("Check the lintel bearing"), s);
    // A number is what draws the badge; badgeSitsAtTheDisplayTopLeft relies on it being the only
    // ink of an empty callout.
    m.number = 12;
    sheet.markups.append(m);
    // An open-arrow leader and no text: leaders and badge still show.
    MarkupStyle open = style(blue, 1);
    open.endEnding = LineEnding{LineEndingShape::openArrow, 10};
    Markup empty = callout(QRectF(20, 120, 40, 25), {{15, 80}, {15, 100}}, QString(), open);
    empty.number = 3;
    sheet.markups.append(empty);
    return sheet;
}

// The points are the cloud's outline vertices, with no box corners before them.
Markup cloud(const QList<PagePoint>& outline, const MarkupStyle& s)
{
    return markup(MarkupKind::cloud, outline, s);
}

Sheet cloudSheet()
{
    Sheet sheet;
    sheet.size = {220, 160};
    Markup plain = cloud({{20, 20}, {110, 20}, {110, 80}, {20, 80}}, style(red, 1.5));
    plain.number = 4;
    sheet.markups.append(plain);
    MarkupStyle filled = style(blue, 1);
    filled.fill = MarkupColor{0.7, 0.85, 1, 1};
    filled.cloudArc = 18;
    filled.hatch = Hatch{HatchKind::cross, 6, 0.6};
    sheet.markups.append(cloud({{130, 30}, {200, 40}, {190, 130}, {140, 110}}, filled));
    return sheet;
}

// Points 0 to 3 are the outline, points 4 and 5 the note's corners, (110, 100) and (210, 150), and
// points 6 and 7 the leader's head (100, 70) and elbow (90, 125).
Sheet cloudNoteSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {220, 160};
    sheet.rotation = rotation;
    MarkupStyle s = style(red, 1.5);
    s.fill = MarkupColor{1, 0.8, 0.8, 1};
    s.borderColor = black;
    s.textColor = black;
    // The outline, then the note's corners and one (head, elbow) leader.
    Markup m = cloud({{20, 20}, {120, 20}, {120, 90}, {20, 90}, {110, 100}, {210, 150}, {100, 70}, {90, 125}}, s);
    m.cloudNoteStart = 4;
    m.text = QStringLiteral("Revised opening");
    m.fontSize = 11;
    m.number = 7;
    sheet.markups.append(m);
    return sheet;
}

// The leftmost column with ink inside a pixel rectangle; −1 without ink.
int leftmostInk(const QImage& image, const QRect& area)
{
    // Scanning column by column makes the first hit the smallest x; a pixel counts only when some
    // channel is below 160, so pale fills are passed over while dark text is found.
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (std::min({qRed(p), qGreen(p), qBlue(p)}) < 160)
                return x;
        }
    }
    return -1;
}

QRect pixelRect(const Sheet& sheet, const QRectF& pageRect)
{
    // Normalized because page y grows upward while image rows grow downward, so the mapped corners
    // come out swapped.
    return QRect(pixelOf(sheet, pageRect.topLeft()), pixelOf(sheet, pageRect.bottomRight())).normalized();
}

} // namespace

namespace {

// The sheets of the text kinds in the rendering table: their reference images, and most of
// them through PDF.
const rendercases::CaseContribution textKindCases(+[] {
    // The bool marks the cases that also go through the PDF paint device; both rotated callouts
    // and the unrotated cloud note stay raster only.
    return QList<rendercases::Case>{
        sheetCase(QStringLiteral("text"), textSheet(0), true),
        sheetCase(QStringLiteral("text-rotated-90"), textSheet(90), true),
        sheetCase(QStringLiteral("callout"), calloutSheet(0), true),
        sheetCase(QStringLiteral("callout-rotated-180"), calloutSheet(180), false),
        sheetCase(QStringLiteral("cloud"), cloudSheet(), true),
        sheetCase(QStringLiteral("cloud-note"), cloudNoteSheet(0), false),
        sheetCase(QStringLiteral("cloud-note-rotated-270"), cloudNoteSheet(270), true),
    };
});

} // namespace

// Each test checks one rule of the text kinds on a plain sheet, by counting ink or reading single
// pixels of the raster image.
class TestRenderTextKinds : public QObject
{
    Q_OBJECT

private slots:
    void marginOnlyWhenTheTextFits_data();
    void marginOnlyWhenTheTextFits();
    void badgeSitsAtTheDisplayTopLeft_data();
    void badgeSitsAtTheDisplayTopLeft();
    void noteBoxStaysWhiteOverAFilledCloud();
    void emptyOrDegenerateDrawsNothing_data();
    void emptyOrDegenerateDrawsNothing();
    void listItemsHangUnderTheirText();
};

// For example, if the text measures 14.3 high at width 74, the fitted height is ceil(16.3) + 6 =
// 23, so the short rows get 22.5 and 22.4.
void TestRenderTextKinds::marginOnlyWhenTheTextFits_data()
{
    // The box height is the fitted height (ceil(h + 2) + 6, h measured at the display width
    // less 6) plus a change; width 10 or less never takes the margin.
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("heightChange");
    QTest::addColumn<bool>("inset");
    QTest::newRow("fits exactly") << 80.0 << 0.0 << true;
    QTest::newRow("half a point short still fits") << 80.0 << -0.5 << true;
    QTest::newRow("0.6 short uses the whole box") << 80.0 << -0.6 << false;
    // A height change of 400 leaves height no bearing, so these two rows test the width rule
    // alone.
    QTest::newRow("ten wide never inset") << 10.0 << 400.0 << false;
    QTest::newRow("eleven wide and tall is inset") << 11.0 << 400.0 << true;
}

void TestRenderTextKinds::marginOnlyWhenTheTextFits()
{
    QFETCH(double, width);
    QFETCH(double, heightChange);
    QFETCH(bool, inset);
    const QString text = QStringLiteral("HHH");
    const double h = MarkupText::attributedText(text, 12).suggestedSize(width - 6).height();
    const double height = std::ceil(h + 2) + 6 + heightChange;
    Sheet sheet;
    sheet.size = {120, 520};
    // The box's max y stays at page y 500 for every height, near the top of the 520-high sheet, so
    // a tall box still lies on the page.
    const QRectF box(20, 500 - height, width, height);
    sheet.markups = {textBox(box, text, style(black, 1))};
    const QImage image = raster(sheet);
    // Widened by two pixels so that ink on the box's edge is still scanned.
    const QRect area = pixelRect(sheet, box).adjusted(-2, -2, 2, 2);
    const int ink = leftmostInk(image, area);
    QVERIFY(ink >= 0);
    // H's side bearing is about a point; the margin adds three (six pixels).
    const double offsetPoints = (ink - box.left() * kScale) / kScale;
    if (inset)
        QVERIFY2(offsetPoints > 2.8, qPrintable(QString::number(offsetPoints)));
    else
        QVERIFY2(offsetPoints < 1.8, qPrintable(QString::number(offsetPoints)));
}

// The expected corner is the page corner that appears at the display top-left after turning by the
// rotation.
void TestRenderTextKinds::badgeSitsAtTheDisplayTopLeft_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QPointF>("corner");
    const QRectF box(60, 40, 80, 50);
    QTest::newRow("0: min x, max y") << 0 << QPointF(box.left(), box.bottom());
    QTest::newRow("90: min x, min y") << 90 << QPointF(box.left(), box.top());
    QTest::newRow("180: max x, min y") << 180 << QPointF(box.right(), box.top());
    QTest::newRow("270: max x, max y") << 270 << QPointF(box.right(), box.bottom());
}

void TestRenderTextKinds::badgeSitsAtTheDisplayTopLeft()
{
    QFETCH(int, rotation);
    QFETCH(QPointF, corner);
    Sheet sheet;
    sheet.rotation = rotation;
    // An empty callout without leaders: only the badge draws.
    Markup m = callout(QRectF(60, 40, 80, 50), {}, QString(), style(red, 1));
    m.number = 12;
    sheet.markups = {m};
    const QImage image = raster(sheet);
    const QPoint at = pixelOf(sheet, corner);
    // The badge's reach in pixels plus three; at two pixels per point this is ceil(16.8) + 3 = 20,
    // a 40-pixel square about the corner.
    const int r = int(std::ceil(8.4 * kScale)) + 3;
    const QRect around(at.x() - r, at.y() - r, 2 * r, 2 * r);
    QVERIFY(inkedPixels(image, around) > 30);
    // Equal counts mean all ink lies in the square, so nothing but the badge draws.
    QCOMPARE(inkedPixels(image), inkedPixels(image, around));
}

void TestRenderTextKinds::noteBoxStaysWhiteOverAFilledCloud()
{
    Sheet sheet;
    MarkupStyle s = style(blue, 1);
    s.fill = MarkupColor{0.1, 0.2, 0.7, 1};
    Markup m = cloud({{10, 10}, {190, 10}, {190, 140}, {10, 140}}, s);
    // The note's corners are then overwritten at textBoxIndex() and the point after it, making the
    // note span (50, 50) to (150, 100) whatever addingCloudNote placed.
    m = m.addingCloudNote({60, 60}, 12, QStringLiteral("x"));
    const qsizetype at = m.textBoxIndex();
    m.points[at] = {50, 50};
    m.points[at + 1] = {150, 100};
    sheet.markups = {m};
    const QImage image = raster(sheet);
    // Inside the note, away from its text: white at 0.92 over the dark fill.
    const QRgb inside = image.pixel(pixelOf(sheet, {140, 60}));
    // White at 0.92 over the fill gives red 0.92·255 + 0.08·25.5 ≈ 237 and blue 0.92·255 +
    // 0.08·178.5 ≈ 249, both above 225.
    QVERIFY2(qRed(inside) > 225 && qGreen(inside) > 225 && qBlue(inside) > 225,
             qPrintable(QString::number(inside, 16)));
    QVERIFY(qBlue(inside) > qRed(inside)); // the fill shows faintly through
    const QRgb outside = image.pixel(pixelOf(sheet, {40, 120}));
    // Outside the note the fill shows bare, with red 0.1·255 ≈ 26.
    QVERIFY(qRed(outside) < 80);
}

void TestRenderTextKinds::emptyOrDegenerateDrawsNothing_data()
{
    // Every row, despite a yellow fill, a red border and a line width of 2, must leave the image
    // blank.
    QTest::addColumn<Markup>("m");
    MarkupStyle s = style(red, 2);
    s.fill = yellow;
    s.borderColor = red;
    QTest::newRow("text without text") << textBox(QRectF(20, 20, 100, 50), QString(), s);
    Markup noText = textBox(QRectF(20, 20, 100, 50), QString(), s);
    // An absent text is a separate case from the empty string of the previous row.
    noText.text.reset();
    QTest::newRow("text absent") << noText;
    QTest::newRow("zero-height box") << textBox(QRectF(20, 20, 100, 0), QStringLiteral("Hello"), s);
    Markup one = textBox(QRectF(20, 20, 100, 50), QStringLiteral("Hello"), s);
    // Dropping the second corner leaves no box at all.
    one.points.resize(1);
    QTest::newRow("one point") << one;
    QTest::newRow("cloud of one vertex") << cloud({{50, 50}}, s);
    Markup numberless = callout(QRectF(20, 20, 100, 50), {}, QString(), s);
    // Unlike the empty callout in calloutSheet, this one has neither leaders nor a badge to draw.
    QTest::newRow("callout without text, leaders or number") << numberless;
}

void TestRenderTextKinds::emptyOrDegenerateDrawsNothing()
{
    QFETCH(Markup, m);
    Sheet sheet;
    sheet.markups = {m};
    QCOMPARE(inkedPixels(raster(sheet)), 0);
}

void TestRenderTextKinds::listItemsHangUnderTheirText()
{
    // The wrapped continuation of a bullet item starts under the item's text, not under
    // the bullet.
    Sheet sheet;
    sheet.size = {200, 200};
    const QRectF box(10, 10, 120, 180);
    sheet.markups = {textBox(box, QStringLiteral("• wrapped item text that goes on and on"), style(black, 1))};
    const QImage image = raster(sheet);
    // The same text laid out at size 12 and the box width less the 6-point margin predicts where
    // the renderer puts each line.
    const MarkupText text = MarkupText::attributedText(QStringLiteral("• wrapped item text that goes on and on"), 12);
    const MarkupTextLayout layout = text.layout(box.width() - 6);
    QVERIFY(layout.lineCount() >= 2);
    const QTextLine first = layout.paragraphs().front()->lineAt(0);
    const QTextLine second = layout.paragraphs().front()->lineAt(1);
    // Line positions are in layout units; k turns them into page points, measured down from three
    // points under the box's top edge.
    const double k = layout.scale();
    const double top = box.bottom() - 3;
    auto lineArea = [&](const QTextLine& line) {
        return pixelRect(sheet,
                         QRectF(box.left(), top - (line.y() + line.height()) * k, box.width(), line.height() * k))
            .adjusted(0, 2, 0, -2);
    };
    const int bullet = leftmostInk(image, lineArea(first));
    const int continuation = leftmostInk(image, lineArea(second));
    const double indent = text.paragraphs.front().headIndent;
    QVERIFY(indent > 3);
    // The slack of two points allows for side bearings; with an indent of 10 the continuation must
    // start more than eight points right of the bullet.
    QVERIFY2(continuation - bullet > (indent - 2) * kScale,
             qPrintable(QStringLiteral("%1 %2 %3").arg(bullet).arg(continuation).arg(indent)));
}

QTEST_MAIN(TestRenderTextKinds)
#include "TestRenderTextKinds.moc"

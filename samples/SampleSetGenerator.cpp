// Writes the sample drawing set: three structural sheets (two A1, one A3) with a title block,
// grid lines, dimension strings, a hatched section and text in several sizes. The output is
// committed as samples/structural-set.pdf; run the target `sample_set` to make it again.

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>

namespace {

// 72 points per inch over 25.4 mm per inch; with the writer at 72 dpi one painter unit is one
// point, so mm(10) is about 28.35 units.
constexpr double kPtPerMm = 72.0 / 25.4;
double mm(double v) { return v * kPtPerMm; }

QFont font(double sizePt, bool bold = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(sizePt);
    f.setBold(bold);
    return f;
}

// Draws the sheet border 10 mm inside each edge and a 180 by 60 mm box in the lower right corner.
// Example: on A1 (841 by 594 mm) the box starts at 651 mm across and 524 mm down.
void titleBlock(QPainter& p, QSizeF sheet, const QString& number, const QString& title, const QString& scale)
{
    const double w = mm(180), h = mm(60);
    const QRectF box(sheet.width() - mm(10) - w, sheet.height() - mm(10) - h, w, h);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(mm(10), mm(10), sheet.width() - mm(20), sheet.height() - mm(20)));
    p.drawRect(box);
    p.setPen(QPen(Qt::black, 0.5));
    // Bands at 20 and 40 mm below the box's top: project heading, sheet title, and the bottom band
    // of details.
    p.drawLine(QPointF(box.left(), box.top() + mm(20)), QPointF(box.right(), box.top() + mm(20)));
    p.drawLine(QPointF(box.left(), box.top() + mm(40)), QPointF(box.right(), box.top() + mm(40)));
    // This divider runs only through the bottom band, separating the details from the 60 mm
    // sheet-number cell.
    p.drawLine(QPointF(box.left() + mm(120), box.top() + mm(40)), QPointF(box.left() + mm(120), box.bottom()));
    p.setFont(font(9));
    p.drawText(QRectF(box.left() + mm(3), box.top() + mm(2), w - mm(6), mm(16)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("AMBRELITH SAMPLE PROJECT — RIVERSIDE WAREHOUSE EXTENSION\nStructural engineers: Sample & Partners"));
    p.setFont(font(16, true));
    p.drawText(QRectF(box.left() + mm(3), box.top() + mm(20), w - mm(6), mm(20)), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(font(8));
    p.drawText(QRectF(box.left() + mm(3), box.top() + mm(41), mm(110), mm(8)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SCALE %1    REV B    DATE 2026-12-01").arg(scale));
    p.drawText(QRectF(box.left() + mm(3), box.top() + mm(50), mm(110), mm(8)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("DRAWN AB    CHECKED CD    STATUS FOR CONSTRUCTION"));
    p.setFont(font(7));
    p.drawText(QRectF(box.left() + mm(122), box.top() + mm(41), mm(55), mm(6)), Qt::AlignLeft, QStringLiteral("SHEET NO."));
    p.setFont(font(22, true));
    p.drawText(QRectF(box.left() + mm(120), box.top() + mm(44), mm(60), mm(16)), Qt::AlignCenter, number);
}

// Which way the line runs is chosen by the larger of the two extents, and offset moves it
// perpendicular to that; a positive offset moves it down or to the right.
void dimension(QPainter& p, QPointF a, QPointF b, double offset, const QString& text)
{
    // A horizontal or vertical dimension line with extension lines, ticks and its value.
    const bool horizontal = std::abs(b.y() - a.y()) < std::abs(b.x() - a.x());
    const QPointF shift = horizontal ? QPointF(0, offset) : QPointF(offset, 0);
    const QPointF da = a + shift, db = b + shift;
    p.setPen(QPen(Qt::black, 0.35));
    // Extension lines overrun the dimension line by 15 % of the offset: 2.7 mm for an 18 mm
    // offset.
    p.drawLine(a, da + shift * 0.15);
    p.drawLine(b, db + shift * 0.15);
    p.drawLine(da, db);
    // Ticks are 45-degree slashes through each end, 1.2 mm each way.
    for (QPointF t : {da, db})
        p.drawLine(t + QPointF(-mm(1.2), mm(1.2)), t + QPointF(mm(1.2), -mm(1.2)));
    p.setFont(font(7));
    const QPointF mid = (da + db) / 2;
    p.save();
    p.translate(mid);
    // Vertical values are turned to read from bottom to top.
    if (!horizontal)
        p.rotate(-90);
    // The text box is 40 mm wide, centred on the midpoint, with its bottom 0.5 mm off the line.
    // That puts the text above a horizontal line and to the left of a vertical one.
    p.drawText(QRectF(-mm(20), -mm(5), mm(40), mm(4.5)), Qt::AlignHCenter | Qt::AlignBottom, text);
    p.restore();
}

void grid(QPainter& p, QPointF origin, int columns, int rows, double spacingPt, const QString& spacingText)
{
    QPen gridPen(QColor(80, 80, 80), 0.35, Qt::DashDotLine);
    // Extent from the first to the last grid line: 6 columns at 60 mm span 300 mm.
    const double w = (columns - 1) * spacingPt, h = (rows - 1) * spacingPt;
    for (int i = 0; i < columns; ++i) {
        const double x = origin.x() + i * spacingPt;
        p.setPen(gridPen);
        // Lines start 25 mm before the first row, right at the bottom of the bubble placed 35 mm
        // out, and run 10 mm past the last row.
        p.drawLine(QPointF(x, origin.y() - mm(25)), QPointF(x, origin.y() + h + mm(10)));
        p.setPen(QPen(Qt::black, 0.5));
        p.setBrush(Qt::white);
        const QRectF bubble(x - mm(5), origin.y() - mm(35), mm(10), mm(10));
        p.drawEllipse(bubble);
        p.setFont(font(10, true));
        p.drawText(bubble, Qt::AlignCenter, QString::number(i + 1));
    }
    for (int j = 0; j < rows; ++j) {
        const double y = origin.y() + j * spacingPt;
        p.setPen(gridPen);
        p.drawLine(QPointF(origin.x() - mm(25), y), QPointF(origin.x() + w + mm(10), y));
        p.setPen(QPen(Qt::black, 0.5));
        p.setBrush(Qt::white);
        const QRectF bubble(origin.x() - mm(35), y - mm(5), mm(10), mm(10));
        p.drawEllipse(bubble);
        p.setFont(font(10, true));
        // Rows are lettered from A.
        p.drawText(bubble, Qt::AlignCenter, QString(QChar('A' + j)));
    }
    // Columns at every crossing and beams along the grid lines.
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            p.drawRect(QRectF(origin.x() + i * spacingPt - mm(2), origin.y() + j * spacingPt - mm(2), mm(4), mm(4)));
    // Beams are drawn after the filled columns, with no brush, over the same grid lines.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 0.7));
    for (int j = 0; j < rows; ++j)
        p.drawLine(QPointF(origin.x(), origin.y() + j * spacingPt), QPointF(origin.x() + w, origin.y() + j * spacingPt));
    for (int i = 0; i < columns; ++i)
        p.drawLine(QPointF(origin.x() + i * spacingPt, origin.y()), QPointF(origin.x() + i * spacingPt, origin.y() + h));
    // One dimension per bay, placed 18 mm below the last row; the loop after it places one 18 mm
    // right of the last column.
    for (int i = 0; i + 1 < columns; ++i)
        dimension(p, QPointF(origin.x() + i * spacingPt, origin.y() + h), QPointF(origin.x() + (i + 1) * spacingPt, origin.y() + h),
                  mm(18), spacingText);
    for (int j = 0; j + 1 < rows; ++j)
        dimension(p, QPointF(origin.x() + w, origin.y() + j * spacingPt), QPointF(origin.x() + w, origin.y() + (j + 1) * spacingPt),
                  mm(18), spacingText);
}

void hatchedSection(QPainter& p, const QRectF& r)
{
    // A concrete section: outline, 45° hatch clipped to the outline, and rebar dots.
    QPainterPath outline;
    outline.addRect(r);
    p.save();
    p.setClipPath(outline);
    p.setPen(QPen(Qt::black, 0.25));
    const double step = mm(2.5);
    // Starting at minus the height lets lines that begin left of the section still cross its upper
    // left part. Each line rises one height over one height across, and the clip trims it. A 60 by
    // 90 mm section gets about 60 lines.
    for (double d = -r.height(); d < r.width(); d += step)
        p.drawLine(QPointF(r.left() + d, r.bottom()), QPointF(r.left() + d + r.height(), r.top()));
    // The clip is removed before the outline is stroked, so its outer half is not cut off.
    p.restore();
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.setBrush(Qt::black);
    // Four bars, 6 mm in from each corner, each 1.6 mm in radius.
    const double c = mm(6);
    for (QPointF pt : {r.topLeft() + QPointF(c, c), r.topRight() + QPointF(-c, c), r.bottomLeft() + QPointF(c, -c),
                       r.bottomRight() + QPointF(-c, -c)})
        p.drawEllipse(pt, mm(1.6), mm(1.6));
}

void notes(QPainter& p, QPointF at, const QStringList& lines)
{
    p.setPen(Qt::black);
    p.setFont(font(9, true));
    p.drawText(at, QStringLiteral("GENERAL NOTES"));
    p.setFont(font(6.5));
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(at + QPointF(0, mm(6) + i * mm(4)), lines[i]);
}

} // namespace

// Draws three sheets into one PDF, setting each page's size before it starts.
int main(int argc, char** argv)
{
    // Text drawing through QPainter needs a QGuiApplication.
    QGuiApplication app(argc, argv);
    // The first argument, if given, is the output path; otherwise the file goes to the working
    // directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("structural-set.pdf");

    QPdfWriter writer(out);
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Riverside Warehouse Extension — Structural"));
    writer.setCreator(QStringLiteral("Ambrelith sample generator"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page's layout must be set before the painter begins on the writer.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A1), QPageLayout::Landscape, QMarginsF()));

    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);

    // S-101: foundation plan, A1 landscape, 1:100 (6 m grid = 60 mm on paper).
    QSizeF a1(mm(841), mm(594));
    // Six columns and four rows at 60 mm each span 300 by 180 mm of paper.
    grid(p, QPointF(mm(120), mm(110)), 6, 4, mm(60), QStringLiteral("6000"));
    hatchedSection(p, QRectF(mm(560), mm(90), mm(60), mm(90)));
    p.setFont(font(12, true));
    p.drawText(QPointF(mm(120), mm(60)), QStringLiteral("FOUNDATION PLAN"));
    p.setFont(font(8));
    p.drawText(QPointF(mm(560), mm(190)), QStringLiteral("SECTION 1 — PAD FOOTING PF1 (1:20)"));
    notes(p, QPointF(mm(650), mm(60)),
          {QStringLiteral("1. All dimensions in millimetres unless noted."),
           QStringLiteral("2. Concrete C30/37, cover 50 mm to footings."),
           QStringLiteral("3. Reinforcement B500B to EN 10080."),
           QStringLiteral("4. Allowable bearing pressure 150 kPa."),
           QStringLiteral("5. Do not scale from this drawing.")});
    titleBlock(p, a1, QStringLiteral("S-101"), QStringLiteral("FOUNDATION PLAN"), QStringLiteral("1:100"));

    // S-201: sections, A3 landscape.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF()));
    // The layout is set before newPage, so the new page is A3.
    writer.newPage();
    // Used only to place the title block on this page.
    QSizeF a3(mm(420), mm(297));
    hatchedSection(p, QRectF(mm(40), mm(60), mm(80), mm(120)));
    hatchedSection(p, QRectF(mm(160), mm(100), mm(120), mm(50)));
    // The horizontal dimension runs along the column's bottom edge, 12 mm below it; the vertical
    // one runs along its right edge, 12 mm to the right.
    dimension(p, QPointF(mm(40), mm(180)), QPointF(mm(120), mm(180)), mm(12), QStringLiteral("400"));
    dimension(p, QPointF(mm(120), mm(60)), QPointF(mm(120), mm(180)), mm(12), QStringLiteral("600"));
    dimension(p, QPointF(mm(160), mm(150)), QPointF(mm(280), mm(150)), mm(12), QStringLiteral("600"));
    p.setFont(font(11, true));
    p.drawText(QPointF(mm(40), mm(45)), QStringLiteral("COLUMN C1"));
    p.drawText(QPointF(mm(160), mm(90)), QStringLiteral("GROUND BEAM GB1"));
    p.setFont(font(7));
    p.drawText(QPointF(mm(40), mm(200)), QStringLiteral("4 H20 main bars, H10 links at 200 c/c"));
    p.drawText(QPointF(mm(160), mm(175)), QStringLiteral("3 H16 top, 3 H20 bottom, H10 links at 150 c/c"));
    titleBlock(p, a3, QStringLiteral("S-201"), QStringLiteral("SECTIONS"), QStringLiteral("1:10"));

    // S-301: first floor framing, A1 landscape, 1:100.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A1), QPageLayout::Landscape, QMarginsF()));
    writer.newPage();
    // 7.5 m at 1:100 is 75 mm on paper.
    grid(p, QPointF(mm(120), mm(110)), 5, 4, mm(75), QStringLiteral("7500"));
    p.setPen(QPen(Qt::black, 0.35));
    // Four lines in each of the four bays, 15 mm apart (1500 mm at 1:100, as the note says). They
    // run 225 mm, the three row spacings of the grid.
    for (int i = 0; i < 4; ++i)
        for (int k = 1; k < 5; ++k) {
            const double x = mm(120) + i * mm(75) + k * mm(15);
            p.drawLine(QPointF(x, mm(110)), QPointF(x, mm(110) + mm(225)));
        }
    p.setFont(font(12, true));
    p.drawText(QPointF(mm(120), mm(60)), QStringLiteral("FIRST FLOOR FRAMING PLAN"));
    p.setFont(font(7));
    p.drawText(QPointF(mm(450), mm(130)), QStringLiteral("UB 457x191x67 TYP."));
    p.drawText(QPointF(mm(450), mm(140)), QStringLiteral("Secondary beams UB 254x146x31 at 1500 c/c"));
    titleBlock(p, a1, QStringLiteral("S-301"), QStringLiteral("FIRST FLOOR FRAMING"), QStringLiteral("1:100"));
    // Ending the painter finishes and closes the PDF.
    p.end();
    return 0;
}

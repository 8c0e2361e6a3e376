// A text box of thousands of lines drawn in a band as the markup tiles draw it: only the lines
// that can show are laid out and drawn, and the band looks exactly as the whole text drawn.
#include "MarkupModel/Markup.h"
#include "Rendering/MarkupRenderer.h"
#include "TextLayout/MarkupText.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

#include <cmath>

namespace {

const QSize band(512, 128);

// Lines of a schedule: short ones, list items that wrap under their text, a long paragraph
// that wraps several times, blank lines.
QString schedule(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        if (i % 11 == 3)
            lines.append(QStringLiteral("• item %1 long enough to wrap under its own text in the box").arg(i));
        else if (i % 17 == 5)
            lines.append(QStringLiteral("Paragraph %1: provide 2 No. N16 trimmer bars each side of the new opening "
                                        "in the slab, lapped 600 beyond its corners, and tie them to the mesh with "
                                        "wire at every crossing; where the opening meets a beam, stop the bars 40 "
                                        "short of its face and hook them down into the beam's cage")
                             .arg(i));
        else if (i % 13 == 7)
            lines.append(QString());
        else
            lines.append(QStringLiteral("Line %1 of the schedule").arg(i));
    }
    return lines.join(QLatin1Char('\n'));
}

// A text box 240 wide as the display shows it, height high.
Markup textBox(double height, TextFace::Alignment alignment, int rotation)
{
    Markup m;
    m.id = QUuid::createUuid();
    m.kind = MarkupKind::text;
    m.points = rotation % 180 ? QList<PagePoint>{{100, 100}, {100 + height, 340}}
                              : QList<PagePoint>{{100, 100}, {340, 100 + height}};
    m.style.color = MarkupColor{0.1, 0.1, 0.6, 1};
    m.style.lineWidth = 1;
    m.style.textAlignment = alignment == TextFace::Alignment::center  ? MarkupTextAlignment::center
                            : alignment == TextFace::Alignment::right ? MarkupTextAlignment::right
                                                                      : MarkupTextAlignment::left;
    m.text = schedule(3000);
    m.fontSize = 10;
    return m;
}

// Page space to the band: scale times 100 % about the point at along (0 the top of the box, 1
// its bottom) on its centre line, the sheet turned by rotation.
QTransform view(const Markup& m, double scale, double along, int rotation)
{
    const QRectF box = m.textBox().qRectF();
    const double h = MarkupRenderer::displaySize(box, rotation).height();
    QTransform upright;
    upright.translate(box.center().x(), box.center().y());
    upright.rotate(rotation);
    const QPointF at = upright.map(QPointF(0, h / 2 - along * h));
    QTransform t;
    t.translate(band.width() / 2.0, band.height() / 2.0);
    t.rotate(rotation);
    t.scale(scale, -scale);
    t.translate(-at.x(), -at.y());
    return t;
}

// Every laid-out line drawn, from the first, as far as the frame holds them whole.
void drawAllLines(QPainter& painter, const MarkupTextLayout& layout, const QColor& color, const QRectF& frame)
{
    const double k = layout.scale();
    painter.save();
    painter.translate(frame.left(), frame.bottom());
    painter.scale(1, -1);
    painter.scale(k, k);
    painter.setPen(QPen(color));
    const double limit = (frame.height() + 0.01) / k;
    for (const auto& paragraph : layout.paragraphs()) {
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            const QTextLine line = paragraph->lineAt(i);
            if (line.y() + line.ascent() + line.descent() > limit) {
                painter.restore();
                return;
            }
            line.draw(&painter, QPointF(0, 0));
        }
    }
    painter.restore();
}

// The text box's text drawn whole: set in full, inset when it fits with its margins.
void drawWhole(QPainter& painter, const Markup& m, int rotation)
{
    const QRectF box = m.textBox().qRectF();
    const QSizeF display = MarkupRenderer::displaySize(box, rotation);
    const double w = display.width(), h = display.height();
    const double margin = MarkupRenderer::textBoxMargin;
    const MarkupText text = MarkupText::attributedText(*m.text, *m.fontSize, m.style.color.qColor(), m.style);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(box.center());
    painter.rotate(rotation);
    const QRectF frame(-w / 2, -h / 2, w, h);
    const MarkupTextLayout inset = text.layout(w - 2 * margin);
    if (std::ceil(inset.size().height() + 2) + 2 * margin <= h + 0.5)
        drawAllLines(painter, inset, *text.color, frame.adjusted(margin, margin, -margin, -margin));
    else
        drawAllLines(painter, text.layout(w), *text.color, frame);
    painter.restore();
}

QImage drawn(const Markup& m, const QTransform& t, const std::function<void(QPainter&)>& draw)
{
    QImage image(band, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(t);
    draw(painter);
    painter.end();
    Q_UNUSED(m);
    return image;
}

int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += row[x] != qRgb(255, 255, 255);
    }
    return count;
}

} // namespace

class TestBoundedText : public QObject
{
    Q_OBJECT

private slots:
    void bandLooksAsTheWholeText_data()
    {
        QTest::addColumn<bool>("fits");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("along");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("alignment");
        // Whether the band lies inside a paragraph of many wrapped lines, past its first lines.
        QTest::addColumn<bool>("inParagraph");
        const int left = int(TextFace::Alignment::left);
        const int centre = int(TextFace::Alignment::center);
        const int right = int(TextFace::Alignment::right);
        QTest::newRow("fit of an A1 sheet") << true << 0.594 << 0.5 << 0 << left << false;
        QTest::newRow("800 % at the top") << true << 8.0 << 0.0005 << 0 << left << false;
        QTest::newRow("800 % in the middle") << true << 8.0 << 0.5003 << 0 << left << false;
        QTest::newRow("800 % at the bottom") << true << 8.0 << 0.9996 << 0 << left << false;
        QTest::newRow("150 % across many lines") << true << 1.5 << 0.3 << 0 << left << false;
        QTest::newRow("turned sheet, 800 % in the middle") << true << 8.0 << 0.5003 << 90 << left << false;
        QTest::newRow("turned sheet, 200 % near the top") << true << 2.0 << 0.01 << 270 << right << false;
        QTest::newRow("centred, 800 %") << true << 8.0 << 0.7001 << 0 << centre << false;
        QTest::newRow("right, 800 %") << true << 8.0 << 0.2002 << 0 << right << false;
        QTest::newRow("overflowing box, 800 % near its bottom") << false << 8.0 << 0.985 << 0 << left << false;
        QTest::newRow("800 % inside a paragraph") << true << 8.0 << 0.4 << 0 << left << true;
        QTest::newRow("turned sheet, 800 % inside a paragraph") << true << 8.0 << 0.6 << 90 << right << true;
        QTest::newRow("centred, 400 % inside a paragraph") << true << 4.0 << 0.8 << 0 << centre << true;
        QTest::newRow("overflowing box, turned, 400 % in the middle") << false << 4.0 << 0.5 << 180 << centre << false;
    }

    void bandLooksAsTheWholeText()
    {
        QFETCH(bool, fits);
        QFETCH(double, scale);
        QFETCH(double, along);
        QFETCH(int, rotation);
        QFETCH(int, alignment);
        QFETCH(bool, inParagraph);
        // The box fitted to the text, or a tenth of that high: its text then runs out of it.
        const Markup probe = textBox(1000, TextFace::Alignment(alignment), 0);
        const double inset = 240 - 2 * MarkupRenderer::textBoxMargin;
        const double needed =
            std::ceil(MarkupText::attributedText(*probe.text, *probe.fontSize, std::nullopt, probe.style)
                          .layout(inset)
                          .size()
                          .height() +
                      2) +
            2 * MarkupRenderer::textBoxMargin;
        const Markup m = textBox(fits ? needed : needed / 10, TextFace::Alignment(alignment), rotation);
        if (inParagraph) {
            // The fifth line of the first long paragraph below along, at the band's centre.
            const MarkupTextLayout laidOut =
                MarkupText::attributedText(*m.text, *m.fontSize, std::nullopt, m.style).layout(inset);
            const double k = laidOut.scale();
            const double from = along * (needed - 2 * MarkupRenderer::textBoxMargin) / k;
            for (const auto& paragraph : laidOut.paragraphs()) {
                if (paragraph->lineCount() < 6 || paragraph->lineAt(0).y() < from)
                    continue;
                const QTextLine line = paragraph->lineAt(4);
                along = (MarkupRenderer::textBoxMargin + (line.y() + line.height() / 2) * k) / needed;
                break;
            }
        }
        if (!(scale > 0)) {
            const QSizeF display = MarkupRenderer::displaySize(m.textBox().qRectF(), rotation);
            scale = std::min(band.width() / display.width(), band.height() / display.height());
        }
        const QTransform t = view(m, scale, along, rotation);

        const QImage bounded = drawn(m, t, [&](QPainter& p) { MarkupRenderer::draw(p, m, rotation); });
        const QImage whole = drawn(m, t, [&](QPainter& p) { drawWhole(p, m, rotation); });
        QVERIFY2(inkedPixels(whole) > 200, "the band shows text");
        QCOMPARE(bounded, whole);
    }
};

QTEST_MAIN(TestBoundedText)

#include "TestBoundedText.moc"

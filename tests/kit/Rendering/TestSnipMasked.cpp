// The masked snip composite ("AMBRELITH_SNIP_MASKED"): composited in device pixels, only the
// snip's inked pixels change the target; too large or turned snips take the ordinary path;
// "AMBRELITH_SNIP_DEBUG" prints one line per masked draw. The switches are read once per
// process, so this test sets them before anything draws and runs a child of itself for the
// debug line.

#include "RenderCases.h"
#include "SnipEngine/SnipGeometry.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace rendercases;

namespace {

Markup removedBackground(double rotation = 0)
{
    Markup m = snip({{20, 25}, {140, 75}});
    m.snipRemovesBackground = true;
    if (rotation != 0)
        m.rotation = rotation;
    return m;
}

// The sheet under a snip, as the canvas shows it.
Scene onSheet(const Markup& m)
{
    return [m](QPainter& p) {
        static const PdfDocument sheet = sheetDocument();
        MarkupRenderer::drawPdfPage(p, sheet.page(0));
        MarkupRenderer::draw(p, m, 0, sheet.page(0));
    };
}

// In the child: draws one snip (turned by the given degrees) over the sheet.
int drawOnce(double rotation)
{
    raster(kBox, 0, onSheet(removedBackground(rotation)));
    return 0;
}

} // namespace

class TestSnipMasked : public QObject
{
    Q_OBJECT

private slots:
    void switchesAreOn()
    {
        QVERIFY(MarkupRenderer::usesMaskedSnipCompositing());
        QVERIFY(!MarkupRenderer::logsSnipCompositing());
    }

    // The masked composite looks like the ordinary one (the committed reference images).
    void looksLikeTheOrdinaryComposite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("background removed") << QStringLiteral("snip-removed-background");
        QTest::newRow("tinted") << QStringLiteral("snip-tint");
    }
    void looksLikeTheOrdinaryComposite()
    {
        QFETCH(QString, name);
        const Case* found = nullptr;
        for (const Case& c : allCases())
            found = c.name == name ? &c : found;
        QVERIFY(found);
        const QImage masked = raster(boxFor(*found), 0, found->scene);
        const QImage ordinary(referencePath(name));
        QVERIFY(!ordinary.isNull());
        keep(name + QStringLiteral("-masked"), masked);
        const Difference d = compare(masked, ordinary, 60, 1);
        QVERIFY2(d.mean < 4 && d.differingShare < 0.02, qPrintable(d.describe()));
    }

    // Where the snip has no ink, the target keeps what it had.
    void onlyInkedPixelsChange()
    {
        const QImage image = raster(kBox, 0, [](QPainter& p) {
            static const PdfDocument sheet = sheetDocument();
            p.fillRect(kBox, QColor(180, 220, 255));
            MarkupRenderer::draw(p, removedBackground(), 0, sheet.page(0));
        });
        // Inside the snip's frame, away from its marks and the sheet's lines: still blue.
        const QRgb paper = image.pixel(QPointF(62 * kScale, (100 - 42) * kScale).toPoint());
        QCOMPARE(QColor(paper), QColor(180, 220, 255));
        // The snip's frame line darkens the target.
        const QRgb frame = image.pixel(QPointF(21.5 * kScale, (100 - 50) * kScale).toPoint());
        QVERIFY(qRed(frame) < 100);
    }

    void tooLargeTakesTheOrdinaryPath_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("masked");
        // The box is 120 x 50 points.
        QTest::newRow("2.4 million pixels") << 20.0 << true;
        QTest::newRow("21.6 million pixels") << 60.0 << false;
    }
    void tooLargeTakesTheOrdinaryPath()
    {
        QFETCH(double, scale);
        QFETCH(bool, masked);
        static const PdfDocument sheet = sheetDocument();
        const Markup m = removedBackground();
        const PdfPage page = SnipEngine::page(*m.snipData);
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.scale(scale, scale);
        const QRectF box(20, 25, 120, 50);
        QCOMPARE(MarkupRenderer::drawMaskedSnipComposite(p, m, page, sheet.page(0), std::nullopt, box,
                                                         SnipGeometry::boxTransform(page.mediaBox(), box, 0, false)),
                 masked);
    }

    void bordersStillDrawn()
    {
        Markup m = removedBackground();
        m.style.borderColor = rgb(1, 0, 0);
        m.style.lineWidth = 3;
        const QImage image = raster(kBox, 0, onSheet(m));
        const QColor border(image.pixel(QPointF(80 * kScale, (100 - 25.8) * kScale).toPoint()));
        QVERIFY(border.red() > 200 && border.green() < 60);
    }

    // One debug line per masked draw; a turned snip is composited the ordinary way.
    void debugLine_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<int>("lines");
        QTest::newRow("masked") << 0.0 << 1;
        QTest::newRow("turned: ordinary") << 15.0 << 0;
    }
    void debugLine()
    {
        QFETCH(double, rotation);
        QFETCH(int, lines);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AMBRELITH_SNIP_DEBUG"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--draw-snip"), QString::number(rotation)});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromLatin1(child.readAllStandardOutput());
        QCOMPARE(out.count(QStringLiteral("SNIPDEBUG px=")), lines);
        if (lines > 0)
            QVERIFY2(out.contains(QStringLiteral("SNIPDEBUG px=240x100 ctm=")), qPrintable(out));
    }
};

int main(int argc, char** argv)
{
    const TestHome home;
    qputenv("AMBRELITH_SNIP_MASKED", "1");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--draw-snip")
        return drawOnce(QByteArray(argv[2]).toDouble());
    TestSnipMasked test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSnipMasked.moc"

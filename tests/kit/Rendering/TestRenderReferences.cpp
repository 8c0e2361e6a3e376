// Every drawing of the renderer's core (the simple kinds, line endings, corners, line
// patterns, line text, hatches, snips, watermark anchors) and every sheet the other
// rendering suites add to the table drawn into an image and compared with its committed
// reference image. Set AMBRELITH_UPDATE_REFERENCES to rewrite them.

#include "RenderCases.h"

#include <QTest>

using namespace rendercases;

class TestRenderReferences : public QObject
{
    Q_OBJECT

private slots:
    void matchesReference_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < allCases().size(); ++i) {
            if (allCases()[i].reference)
                QTest::newRow(qPrintable(allCases()[i].name)) << i;
        }
    }

    // The drawing matches the reference image that was looked at and committed.
    void matchesReference()
    {
        QFETCH(int, index);
        const Case& c = allCases()[index];
        const QImage image = raster(boxFor(c), c.rotation, c.scene);
        QVERIFY(inkShare(image) > 0.002); // something was drawn
        QString why;
        QVERIFY2(rendertest::matchesReference(c.name, image, &why), qPrintable(why));
    }
};

QTEST_MAIN(TestRenderReferences)
#include "TestRenderReferences.moc"

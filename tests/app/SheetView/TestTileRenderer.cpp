#include "SheetView/TileRenderer.h"
#include "TestPdfs.h"

#include "Pdf/PdfDocument.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// One sheet of 600 x 400 points: a frame, and a filled square from (20, 20) to (60, 60).
PdfDocument oneSheet()
{
    return PdfDocument::openBytes(makeTestPdf({TestPage{QSizeF(600, 400)}}), QStringLiteral("sheet.pdf"));
}

// The sheet painted at one view point per page point; its missing tiles are asked for.
QImage paint(TileRenderer& renderer)
{
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.paintPage(painter, 0, QPointF(0, 0), 1, 1, QRectF(0, 0, 600, 400));
    return image;
}

// Takes in finished tiles, without the event loop, until some came or the time passed.
bool takeWithin(TileRenderer& renderer, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (renderer.takeFinished())
            return true;
        QThread::msleep(1);
    }
    return false;
}

// Counts the queued calls that reach an object (a worker's delivery comes as one).
class QueuedCalls : public QObject
{
public:
    explicit QueuedCalls(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
};

// The middle of the filled square, in view points (the page's y axis points up).
constexpr QPoint inSquare(40, 360);

} // namespace

class TestTileRenderer : public QObject
{
    Q_OBJECT

private slots:
    void finishedTilesComeOnceWhetherTakenAtOnceOrDelivered()
    {
        // Delivered through the event loop: announced once.
        {
            TileRenderer renderer;
            renderer.setDocument(oneSheet());
            QSignalSpy arrived(&renderer, &TileRenderer::tilesArrived);
            QCOMPARE(qGray(paint(renderer).pixel(inSquare)), 255);
            QVERIFY(renderer.pendingCount() > 0);
            QTRY_COMPARE_WITH_TIMEOUT(renderer.pendingCount(), 0, 5000);
            QCOMPARE(arrived.count(), 1);
            QVERIFY(qGray(paint(renderer).pixel(inSquare)) < 60);
            QCOMPARE(renderer.pendingCount(), 0);
        }
        // Taken in at once by a paint that waited for other work: they show at once, and
        // their delivery, when it comes round, brings nothing more.
        {
            TileRenderer renderer;
            renderer.setDocument(oneSheet());
            QSignalSpy arrived(&renderer, &TileRenderer::tilesArrived);
            QueuedCalls deliveries(&renderer);
            paint(renderer);
            QVERIFY(takeWithin(renderer, 5000));
            QCOMPARE(renderer.pendingCount(), 0);
            QVERIFY(renderer.cachedCount() > 0);
            QVERIFY(qGray(paint(renderer).pixel(inSquare)) < 60);
            // The worker's delivery still comes, as a queued call to the renderer: wait for it.
            QTRY_VERIFY_WITH_TIMEOUT(deliveries.count > 0, 5000);
            QCOMPARE(arrived.count(), 0);
            QVERIFY(!renderer.takeFinished());
        }
    }

    void tilesOfADocumentNoLongerShownAreDropped()
    {
        TileRenderer renderer;
        renderer.setDocument(oneSheet());
        paint(renderer);
        QVERIFY(renderer.pendingCount() > 0);
        renderer.setDocument(oneSheet());
        QCOMPARE(renderer.pendingCount(), 0);
        QVERIFY(!takeWithin(renderer, 300));
        QCOMPARE(renderer.cachedCount(), 0);
        QCOMPARE(renderer.pendingCount(), 0);
    }
};

QTEST_MAIN(TestTileRenderer)
#include "TestTileRenderer.moc"

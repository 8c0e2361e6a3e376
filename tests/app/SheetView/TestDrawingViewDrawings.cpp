// The drawing view on real drawings made by other programs: each opens, fits, pages and
// zooms, and what the tiles show matches MuPDF's own rendering of the same area.
#include "Settle.h"
#include "SheetView/DrawingView.h"
#include "TestSettingsStore.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Paints the view until no tile is missing and returns the finished picture.
QImage finishedPicture(DrawingView& view)
{
    QImage image;
    QElapsedTimer timer;
    timer.start();
    do {
        image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (view.pendingTileCount() == 0)
            return image;
        QTest::qWait(5);
    } while (timer.elapsed() < 60000);
    return {};
}

// A comparison that could not be made (nothing on screen, a picture of another size)
// counts as the largest difference, so that it never passes.
struct Comparison
{
    // Per channel, 0..255.
    double meanDifference = std::numeric_limits<double>::infinity();
    // The share of the page area that is not white.
    double inkShare = 0;
};

// Compares the page's part of the picture with MuPDF rendering the same pixels in one piece.
Comparison compareWithMuPdf(const DrawingView& view, const QImage& picture, int pageIndex)
{
    Comparison result;
    const QRectF pageRect = view.pageRectInView(pageIndex);
    const QRect visible = pageRect.toAlignedRect().intersected(picture.rect()).intersected(
        QRectF(pageRect.topLeft(), pageRect.size() - QSizeF(1, 1)).toRect());
    if (visible.isEmpty())
        return result;
    const QPoint origin = pageRect.topLeft().toPoint();
    const PdfPage page = view.document().page(pageIndex);
    const QImage reference =
        page.render(view.scaleFactor(), visible.translated(-origin)).convertToFormat(QImage::Format_RGB32);
    if (reference.size() != visible.size())
        return result;
    double sum = 0;
    qint64 ink = 0;
    for (int y = 0; y < visible.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(picture.constScanLine(visible.top() + y)) + visible.left();
        const QRgb* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < visible.width(); ++x) {
            sum += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x]))
                + std::abs(qBlue(a[x]) - qBlue(b[x]));
            if (qGray(a[x]) < 200)
                ++ink;
        }
    }
    const double pixels = double(visible.width()) * visible.height();
    result.meanDifference = sum / (3 * pixels);
    result.inkShare = ink / pixels;
    return result;
}

} // namespace

class TestDrawingViewDrawings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void everyDrawingOpensFitsPagesAndZooms_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mode");
        const QDir dir(QStringLiteral(AMBRELITH_TESTDATA "/drawings"));
        const QStringList files = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString& file : files) {
            for (const QString& mode : {QStringLiteral("pageByPage"), QStringLiteral("continuous")})
                QTest::newRow(qPrintable(file + QLatin1Char(' ') + mode)) << dir.filePath(file) << mode;
        }
    }

    void everyDrawingOpensFitsPagesAndZooms()
    {
        QFETCH(QString, path);
        QFETCH(QString, mode);
        AppSettings::instance().setValue(AppSettings::pageDisplayModeKey, mode);
        DrawingView view;
        view.resize(1000, 750);
        view.configure(PdfDocument::open(path));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle();
        QVERIFY(view.pageCount() > 0);
        QCOMPARE(view.currentPageIndex(), 0);

        // Fitted: the whole first sheet is in the pane, touching two opposite edges.
        const QRectF fitted = view.pageRectInView(0);
        const QRectF pane(view.viewport()->rect());
        QVERIFY(pane.adjusted(-1, -1, 1, 1).contains(fitted));
        QVERIFY(std::abs(fitted.width() - pane.width()) <= 1 || std::abs(fitted.height() - pane.height()) <= 1);
        QImage picture = finishedPicture(view);
        QVERIFY(!picture.isNull());
        Comparison c = compareWithMuPdf(view, picture, 0);
        QVERIFY2(c.inkShare > 0.001, qPrintable(QString::number(c.inkShare)));
        QVERIFY2(c.meanDifference < 1.0, qPrintable(QString::number(c.meanDifference)));

        // Every sheet in turn, with the page key.
        for (int i = 1; i < view.pageCount(); ++i) {
            QTest::keyClick(&view, Qt::Key_PageDown);
            QCOMPARE(view.currentPageIndex(), i);
        }
        QTest::keyClick(&view, Qt::Key_PageDown);
        QCOMPARE(view.currentPageIndex(), view.pageCount() - 1);
        settle();
        const int last = view.currentPageIndex();
        picture = finishedPicture(view);
        QVERIFY(!picture.isNull());
        QVERIFY2(compareWithMuPdf(view, picture, last).meanDifference < 1.0, "last sheet");

        // 800 %, about the middle of the pane.
        const QPointF middle = pane.center();
        view.zoom(8 / view.scaleFactor(), middle);
        QCOMPARE(view.scaleFactor(), 8.0);
        settle();
        picture = finishedPicture(view);
        QVERIFY(!picture.isNull());
        const int page = view.pageAt(middle, true);
        c = compareWithMuPdf(view, picture, page);
        QVERIFY2(c.meanDifference < 1.0, qPrintable(QString::number(c.meanDifference)));

        // Zoom back out by wheel notches without waiting for tiles.
        for (int i = 0; i < 20; ++i)
            view.zoom(1 / 1.08, middle);
        QVERIFY(view.scaleFactor() < 8.0 / 4);
        QVERIFY(!finishedPicture(view).isNull());
    }

    // Turned, damaged and restricted files: every sheet shows as MuPDF draws it. A file
    // damaged beyond repair (its page tree cannot be reached) is refused with a message that
    // names it.
    void otherFilesShowEverySheet_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opens");
        const struct
        {
            const char* file;
            bool opens;
        } files[] = {
            {"unusual/rotate-90-180-270-360.pdf", true},
            {"damaged/bad-xref-keyword.pdf", true},
            {"damaged/xref-prev-loop.pdf", false},
            {"encrypted/rc4_owner-only_no-annots_4-rotations.pdf", true},
            {"annotations/openoffice_highlight-stamp-strikeout-text.pdf", true},
        };
        for (const auto& row : files)
            QTest::newRow(row.file) << QStringLiteral(AMBRELITH_TESTDATA "/") + QLatin1String(row.file) << row.opens;
    }

    void otherFilesShowEverySheet()
    {
        QFETCH(QString, path);
        QFETCH(bool, opens);
        PdfDocument document;
        try {
            document = PdfDocument::open(path);
        } catch (const PdfError& error) {
            QVERIFY2(!opens, qPrintable(error.message()));
            QVERIFY2(error.message().startsWith(QFileInfo(path).fileName()), qPrintable(error.message()));
            return;
        }
        QVERIFY(opens);
        DrawingView view;
        view.resize(800, 600);
        view.configure(document);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle();
        for (int i = 0; i < view.pageCount(); ++i) {
            view.goToSheet(i);
            view.fitPage();
            settle();
            const QImage picture = finishedPicture(view);
            QVERIFY(!picture.isNull());
            const Comparison c = compareWithMuPdf(view, picture, i);
            QVERIFY2(c.meanDifference < 1.0, qPrintable(QStringLiteral("sheet %1: %2").arg(i).arg(c.meanDifference)));
        }
    }
};

QTEST_MAIN(TestDrawingViewDrawings)
#include "TestDrawingViewDrawings.moc"

// The drawing view on real drawings made by other programs: each opens, fits, pages and
// zooms, and what the tiles show matches MuPDF's own rendering of the same area.
#include "Settle.h"
#include "SheetView/DrawingView.h"
#include "TestData.h"
#include "TestSettingsStore.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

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

// MuPDF's own rendering of the page's part of a view of size viewSize, in one piece, and
// where that part lies in the view; null when the page is not in view.
struct Reference
{
    QRect visible;
    QImage image;
};

Reference referenceFor(const DrawingView& view, const QSize& viewSize, int pageIndex)
{
    Reference result;
    const QRectF pageRect = view.pageRectInView(pageIndex);
    result.visible = pageRect.toAlignedRect()
                         .intersected(QRect(QPoint(), viewSize))
                         .intersected(QRectF(pageRect.topLeft(), pageRect.size() - QSizeF(1, 1)).toRect());
    if (result.visible.isEmpty())
        return result;
    const QPoint origin = pageRect.topLeft().toPoint();
    const PdfPage page = view.document().page(pageIndex);
    result.image =
        page.render(view.scaleFactor(), result.visible.translated(-origin)).convertToFormat(QImage::Format_RGB32);
    return result;
}

// A pixel MuPDF inks: darker than light grey.
bool inked(QRgb pixel)
{
    return qGray(pixel) < 200;
}

// A view pixel differs from MuPDF's when a channel is a quarter of the range apart; the
// edges of strokes drawn in tiles differ by less.
bool differs(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 64;
}

// A comparison that could not be made (nothing on screen, a picture of another size, no ink
// in MuPDF's rendering to compare) never passes.
struct Comparison
{
    // Per channel, 0..255, over the page area: marks the view draws where MuPDF draws none.
    double meanDifference = std::numeric_limits<double>::infinity();
    // Of the pixels MuPDF inks, the share the view shows otherwise: a blank, partly drawn or
    // shifted view. (Over a sparse sheet a blank picture's mean difference stays small: the
    // mean alone passed a view that showed nothing.)
    double differingInk = 1;
    qint64 referenceInk = 0;
    // The share of the page area that the view inks.
    double inkShare = 0;

    // Enough of MuPDF's ink to compare (the sparsest sheets fitted in the pane have about a
    // hundred inked pixels), and nearly all of it shown. The view shows MuPDF's own pixels, so
    // a finished view differs in none; a blank one differs in over 80 %.
    static constexpr qint64 minimumInk = 50;
    static constexpr double differingInkLimit = 0.05;
    bool matches() const
    {
        return referenceInk >= minimumInk && differingInk < differingInkLimit && meanDifference < 1.0;
    }
    QString describe() const
    {
        return QStringLiteral("%1 of %2 inked pixels differ (%3 %), mean difference %4")
            .arg(qRound64(differingInk * referenceInk))
            .arg(referenceInk)
            .arg(differingInk * 100, 0, 'f', 2)
            .arg(meanDifference, 0, 'f', 3);
    }
};

// Compares the page's part of the picture with MuPDF rendering the same pixels in one piece.
Comparison compareWithMuPdf(const DrawingView& view, const QImage& picture, int pageIndex)
{
    Comparison result;
    const Reference reference = referenceFor(view, picture.size(), pageIndex);
    const QRect visible = reference.visible;
    if (visible.isEmpty() || reference.image.size() != visible.size())
        return result;
    double sum = 0;
    qint64 ink = 0;
    qint64 referenceInk = 0;
    qint64 differingInk = 0;
    for (int y = 0; y < visible.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(picture.constScanLine(visible.top() + y)) + visible.left();
        const QRgb* b = reinterpret_cast<const QRgb*>(reference.image.constScanLine(y));
        for (int x = 0; x < visible.width(); ++x) {
            sum += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) +
                   std::abs(qBlue(a[x]) - qBlue(b[x]));
            ink += inked(a[x]);
            if (inked(b[x])) {
                ++referenceInk;
                differingInk += differs(a[x], b[x]);
            }
        }
    }
    const double pixels = double(visible.width()) * visible.height();
    result.meanDifference = sum / (3 * pixels);
    result.inkShare = ink / pixels;
    result.referenceInk = referenceInk;
    if (referenceInk > 0)
        result.differingInk = double(differingInk) / referenceInk;
    return result;
}

// Empty when the picture shows the page as MuPDF draws it, else how it differs. A comparison
// that a blank picture of the same size would pass too says nothing, so it counts as differing.
QString mismatch(const DrawingView& view, const QImage& picture, int pageIndex)
{
    const Comparison shown = compareWithMuPdf(view, picture, pageIndex);
    if (!shown.matches())
        return shown.describe();
    QImage blank(picture.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    const Comparison nothing = compareWithMuPdf(view, blank, pageIndex);
    if (nothing.matches())
        return QStringLiteral("a blank picture matches too: ") + nothing.describe();
    return {};
}

// The point of the view to zoom in about, factor times, so that the zoomed view is full of
// the page's ink: the point stays where it is on screen, so the view then shows the part of
// the present one around it shrunk factor times towards it; the inkiest such part wins.
QPointF inkiestZoomAnchor(const DrawingView& view, int pageIndex, double factor)
{
    const QSize size = view.viewport()->size();
    const Reference reference = referenceFor(view, size, pageIndex);
    const QRect visible = reference.visible;
    if (visible.isEmpty() || reference.image.size() != visible.size())
        return QRectF(QPointF(), QSizeF(size)).center();
    // Inked pixels above and left of each pixel, for the count of any rectangle at once.
    const int w = visible.width();
    const int h = visible.height();
    std::vector<qint64> sums(size_t(w + 1) * (h + 1), 0);
    const auto at = [&](int x, int y) -> qint64& { return sums[size_t(y) * (w + 1) + x]; };
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(reference.image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + inked(line[x]);
    }
    const auto inkIn = [&](QRect r) {
        r = r.translated(-visible.topLeft()).intersected(QRect(0, 0, w, h));
        if (r.isEmpty())
            return qint64(0);
        return at(r.right() + 1, r.bottom() + 1) - at(r.left(), r.bottom() + 1) - at(r.right() + 1, r.top()) +
               at(r.left(), r.top());
    };
    QPointF best = visible.center();
    qint64 most = -1;
    for (int y = visible.top(); y <= visible.bottom(); y += 4) {
        for (int x = visible.left(); x <= visible.right(); x += 4) {
            const QRectF shown(QPointF(x - x / factor, y - y / factor),
                               QPointF(x + (size.width() - x) / factor, y + (size.height() - y) / factor));
            const qint64 ink = inkIn(shown.toAlignedRect());
            if (ink > most) {
                most = ink;
                best = QPointF(x, y);
            }
        }
    }
    return best;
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
        const QDir dir(testdata::path("drawings"));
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
        QVERIFY2(compareWithMuPdf(view, picture, 0).inkShare > 0.001, "the fitted sheet shows no ink");
        QString difference = mismatch(view, picture, 0);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("fitted: ") + difference));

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
        difference = mismatch(view, picture, last);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("last sheet: ") + difference));

        // 800 %, about the place of the sheet with the most ink to compare.
        const double factor = 8 / view.scaleFactor();
        const QPointF anchor = inkiestZoomAnchor(view, last, factor);
        view.zoom(factor, anchor);
        QCOMPARE(view.scaleFactor(), 8.0);
        settle();
        picture = finishedPicture(view);
        QVERIFY(!picture.isNull());
        const int page = view.pageAt(anchor, true);
        difference = mismatch(view, picture, page);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("800 %: ") + difference));

        // Zoom back out by wheel notches without waiting for tiles.
        for (int i = 0; i < 20; ++i)
            view.zoom(1 / 1.08, anchor);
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
            QTest::newRow(row.file) << testdata::path(row.file) << row.opens;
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
            const QString difference = mismatch(view, picture, i);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("sheet %1: ").arg(i) + difference));
        }
    }
};

QTEST_MAIN(TestDrawingViewDrawings)
#include "TestDrawingViewDrawings.moc"

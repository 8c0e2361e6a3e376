// Images from outside the drawing: on the clipboard, Ctrl V arms one to place; dropped on
// the pane, one is placed at once where it fell. Both are remembered as the newest snip.
#include "CanvasPane.h"
#include "OverlayInput.h"

#include "Editing/SnipClipboard.h"
#include "Snips/SnipTool.h"

#include "Persistence/UndoManager.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SystemImagePasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

// A drawing of one A3 landscape sheet.
std::shared_ptr<MarkupCollection> a3(UndoManager* undo)
{
    // The sheet is 1191 × 842 points. The undo manager is attached so each test can count steps on
    // its stack and read the name of the newest one.
    auto collection = std::make_shared<MarkupCollection>(
        PdfDocument::openBytes(makeTestPdf({TestPage{QSizeF(1191, 842)}}), QStringLiteral("a3.pdf")));
    collection->setUndoManager(undo);
    return collection;
}

// The image is written into memory in the named format. If no writer for that format is available,
// the result is empty; droppingAnImage checks for that before it uses the bytes.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// 4000 × 3000 pixels at 72 dots per inch.
QByteArray largePNG()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // 2835 dots per metre × 0.0254 is about 72 dots per inch, so each pixel counts as one point:
    // 4000 × 3000 points, far larger than the sheet.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return encoded(image, "PNG");
}

void putOnClipboard(QMimeData* data)
{
    // The clipboard takes ownership of the mime data, which is why callers create it with new and
    // never delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    // Pending events are processed so the clipboard change has arrived before the paste reads it.
    QCoreApplication::processEvents();
}

// Enter and drop are sent in turn and handled at once. A refused enter returns false without
// sending the drop, so the result is true only when both are accepted.
bool drop(QWidget* overlay, const QMimeData& data, const QPointF& at)
{
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &dropped);
    return dropped.isAccepted();
}

QMessageBox* alertOf(QWidget* pane)
{
    // The alert is found by object name among the window's children, so it is only found while it
    // is still open; each test closes the ones it finds.
    return pane->window()->findChild<QMessageBox*>(QStringLiteral("snipImageAlert"));
}

} // namespace

class TestImageSnips : public QObject
{
    Q_OBJECT

private slots:
    // The snip memory is shared across the whole process, so both it and the system clipboard are
    // emptied to stop one test's entry or mime data reaching the next.
    void init()
    {
        SnipClipboard::shared().clear();
        QGuiApplication::clipboard()->clear();
        QCoreApplication::processEvents();
    }
    void cleanup() { SnipClipboard::shared().clear(); }

    // A PNG file, or PNG data alone, on the clipboard: Ctrl V arms it as "Image · …"
    // (shrunk to 60 % of the sheet's shorter side), a click places one "Paste image" with
    // its background kept.
    void pastingAnImage_data()
    {
        QTest::addColumn<bool>("asFile");
        QTest::newRow("a PNG file") << true;
        QTest::newRow("PNG data") << false;
    }
    void pastingAnImage()
    {
        QFETCH(bool, asFile);
        UndoManager undo;
        CanvasPane pane(a3(&undo));
        // The expected sizes below are in page points, not view pixels.
        pane.view->setScaleFactor(0.5);
        CanvasPane::settle();
        QTemporaryDir folder;
        // Allocated on the heap because putOnClipboard hands ownership to the clipboard.
        auto* data = new QMimeData;
        if (asFile) {
            QFile file(folder.filePath(QStringLiteral("photo.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(largePNG());
            file.close();
            data->setUrls({QUrl::fromLocalFile(file.fileName())});
        } else {
            data->setData(QStringLiteral("image/png"), largePNG());
        }
        putOnClipboard(data);
        pane.canvas->pasteFromClipboards();
        QCOMPARE(pane.canvas->activeToolKind(), ToolKind::snip);
        // The entry that the paste stored as the newest in shared memory.
        const SnipEntry entry = *SnipClipboard::shared().latest();
        QVERIFY(entry.isImportedImage);
        QCOMPARE(entry.label, QString::fromUtf8("Image · 178 × 133 mm"));
        // 60 % of 842 is 505.2 for the longer side; 505.2 × 3000 / 4000 gives 378.9. In
        // millimetres these are about 178.2 and 133.7, which the label shows as 178 × 133.
        QVERIFY(std::abs(entry.sourceRect.width - 505.2) < 0.01);
        QVERIFY(std::abs(entry.sourceRect.height - 378.9) < 0.01);

        const QPointF at = QRectF(pane.overlay->rect()).center();
        // Waiting stops this click from pairing with an earlier one into a double click.
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane.overlay, at);
        // Closing the group turns the click's edits into one named step before its name is read.
        undo.closeGroup();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Paste image"));
        const Markup image = pane.canvas->selectedMarkups().value(0);
        QCOMPARE(image.kind, MarkupKind::snip);
        QCOMPARE(image.label, QStringLiteral("Image"));
        // An unset flag counts as "kept". An imported image has no source page index.
        QVERIFY(!image.snipRemovesBackground.value_or(false));
        QVERIFY(!image.snipSourcePageIndex);
        QVERIFY(std::abs(image.geometryBounds().width - 505.2) < 0.01);
    }

    // A dropped image file of each kind: one "Insert image" centred where it fell, the
    // newest in memory. A kind no reader here takes is refused with the reason.
    void droppingAnImage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("placed");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        QTest::newRow("png") << "a.png" << encoded(image, "PNG") << true;
        QTest::newRow("jpg") << "a.jpg" << encoded(image, "JPG") << true;
        QTest::newRow("jpeg") << "a.jpeg" << encoded(image, "JPG") << true;
        QTest::newRow("JPG") << "A.JPG" << encoded(image, "JPG") << true;
        QTest::newRow("tiff") << "a.tiff" << encoded(image, "TIFF") << true;
        QTest::newRow("tif") << "a.tif" << encoded(image, "TIFF") << true;
        // One pixel of GIF, which Qt reads but does not write.
        QTest::newRow("gif") << "a.gif"
                             << QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                                           "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                                           43)
                             << true;
        QTest::newRow("bmp") << "a.bmp" << encoded(image, "BMP") << true;
        QTest::newRow("webp") << "a.webp" << encoded(image, "WEBP") << true;
        QTest::newRow("heic") << "a.heic" << QByteArray("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00mif1heic", 24)
                              << false;
    }
    void droppingAnImage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, placed);
        // Empty bytes would mean the writer for this format was missing, and the row would not
        // test that kind.
        QVERIFY(!bytes.isEmpty());
        UndoManager undo;
        CanvasPane pane(a3(&undo));
        pane.view->setScaleFactor(1);
        CanvasPane::settle();
        QTemporaryDir folder;
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file.fileName())});
        const QPointF at(300, 200);
        // The stack index before the drop, so the steps it adds can be counted.
        const int steps = undo.stack()->index();
        // A drop must be accepted exactly when the row expects the image to be placed.
        QCOMPARE(drop(pane.overlay, data, at), placed);
        undo.closeGroup();
        // When the drop is refused, it adds no undo step, stores nothing in memory and opens an
        // alert that names the kind.
        if (!placed) {
            QCOMPARE(undo.stack()->index(), steps);
            QVERIFY(SnipClipboard::shared().entries().isEmpty());
            QMessageBox* alert = alertOf(pane.overlay);
            QVERIFY(alert);
            QVERIFY(alert->text().contains(QStringLiteral("HEIC")));
            alert->close();
            return;
        }
        QCOMPARE(undo.stack()->index(), steps + 1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Insert image"));
        const Markup image = pane.canvas->selectedMarkups().value(0);
        QCOMPARE(image.label, QStringLiteral("Image"));
        const PagePoint centre = image.geometryBounds().center();
        // The drop point is mapped from overlay coordinates to the page. The image's centre must
        // lie within 0.01 of it.
        const PagePoint expected = *pane.canvas->pagePoint(at);
        QVERIFY(std::abs(centre.x - expected.x) < 0.01 && std::abs(centre.y - expected.y) < 0.01);
        // Exactly one entry, so the drop is remembered once as the newest snip.
        QCOMPARE(SnipClipboard::shared().entries().size(), 1);
        QVERIFY(SnipClipboard::shared().latest()->isImportedImage);
        QVERIFY(!alertOf(pane.overlay));
    }

    // Bytes that are no image are refused without a word.
    void anUnreadableDropSaysNothing()
    {
        UndoManager undo;
        CanvasPane pane(a3(&undo));
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("broken.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an image at all");
        file.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file.fileName())});
        // The result of the drop is ignored here. Only the empty memory and the absence of an
        // alert are checked.
        drop(pane.overlay, data, QPointF(100, 100));
        QVERIFY(SnipClipboard::shared().entries().isEmpty());
        QVERIFY(!alertOf(pane.overlay));
    }

    // Pasted bytes that are not taken: a kind without a reader here, or an image too large
    // to keep in a drawing, says why in an alert; bytes that are no image say nothing. None
    // of them reaches memory or arms the snip tool.
    void aRefusedPasteSaysWhyWhenThatHelps_data()
    {
        QTest::addColumn<QString>("file"); // empty: the bytes as image/png data
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QString>("alert"); // empty: none
        QTest::newRow("a HEIC file") << QStringLiteral("photo.heic")
                                     << QByteArray("\x00\x00\x00\x18"
                                                   "ftypheic\x00\x00\x00\x00mif1heic",
                                                   24)
                                     << false << QStringLiteral("HEIC");
        // The expected alert is the engine's own message, so the test follows any change to its
        // wording.
        QTest::newRow("an image too large to keep") << QString() << largePNG() << true << SnipEngine::tooLargeMessage();
        QTest::newRow("no image") << QString() << QByteArray("not an image at all") << false << QString();
    }
    void aRefusedPasteSaysWhyWhenThatHelps()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, tooLarge);
        QFETCH(QString, alert);
        // The current limits are kept so they can be restored afterwards.
        const SnipEngine::Limits limits = SnipEngine::limits();
        if (tooLarge)
            SnipEngine::setLimits({limits.vectorCeiling, SnipEngine::storedFieldsReserve});
        // The guard restores the limits on every exit, including the early return when a QVERIFY
        // fails, so later rows and tests see the usual limits.
        const auto restore = qScopeGuard([limits] { SnipEngine::setLimits(limits); });
        UndoManager undo;
        CanvasPane pane(a3(&undo));
        QTemporaryDir folder;
        auto* data = new QMimeData;
        if (file.isEmpty()) {
            data->setData(QStringLiteral("image/png"), bytes);
        } else {
            QFile written(folder.filePath(file));
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(bytes);
            written.close();
            data->setUrls({QUrl::fromLocalFile(written.fileName())});
        }
        putOnClipboard(data);
        const int steps = undo.stack()->index();
        pane.canvas->pasteFromClipboards();
        // Settling gives any alert time to open before the checks.
        CanvasPane::settle();
        undo.closeGroup();
        // A refused paste adds no undo step, stores nothing and does not arm the snip tool.
        QCOMPARE(undo.stack()->index(), steps);
        QVERIFY(SnipClipboard::shared().entries().isEmpty());
        QVERIFY(pane.canvas->activeToolKind() != ToolKind::snip);
        QMessageBox* shown = alertOf(pane.overlay);
        // An alert must appear exactly when the row names expected text; an empty text means none.
        QCOMPARE(shown != nullptr, !alert.isEmpty());
        if (shown) {
            // On failure, the alert's actual text is printed.
            QVERIFY2(shown->text().contains(alert), qPrintable(shown->text()));
            shown->close();
        }
    }
};

// QTEST_MAIN supplies the application object and runs the slots. The moc include is needed because
// the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestImageSnips)
#include "TestImageSnips.moc"

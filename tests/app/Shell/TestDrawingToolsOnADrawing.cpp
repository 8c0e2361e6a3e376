// Strokes, polylines, polygons, clouds with their notes, triangles, callouts, text boxes
// and text highlights made with the tool bar, the pointer and the keyboard on a real
// drawing, saved and opened again: they come back as they were made. With
// AMBRELITH_SCREENSHOT_DIR set (under a real X server such as Xvfb) each tool's preview
// and each kind of text editor are saved as pictures to look at, the saved drawing beside
// them.
#include "OverlayInput.h"
#include "ShellTestSupport.h"
#include "TestData.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"
#include "Tools/TextEditingSession.h"

#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>

namespace {

QString drawing()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
}

QString screenshotFolder()
{
    return qEnvironmentVariable("AMBRELITH_SCREENSHOT_DIR");
}

void saveShot(QWidget* widget, const QString& name)
{
    if (screenshotFolder().isEmpty())
        return;
    QDir().mkpath(screenshotFolder());
    QTest::qWait(400); // the sheet's tiles
    QVERIFY(widget->grab().save(QDir(screenshotFolder()).filePath(name)));
}

} // namespace

class TestDrawingToolsOnADrawing : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
        AppSettings::instance().setValue(AppSettings::angleLockKey, false);
    }
    void cleanupTestCase() { m_env.reset(); }

    void drawSaveAndReopen()
    {
        const QString path = m_env->copy(drawing(), QStringLiteral("Plan A101.pdf"));
        AmbrelithDocument* document = ShellEnvironment::open(path);
        QVERIFY(document);
        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->resize(1500, 950);
        ShellEnvironment::settle();
        ToolbarView* toolbar = document->window()->toolbar();
        CanvasController* canvas = document->split()->focused();
        MarkupOverlayView* overlay = canvas->overlay();
        const QRectF shown = QRectF(overlay->rect()).adjusted(150, 100, -150, -100);
        const auto at = [&](double fx, double fy) {
            return QPointF(shown.left() + shown.width() * fx, shown.top() + shown.height() * fy);
        };
        const auto pick = [&](ToolKind kind) {
            toolbar->toolButton(kind)->click();
            ShellEnvironment::settle();
        };
        const auto typeInEditor = [&](const QString& text) {
            QVERIFY(canvas->textSession());
            QTest::keyClicks(canvas->textSession()->editor(), text);
        };

        // Pen: a wavy stroke, pictured mid-drag.
        pick(ToolKind::pen);
        OverlayInput::press(overlay, at(0.02, 0.05));
        for (int i = 1; i <= 20; ++i)
            OverlayInput::dragTo(overlay, at(0.02 + 0.01 * i, 0.05 + 0.03 * (i % 2)));
        saveShot(window, QStringLiteral("pen-preview.png"));
        OverlayInput::release(overlay, at(0.22, 0.05));
        ShellEnvironment::settle();
        // Highlighter.
        pick(ToolKind::highlighter);
        OverlayInput::drag(overlay, at(0.02, 0.15), at(0.22, 0.15));
        ShellEnvironment::settle();
        // Polyline, pictured with its rubber band.
        pick(ToolKind::polyline);
        OverlayInput::click(overlay, at(0.02, 0.25));
        OverlayInput::click(overlay, at(0.1, 0.3));
        OverlayInput::hover(overlay, at(0.2, 0.22));
        saveShot(window, QStringLiteral("polyline-preview.png"));
        OverlayInput::click(overlay, at(0.2, 0.22));
        OverlayInput::click(overlay, at(0.2, 0.22));
        ShellEnvironment::settle();
        // Polygon, finished with Return.
        pick(ToolKind::polygon);
        for (const QPointF& p : {at(0.02, 0.4), at(0.12, 0.36), at(0.2, 0.45)})
            OverlayInput::click(overlay, p);
        QTest::keyClick(canvas->pdfView(), Qt::Key_Return);
        ShellEnvironment::settle();
        // Cloud, closed on its first corner, then its note.
        pick(ToolKind::cloud);
        for (const QPointF& p : {at(0.3, 0.05), at(0.5, 0.05), at(0.5, 0.25)})
            OverlayInput::click(overlay, p);
        OverlayInput::hover(overlay, at(0.32, 0.27));
        saveShot(window, QStringLiteral("cloud-preview.png"));
        OverlayInput::click(overlay, at(0.32, 0.27));
        OverlayInput::click(overlay, at(0.3, 0.05));
        ShellEnvironment::settle();
        OverlayInput::click(overlay, at(0.55, 0.3));
        ShellEnvironment::settle();
        typeInEditor(QStringLiteral("Revised per RFI 12"));
        saveShot(window, QStringLiteral("cloud-note-editor.png"));
        OverlayInput::click(overlay, at(0.9, 0.95));
        ShellEnvironment::settle();
        // Triangle, pictured while aiming the third corner.
        pick(ToolKind::triangle);
        OverlayInput::click(overlay, at(0.3, 0.6));
        OverlayInput::click(overlay, at(0.5, 0.6));
        OverlayInput::hover(overlay, at(0.5, 0.4));
        saveShot(window, QStringLiteral("triangle-preview.png"));
        OverlayInput::click(overlay, at(0.5, 0.4));
        ShellEnvironment::settle();
        // Callout: the leader while dragging and while typing.
        pick(ToolKind::callout);
        OverlayInput::press(overlay, at(0.6, 0.5));
        OverlayInput::dragTo(overlay, at(0.65, 0.45));
        OverlayInput::dragTo(overlay, at(0.72, 0.4));
        saveShot(window, QStringLiteral("callout-preview.png"));
        OverlayInput::release(overlay, at(0.72, 0.4));
        ShellEnvironment::settle();
        typeInEditor(QStringLiteral("Check clearance"));
        saveShot(window, QStringLiteral("callout-editor.png"));
        OverlayInput::click(overlay, at(0.9, 0.95));
        ShellEnvironment::settle();
        // Text box with a numbered list.
        pick(ToolKind::text);
        OverlayInput::click(overlay, at(0.6, 0.65));
        ShellEnvironment::settle();
        typeInEditor(QStringLiteral("1. Doors"));
        QTest::keyClick(canvas->textSession()->editor(), Qt::Key_Return);
        typeInEditor(QStringLiteral("Windows"));
        saveShot(window, QStringLiteral("text-editor.png"));
        OverlayInput::click(overlay, at(0.9, 0.95));
        ShellEnvironment::settle();
        // A turned text box edited unrotated over its place.
        const auto ofKind = [&](MarkupKind kind) {
            for (const Markup& m : document->collection()->markups(0)) {
                if (m.kind == kind)
                    return m;
            }
            return Markup();
        };
        Markup turned = ofKind(MarkupKind::text);
        QCOMPARE(turned.text, std::optional<QString>(QStringLiteral("1. Doors\n2. Windows")));
        Markup rotated = turned;
        rotated.rotation = 30;
        document->collection()->update(rotated, turned, QStringLiteral("Rotate"));
        canvas->beginEditingText(rotated.id);
        ShellEnvironment::settle();
        saveShot(window, QStringLiteral("rotated-text-editor.png"));
        QTest::keyClick(canvas->textSession()->editor(), Qt::Key_Escape);
        ShellEnvironment::settle();

        // Text of the sheet: a double click on a word of the title block.
        const QList<PdfTextChar> chars = document->collection()->document().page(0).textChars();
        QRectF word;
        for (qsizetype i = 0; i + 7 <= chars.size() && word.isNull(); ++i) {
            QString found;
            for (qsizetype k = 0; k < 7; ++k)
                found += QChar(char16_t(chars[i + k].character));
            if (found == QStringLiteral("FERRARA")) {
                for (qsizetype k = 0; k < 7; ++k)
                    word = word.united(chars[i + k].box);
            }
        }
        QVERIFY(!word.isNull());
        pick(ToolKind::textHighlight);
        const QPointF onWord = *canvas->overlayPoint(PagePoint::fromQPointF(word.center()), 0);
        OverlayInput::click(overlay, onWord);
        OverlayInput::click(overlay, onWord);
        ShellEnvironment::settle();
        QCOMPARE(ofKind(MarkupKind::textHighlight).text, std::optional<QString>(QStringLiteral("FERRARA")));

        const QList<Markup> drawn = document->collection()->markups(0);
        QList<MarkupKind> kinds;
        for (const Markup& m : drawn)
            kinds.append(m.kind);
        std::sort(kinds.begin(), kinds.end());
        QCOMPARE(kinds, (QList<MarkupKind>{MarkupKind::text, MarkupKind::pen, MarkupKind::highlighter,
                                           MarkupKind::polyline, MarkupKind::polygon, MarkupKind::callout,
                                           MarkupKind::cloud, MarkupKind::triangle, MarkupKind::textHighlight}));
        QVERIFY(ofKind(MarkupKind::cloud).cloudHasNote());
        saveShot(window, QStringLiteral("all-drawn.png"));

        bool saved = false;
        document->save(path, AmbrelithDocument::SaveOperation::save,
                       [&saved](const std::optional<DocumentError>& error) { saved = !error; });
        ShellEnvironment::settle();
        QVERIFY(saved);
        if (!screenshotFolder().isEmpty()) {
            QFile::remove(QDir(screenshotFolder()).filePath(QStringLiteral("saved.pdf")));
            QVERIFY(QFile::copy(path, QDir(screenshotFolder()).filePath(QStringLiteral("saved.pdf"))));
        }
        ShellEnvironment::clear();
        AmbrelithDocument* reopened = ShellEnvironment::open(path);
        QVERIFY(reopened);
        QCOMPARE(sortedById(reopened->collection()->markups(0)), sortedById(drawn));
    }
};

QTEST_MAIN(TestDrawingToolsOnADrawing)
#include "TestDrawingToolsOnADrawing.moc"

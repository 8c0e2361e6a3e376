// Strokes, polylines, polygons, clouds with their notes, triangles, callouts, text boxes
// and text highlights made with the tool bar, the pointer and the keyboard on a real
// drawing, saved and opened again: they come back as they were made, one tool a case. With
// AMBRELITH_SCREENSHOT_DIR set (under a real X server such as Xvfb) each tool's preview
// and each kind of text editor are saved as pictures to look at, the saved drawings beside
// them.
#include "OverlayInput.h"
#include "Screenshots.h"
#include "ShellTestSupport.h"
#include "TestData.h"
#include "TestMarkups.h"
#include "TestSettingsStore.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Canvas/ToolKind.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"
#include "Tools/TextEditingSession.h"

#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"

#include <QPlainTextEdit>
#include <QToolButton>

#include <optional>

namespace {

QString toolsPlan()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
}

// The characters' boxes of the first run of word on a sheet, united; empty when it is not
// there.
QRectF boxOfWord(const PdfPage& page, const QString& word)
{
    const QList<PdfTextChar> chars = page.textChars();
    for (qsizetype i = 0; i + word.size() <= chars.size(); ++i) {
        QString found;
        QRectF box;
        for (qsizetype k = 0; k < word.size(); ++k) {
            found += QChar(char16_t(chars[i + k].character));
            box = box.united(chars[i + k].box);
        }
        if (found == word)
            return box;
    }
    return {};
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
        TestSettingsStore::turnDrawingAidsOff();
    }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup() { ShellEnvironment::clear(); }

    // One tool a case: a broken tool fails its own row and leaves the others to be seen.
    void drawSaveAndReopen_data()
    {
        QTest::addColumn<ToolKind>("tool");
        for (ToolKind tool :
             {ToolKind::pen, ToolKind::highlighter, ToolKind::polyline, ToolKind::polygon, ToolKind::cloud,
              ToolKind::triangle, ToolKind::callout, ToolKind::text, ToolKind::textHighlight})
            QTest::newRow(qPrintable(ToolKindInfo::displayName(tool))) << tool;
    }

    void drawSaveAndReopen()
    {
        QFETCH(ToolKind, tool);
        const QString name = ToolKindInfo::displayName(tool).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString path = m_env->copy(toolsPlan(), QStringLiteral("Plan A101 %1.pdf").arg(name));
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
        const auto shot = [&](const QString& what) { Screenshots::save(window, what + QStringLiteral(".png")); };
        const auto typeInEditor = [&](const QString& text) {
            QVERIFY(canvas->textSession());
            QTest::keyClicks(canvas->textSession()->editor(), text);
        };
        // The tool is picked with the pointer on its button in the tool bar.
        QToolButton* button = toolbar->toolButton(tool);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ShellEnvironment::settle();
        QCOMPARE(canvas->activeToolKind(), tool);

        std::optional<QString> text;
        switch (tool) {
        case ToolKind::pen:
            // A wavy stroke, pictured mid-drag.
            OverlayInput::press(overlay, at(0.02, 0.05));
            for (int i = 1; i <= 20; ++i)
                OverlayInput::dragTo(overlay, at(0.02 + 0.01 * i, 0.05 + 0.03 * (i % 2)));
            shot(QStringLiteral("pen-preview"));
            OverlayInput::release(overlay, at(0.22, 0.05));
            break;
        case ToolKind::highlighter:
            OverlayInput::drag(overlay, at(0.02, 0.15), at(0.22, 0.15));
            break;
        case ToolKind::polyline:
            // Pictured with its rubber band; a double click on the last corner ends it.
            OverlayInput::click(overlay, at(0.02, 0.25));
            OverlayInput::click(overlay, at(0.1, 0.3));
            OverlayInput::hover(overlay, at(0.2, 0.22));
            shot(QStringLiteral("polyline-preview"));
            OverlayInput::click(overlay, at(0.2, 0.22));
            OverlayInput::click(overlay, at(0.2, 0.22));
            break;
        case ToolKind::polygon:
            // Finished with Return.
            for (const QPointF& p : {at(0.02, 0.4), at(0.12, 0.36), at(0.2, 0.45)})
                OverlayInput::click(overlay, p);
            QTest::keyClick(canvas->pdfView(), Qt::Key_Return);
            break;
        case ToolKind::cloud:
            // Closed on its first corner, then its note.
            for (const QPointF& p : {at(0.3, 0.05), at(0.5, 0.05), at(0.5, 0.25)})
                OverlayInput::click(overlay, p);
            OverlayInput::hover(overlay, at(0.32, 0.27));
            shot(QStringLiteral("cloud-preview"));
            OverlayInput::click(overlay, at(0.32, 0.27));
            OverlayInput::click(overlay, at(0.3, 0.05));
            ShellEnvironment::settle();
            OverlayInput::click(overlay, at(0.55, 0.3));
            ShellEnvironment::settle();
            typeInEditor(QStringLiteral("Revised per RFI 12"));
            shot(QStringLiteral("cloud-note-editor"));
            OverlayInput::click(overlay, at(0.9, 0.95));
            break;
        case ToolKind::triangle:
            // Pictured while aiming the third corner.
            OverlayInput::click(overlay, at(0.3, 0.6));
            OverlayInput::click(overlay, at(0.5, 0.6));
            OverlayInput::hover(overlay, at(0.5, 0.4));
            shot(QStringLiteral("triangle-preview"));
            OverlayInput::click(overlay, at(0.5, 0.4));
            break;
        case ToolKind::callout:
            // The leader while dragging and while typing.
            OverlayInput::press(overlay, at(0.6, 0.5));
            OverlayInput::dragTo(overlay, at(0.65, 0.45));
            OverlayInput::dragTo(overlay, at(0.72, 0.4));
            shot(QStringLiteral("callout-preview"));
            OverlayInput::release(overlay, at(0.72, 0.4));
            ShellEnvironment::settle();
            typeInEditor(QStringLiteral("Check clearance"));
            shot(QStringLiteral("callout-editor"));
            OverlayInput::click(overlay, at(0.9, 0.95));
            text = QStringLiteral("Check clearance");
            break;
        case ToolKind::text: {
            // A numbered list.
            OverlayInput::click(overlay, at(0.6, 0.65));
            ShellEnvironment::settle();
            typeInEditor(QStringLiteral("1. Doors"));
            QTest::keyClick(canvas->textSession()->editor(), Qt::Key_Return);
            typeInEditor(QStringLiteral("Windows"));
            shot(QStringLiteral("text-editor"));
            OverlayInput::click(overlay, at(0.9, 0.95));
            ShellEnvironment::settle();
            text = QStringLiteral("1. Doors\n2. Windows");
            // Turned, it is edited unrotated over its place; Escape leaves it as it was.
            QCOMPARE(document->collection()->markups(0).size(), 1);
            const Markup upright = document->collection()->markups(0).first();
            QCOMPARE(upright.text, text);
            Markup turned = upright;
            turned.rotation = 30;
            document->collection()->update(turned, upright, QStringLiteral("Rotate"));
            canvas->beginEditingText(turned.id);
            ShellEnvironment::settle();
            shot(QStringLiteral("rotated-text-editor"));
            QVERIFY(canvas->textSession());
            QTest::keyClick(canvas->textSession()->editor(), Qt::Key_Escape);
            break;
        }
        case ToolKind::textHighlight: {
            // A double click on a word of the title block.
            const QRectF word = boxOfWord(document->collection()->document().page(0), QStringLiteral("FERRARA"));
            QVERIFY(!word.isNull());
            const QPointF onWord = *canvas->overlayPoint(PagePoint::fromQPointF(word.center()), 0);
            OverlayInput::click(overlay, onWord);
            OverlayInput::click(overlay, onWord);
            text = QStringLiteral("FERRARA");
            break;
        }
        default:
            QFAIL("no way to draw with this tool");
        }
        ShellEnvironment::settle();

        // Exactly the one markup of the tool's kind.
        const QList<Markup> drawn = document->collection()->markups(0);
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(drawn.first().kind, *ToolKindInfo::markupKind(tool));
        if (text)
            QCOMPARE(drawn.first().text, text);
        if (tool == ToolKind::cloud)
            QVERIFY(drawn.first().cloudHasNote());
        shot(QStringLiteral("drawn-") + name);

        bool saved = false;
        document->save(path, AmbrelithDocument::SaveOperation::save,
                       [&saved](const std::optional<DocumentError>& error) { saved = !error; });
        ShellEnvironment::settle();
        QVERIFY(saved);
        Screenshots::keep(path, QStringLiteral("saved-%1.pdf").arg(name));
        ShellEnvironment::clear();
        AmbrelithDocument* reopened = ShellEnvironment::open(path);
        QVERIFY(reopened);
        QCOMPARE(sortedById(reopened->collection()->markups(0)), sortedById(drawn));
    }
};

QTEST_MAIN(TestDrawingToolsOnADrawing)
#include "TestDrawingToolsOnADrawing.moc"

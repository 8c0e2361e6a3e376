// Groups and stamps on a real drawing in its window, with the keyboard's commands: Ctrl G
// groups what is selected (and, with nothing selected, starts a group that what is drawn
// next joins), Ctrl Z takes a group back with its frame, Shift Ctrl G ungroups, Alt Ctrl D
// arms "Create similar", a digit arms a stamp of the active tool set, Escape leaves a group
// and disarms a stamp. With AMBRELITH_SCREENSHOT_DIR set (under a real X server such as
// Xvfb) an edited group and a stamp's preview are saved as pictures to look at.
#include "OverlayInput.h"
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Library/LibraryController.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <QDir>
#include <QToolButton>

namespace {

const QString drawing = QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-plan_A101_A2.pdf");

void saveShot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("AMBRELITH_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(400); // the sheet's tiles
    QVERIFY(widget->grab().save(QDir(folder).filePath(name)));
}

QList<Markup> ofKind(const MarkupCollection& collection, MarkupKind kind)
{
    QList<Markup> result;
    for (const Markup& markup : collection.all()) {
        if (markup.kind == kind)
            result.append(markup);
    }
    return result;
}

} // namespace

class TestGroupsOnADrawing : public QObject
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
    void cleanupTestCase()
    {
        LibraryController::shared().setUserSets({}, std::nullopt);
        m_env.reset();
    }

    void groupsAndStampsWithTheKeyboard()
    {
        if (!QFile::exists(drawing))
            QSKIP("the shared drawing is not on this machine");
        AmbrelithDocument* document = ShellEnvironment::open(m_env->copy(drawing, QStringLiteral("Plan A101.pdf")));
        QVERIFY(document);
        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->resize(1500, 950);
        ShellEnvironment::settle();
        ToolbarView* toolbar = document->window()->toolbar();
        CanvasController* canvas = document->split()->focused();
        MarkupOverlayView* overlay = canvas->overlay();
        DrawingView* sheet = canvas->pdfView();
        MarkupCollection& collection = canvas->collection();
        UndoManager* undo = collection.undoManager();
        QVERIFY(undo);
        const QRectF shown = QRectF(overlay->rect()).adjusted(150, 100, -150, -100);
        const auto at = [&](double fx, double fy) {
            return QPointF(shown.left() + shown.width() * fx, shown.top() + shown.height() * fy);
        };
        const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(sheet, k, modifiers);
            ShellEnvironment::settle();
        };
        const auto rectangle = [&](QPointF from, QPointF to) {
            toolbar->toolButton(ToolKind::rectangle)->click();
            ShellEnvironment::settle();
            OverlayInput::drag(overlay, from, to);
            ShellEnvironment::settle();
        };

        // Two rectangles, both selected, grouped with Ctrl G: one step "Group", framed.
        rectangle(at(0.1, 0.1), at(0.2, 0.2));
        rectangle(at(0.3, 0.1), at(0.4, 0.25));
        key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(canvas->selectedIDs().size(), 2);
        key(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(undo->undoActionName(), QStringLiteral("Group"));
        QVERIFY(canvas->selectionGroupID());
        QCOMPARE(ofKind(collection, MarkupKind::groupFrame).size(), 1);
        QCOMPARE(canvas->selectionGroupName(), QStringLiteral("Group 1"));

        // One Ctrl Z takes the group back, frame and all; Shift Ctrl Z brings both.
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ofKind(collection, MarkupKind::groupFrame).isEmpty());
        for (const Markup& markup : ofKind(collection, MarkupKind::rectangle))
            QVERIFY(!markup.groupID);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ofKind(collection, MarkupKind::groupFrame).size(), 1);

        // Shift Ctrl G ungroups; the two stay selected.
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(undo->undoActionName(), QStringLiteral("Ungroup"));
        QVERIFY(ofKind(collection, MarkupKind::groupFrame).isEmpty());
        QCOMPARE(canvas->selectedIDs().size(), 2);

        // Ctrl G on nothing enters a new, empty, framed group; the next rectangle joins it.
        key(Qt::Key_Escape);
        QVERIFY(canvas->selectedIDs().isEmpty());
        key(Qt::Key_G, Qt::ControlModifier);
        const std::optional<QUuid> group = canvas->editingGroupID();
        QVERIFY(group);
        QVERIFY(canvas->markupsInGroup(*group).isEmpty());
        rectangle(at(0.55, 0.45), at(0.7, 0.6));
        rectangle(at(0.62, 0.52), at(0.8, 0.75));
        QCOMPARE(canvas->editingGroupID(), group);
        QCOMPARE(canvas->markupsInGroup(*group).size(), 3); // two rectangles and the frame
        QCOMPARE(undo->undoActionName(), QStringLiteral("Add rectangle"));
        key(Qt::Key_Escape); // the selection
        saveShot(window, QStringLiteral("edited-group.png"));
        key(Qt::Key_Escape); // the group
        QVERIFY(!canvas->editingGroupID());

        // Alt Ctrl D on a single rectangle arms the rectangle tool with its look.
        const Markup first = ofKind(collection, MarkupKind::rectangle).first();
        canvas->select({first.id});
        key(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(canvas->activeToolKind(), ToolKind::rectangle);
        QVERIFY(canvas->transientStyle());
        key(Qt::Key_Escape);

        // Digit 1 arms the first tool of the user's set; its preview follows the pointer.
        ToolSet set;
        set.name = QStringLiteral("Site");
        Markup tag = textMarkup(0, PageRect{0, 0, 60, 18}, QStringLiteral("D01"));
        tag.style.color = MarkupColor{0.8, 0.1, 0.1, 1};
        Markup ring = makeMarkup(MarkupKind::ellipse, {{-10, -10}, {70, 28}});
        ring.style.color = MarkupColor{0.8, 0.1, 0.1, 1};
        ring.style.lineWidth = 2;
        set.tools = {SavedTool::capturing(QStringLiteral("Door tag"), ToolPlacementMode::stamp, {ring, tag}, 0)};
        LibraryController::shared().setUserSets({set}, set.id);
        canvas->select({});
        key(Qt::Key_1);
        QVERIFY(canvas->armedStamp());
        OverlayInput::hover(overlay, at(0.3, 0.7));
        ShellEnvironment::settle();
        saveShot(window, QStringLiteral("stamp-preview.png"));
        key(Qt::Key_Escape);
        QVERIFY(!canvas->armedStamp());
    }
};

QTEST_MAIN(TestGroupsOnADrawing)
#include "TestGroupsOnADrawing.moc"

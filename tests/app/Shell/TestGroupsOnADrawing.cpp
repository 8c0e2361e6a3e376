// Groups and stamps on a real drawing in its window, with the keyboard's commands: Ctrl G
// groups what is selected (and, with nothing selected, starts a group that what is drawn
// next joins), Ctrl Z takes a group back with its frame, Shift Ctrl G ungroups, Alt Ctrl D
// arms "Create similar", a digit arms a stamp of the active tool set, Escape leaves a group
// and disarms a stamp. With AMBRELITH_SCREENSHOT_DIR set (under a real X server such as
// Xvfb) an edited group and a stamp's preview are saved as pictures to look at.
#include "OverlayInput.h"
#include "Screenshots.h"
#include "ShellTestSupport.h"
#include "TestData.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Library/LibraryController.h"
#include "Properties/PropertiesBar.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"
#include "Tools/MoveCopySession.h"
#include "Tools/SelectTool.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QStyleHints>
#include <QToolButton>
#include <QUndoStack>

namespace {

QString groupsPlan()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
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

    // The shared plan opened in its window, and what the tests use of it.
    DrawingWindow* window = nullptr;
    ToolbarView* toolbar = nullptr;
    CanvasController* canvas = nullptr;
    MarkupOverlayView* overlay = nullptr;
    DrawingView* sheet = nullptr;
    MarkupCollection* collection = nullptr;
    UndoManager* undo = nullptr;
    QRectF shown;

    void open(const QString& name)
    {
        AmbrelithDocument* document = ShellEnvironment::open(m_env->copy(groupsPlan(), name));
        QVERIFY(document);
        window = DrawingWindow::windowOf(document);
        window->resize(1500, 950);
        ShellEnvironment::settle();
        toolbar = document->window()->toolbar();
        canvas = document->split()->focused();
        overlay = canvas->overlay();
        sheet = canvas->pdfView();
        collection = &canvas->collection();
        undo = collection->undoManager();
        shown = QRectF(overlay->rect()).adjusted(150, 100, -150, -100);
    }
    // A point of the middle of the view, as fractions of it.
    QPointF at(double fx, double fy) const
    {
        return QPointF(shown.left() + shown.width() * fx, shown.top() + shown.height() * fy);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(sheet, k, modifiers);
        ShellEnvironment::settle();
    }
    void rectangle(QPointF from, QPointF to)
    {
        toolbar->toolButton(ToolKind::rectangle)->click();
        ShellEnvironment::settle();
        OverlayInput::drag(overlay, from, to);
        ShellEnvironment::settle();
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
        AppSettings::instance().setValue(AppSettings::angleLockKey, false);
    }
    void cleanupTestCase()
    {
        LibraryController::shared().replaceLibrary(ToolLibrary::makeDefault());
        m_env.reset();
    }

    void groupsAndStampsWithTheKeyboard()
    {
        open(QStringLiteral("Plan A101.pdf"));
        QVERIFY(undo);

        // Two rectangles, both selected, grouped with Ctrl G: one step "Group", framed.
        rectangle(at(0.1, 0.1), at(0.2, 0.2));
        rectangle(at(0.3, 0.1), at(0.4, 0.25));
        key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(canvas->selectedIDs().size(), 2);
        key(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(undo->undoActionName(), QStringLiteral("Group"));
        QVERIFY(canvas->selectionGroupID());
        QCOMPARE(ofKind(*collection, MarkupKind::groupFrame).size(), 1);
        QCOMPARE(canvas->selectionGroupName(), QStringLiteral("Group 1"));

        // One Ctrl Z takes the group back, frame and all; Shift Ctrl Z brings both.
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ofKind(*collection, MarkupKind::groupFrame).isEmpty());
        for (const Markup& markup : ofKind(*collection, MarkupKind::rectangle))
            QVERIFY(!markup.groupID);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ofKind(*collection, MarkupKind::groupFrame).size(), 1);

        // Shift Ctrl G ungroups; the two stay selected.
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(undo->undoActionName(), QStringLiteral("Ungroup"));
        QVERIFY(ofKind(*collection, MarkupKind::groupFrame).isEmpty());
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
        Screenshots::save(window, QStringLiteral("edited-group.png"));
        key(Qt::Key_Escape); // the group
        QVERIFY(!canvas->editingGroupID());

        // Alt Ctrl D on a single rectangle arms the rectangle tool with its look.
        const Markup first = ofKind(*collection, MarkupKind::rectangle).first();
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
        LibraryController::shared().replaceLibrary(ToolLibrary{1, {set}, set.id});
        canvas->select({});
        key(Qt::Key_1);
        QVERIFY(canvas->armedStamp());
        OverlayInput::hover(overlay, at(0.3, 0.7));
        ShellEnvironment::settle();
        Screenshots::save(window, QStringLiteral("stamp-preview.png"));
        key(Qt::Key_Escape);
        QVERIFY(!canvas->armedStamp());
    }

    // Copy as instance by clicks: the copy and its source are two linked copies; restyling a
    // member of one restyles its sibling in the same step, one Ctrl Z takes both back and
    // Shift Ctrl Z brings both; dragging a whole copy moves only it, its placement with it.
    void instanceCopiesByClicks()
    {
        open(QStringLiteral("Plan A101 copies.pdf"));
        QVERIFY(undo);
        const auto onScreen = [&](const Markup& markup) {
            return canvas->overlayPoint(markup.points.first(), int(markup.pageIndex)).value_or(QPointF(-1, -1));
        };
        const auto click = [&](QPointF point) {
            // Far enough apart in time that no two clicks make a double click.
            OverlayInput::waitPastDoubleClick();
            OverlayInput::click(overlay, point);
            ShellEnvironment::settle();
        };

        rectangle(at(0.1, 0.1), at(0.2, 0.2));
        rectangle(at(0.25, 0.1), at(0.35, 0.2));
        key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(canvas->selectedIDs().size(), 2);

        // Right click on a selected rectangle's edge: "Copy as instance", a base point, a target.
        OverlayInput::send(overlay, QEvent::MouseButtonPress, at(0.1, 0.15), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
        OverlayInput::send(overlay, QEvent::MouseButtonRelease, at(0.1, 0.15), Qt::RightButton, Qt::NoButton,
                           Qt::NoModifier);
        QMenu* menu = static_cast<SelectTool*>(canvas->tool(ToolKind::select))->contextMenu();
        QVERIFY(menu);
        QAction* copyAsInstance = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Copy as instance"))
                copyAsInstance = action;
        }
        QVERIFY(copyAsInstance && copyAsInstance->isEnabled());
        copyAsInstance->trigger();
        menu->close();
        ShellEnvironment::settle();
        QVERIFY(canvas->session<MoveCopySession>());
        click(at(0.5, 0.4));
        click(at(0.5, 0.75));
        QVERIFY(!canvas->session<MoveCopySession>());
        QCOMPARE(undo->undoActionName(), QStringLiteral("Copy as instance"));
        QCOMPARE(ofKind(*collection, MarkupKind::rectangle).size(), 4);

        // The new copy is selected; the bar names the family's two copies.
        const QSet<QUuid> copy = canvas->selectedIDs();
        QCOMPARE(copy.size(), 2);
        QCOMPARE(canvas->selectionInstanceCount(), 2);
        PropertiesBar* bar = PropertiesBar::of(*overlay);
        QVERIFY(bar);
        QLabel* badge = nullptr;
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == QStringLiteral("· 2 instances"))
                badge = label;
        }
        QVERIFY2(badge, "the bar shows no instance badge");

        // Double click a member of the new copy: the group opens; a click picks the member.
        std::optional<Markup> leftmost;
        for (const QUuid& id : copy) {
            const Markup candidate = *collection->markup(id);
            if (!leftmost || candidate.points.first().x < leftmost->points.first().x)
                leftmost = candidate;
        }
        const Markup member = *leftmost;
        const QPointF memberEdge = onScreen(member) + QPointF(0, 8);
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(overlay, memberEdge);
        OverlayInput::click(overlay, memberEdge);
        ShellEnvironment::settle();
        QCOMPARE(canvas->editingGroupID(), member.groupID);
        click(memberEdge);
        QCOMPARE(canvas->selectedIDs(), QSet<QUuid>{member.id});

        // Blue from the bar: the member and its sibling in the source copy, one step.
        const MarkupColor blueInk{0.16, 0.32, 0.85, 1};
        const auto blueCount = [&] {
            int blue = 0;
            for (const Markup& markup : ofKind(*collection, MarkupKind::rectangle)) {
                if (markup.style.color == blueInk)
                    ++blue;
            }
            return blue;
        };
        const int stepsBefore = undo->stack()->index();
        auto* dot = bar->findChild<QToolButton*>(QStringLiteral("colorDot-Blue"));
        QVERIFY(dot && dot->isVisible());
        QTest::mouseClick(dot, Qt::LeftButton);
        ShellEnvironment::settle();
        QCOMPARE(undo->undoActionName(), QStringLiteral("Change colour"));
        QCOMPARE(undo->stack()->index(), stepsBefore + 1);
        QCOMPARE(blueCount(), 2);
        for (const Markup& markup : ofKind(*collection, MarkupKind::rectangle)) {
            const bool linked = markup.instanceMemberID == member.instanceMemberID;
            const bool blue = markup.style.color == blueInk;
            QCOMPARE(blue, linked);
        }
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(blueCount(), 0);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(blueCount(), 2);
        key(Qt::Key_Escape); // the member
        key(Qt::Key_Escape); // the group
        QVERIFY(!canvas->editingGroupID());

        // Dragging the whole new copy moves it and its placement; the source copy stays.
        QList<Markup> source;
        for (const Markup& markup : ofKind(*collection, MarkupKind::rectangle)) {
            if (!copy.contains(markup.id))
                source.append(markup);
        }
        const Markup before = *collection->markup(member.id);
        click(memberEdge);
        QCOMPARE(canvas->selectedIDs(), copy);
        OverlayInput::waitPastDoubleClick();
        OverlayInput::drag(overlay, memberEdge, memberEdge + QPointF(120, 0));
        ShellEnvironment::settle();
        const Markup after = *collection->markup(member.id);
        const double dx = after.points.first().x - before.points.first().x;
        QVERIFY2(std::abs(dx) > 10, qPrintable(QString::number(dx)));
        QVERIFY(after.instanceFrame && before.instanceFrame);
        QCOMPARE(after.instanceFrame->anchor.x - before.instanceFrame->anchor.x, dx);
        for (const QUuid& id : copy) {
            const Markup moved = *collection->markup(id);
            QVERIFY(moved.instanceFrame);
            QCOMPARE(moved.instanceFrame->anchor, after.instanceFrame->anchor);
        }
        for (const Markup& markup : std::as_const(source))
            QCOMPARE(*collection->markup(markup.id), markup);
        QCOMPARE(undo->undoActionName(), QStringLiteral("Move markups"));
    }
};

QTEST_MAIN(TestGroupsOnADrawing)
#include "TestGroupsOnADrawing.moc"

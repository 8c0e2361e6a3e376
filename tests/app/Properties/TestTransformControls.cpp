/*
 * Tests the transform controls built for a canvas selection: how an optional rotation is rounded
 * for display, how typed text becomes degrees, and what the rotation field and the move, copy,
 * rotate, flip and layer buttons do to stored markups and the undo stack. Each test makes a
 * ControlsPane over a blank drawing, adds and selects markups, then builds a TransformControls on
 * the pane's canvas. Every action is followed by CanvasPane::settle before stored markups, step
 * counts and undo text are checked. One test finds the controls hosted in the PropertiesBar and
 * checks that they keep their object and typed text across a rebuild.
 */
#include "EditingPane.h"
#include "TestSettingsStore.h"

#include "Properties/PropertiesBar.h"
#include "Properties/TransformControls.h"

#include "Persistence/UndoManager.h"
#include "Tools/MoveCopySession.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

// A pane over a blank drawing, and the transform controls of its canvas shown beside it.
struct ControlsPane : EditingPane
{
    // Owned by the helper; each build call replaces the previous controls.
    std::unique_ptr<TransformControls> controls;

    // Selects markups and builds the controls for that selection.
    TransformControls& build(const QList<Markup>& markups)
    {
        // Selection comes first so that the controls are built for this selection.
        select(markups);
        controls = std::make_unique<TransformControls>(pane.canvas.get());
        controls->show();
        return *controls;
    }
    void press(const QString& symbol)
    {
        // Null when the selection offers no such button (a text highlight has no "angle"), so the
        // test fails by name instead of clicking through a null pointer.
        QToolButton* button = controls->button(symbol);
        if (!button)
            QTest::qFail(qPrintable(QStringLiteral("no button ") + symbol), __FILE__, __LINE__);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        CanvasPane::settle();
    }
    void typeAngle(const QString& text)
    {
        QLineEdit* field = controls->rotationField();
        // Focus and select-all make the typed text replace the shown angle rather than append to
        // it; Return commits it.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        CanvasPane::settle();
        // Refresh so that the field shows the angle after the commit, which the callers then
        // compare.
        controls->refresh();
    }
};

// Takes the markup by value and returns the changed copy.
Markup rotatedBy(Markup m, double degrees)
{
    m.rotation = degrees;
    return m;
}

} // namespace

class TestTransformControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // Rounding is half away from zero (12.5 to 13, -12.5 to -13), 30.4 drops to 30, -0.2 shows "0"
    // rather than "-0", and no rotation shows "0".
    void shownAngles_data()
    {
        QTest::addColumn<std::optional<double>>("rotation");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<double>() << QStringLiteral("0");
        QTest::newRow("half up") << std::optional<double>(12.5) << QStringLiteral("13");
        QTest::newRow("half down") << std::optional<double>(-12.5) << QStringLiteral("-13");
        QTest::newRow("below half") << std::optional<double>(30.4) << QStringLiteral("30");
        QTest::newRow("nearly zero") << std::optional<double>(-0.2) << QStringLiteral("0");
    }

    void shownAngles()
    {
        QFETCH(std::optional<double>, rotation);
        QFETCH(QString, shown);
        QCOMPARE(TransformControls::shownAngle(rotation), shown);
        ControlsPane p;
        // The "none" row stores rotation 0 through value_or, so the static formatter and the field
        // built from a real markup must agree.
        const Markup box = p.add(rotatedBy(CanvasPane::rectangle(0, 100, 100), rotation.value_or(0)));
        QCOMPARE(p.build({box}).rotationField()->text(), shown);
    }

    // Accepted: blanks or a tab around the number, one leading sign, a trailing degree sign.
    // Rejected with an empty optional: a decimal comma, a trailing word, blanks only, two signs, a
    // line break, "inf".
    void rotationNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("degrees");
        QTest::newRow("plain") << QStringLiteral("45") << std::optional<double>(45);
        QTest::newRow("spaces around") << QStringLiteral(" 45 ") << std::optional<double>(45);
        QTest::newRow("tab") << QStringLiteral("\t45") << std::optional<double>(45);
        QTest::newRow("plus") << QStringLiteral("+15") << std::optional<double>(15);
        QTest::newRow("minus") << QStringLiteral("-30") << std::optional<double>(-30);
        QTest::newRow("degree sign") << QStringLiteral("12.5°") << std::optional<double>(12.5);
        QTest::newRow("decimal comma") << QStringLiteral("45,5") << std::optional<double>();
        QTest::newRow("word") << QStringLiteral("12 deg") << std::optional<double>();
        QTest::newRow("empty") << QStringLiteral("  ") << std::optional<double>();
        QTest::newRow("two signs") << QStringLiteral("+-5") << std::optional<double>();
        QTest::newRow("line break") << QStringLiteral("45\n") << std::optional<double>();
        QTest::newRow("infinity") << QStringLiteral("inf") << std::optional<double>();
    }

    void rotationNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, degrees);
        QCOMPARE(TransformControls::rotationNumber(text), degrees);
    }

    // With one markup the typed angle is absolute: 30 becomes 45 (not 75), in one step named
    // "Rotate markup".
    void oneMarkupEndsAtTheTypedAngle()
    {
        ControlsPane p;
        const Markup box = p.add(rotatedBy(CanvasPane::rectangle(0, 100, 100), 30));
        p.build({box});
        p.typeAngle(QStringLiteral(" 45 "));
        QVERIFY(std::abs(*p.stored(box).rotation - 45) < 1e-9);
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.undo.stack()->undoText(), QStringLiteral("Rotate markup"));
        QCOMPARE(p.controls->rotationField()->text(), QStringLiteral("45"));
        // A comma is no decimal separator here: nothing happens.
        p.typeAngle(QStringLiteral("45,5"));
        QCOMPARE(p.steps(), 1);
        // "+15" is absolute as well: the rotation becomes 15, not 60.
        p.typeAngle(QStringLiteral("+15"));
        QVERIFY(std::abs(*p.stored(box).rotation - 15) < 1e-9);
        QCOMPARE(p.steps(), 2);
    }

    // With several markups the field starts blank and the typed angle is a turn: each Return adds
    // 90.
    void severalMarkupsTurnByTheTypedAngleEachReturn()
    {
        ControlsPane p;
        const Markup a = p.add(CanvasPane::rectangle(0, 100, 100));
        const Markup b = p.add(CanvasPane::rectangle(0, 200, 100));
        TransformControls& controls = p.build({a, b});
        QCOMPARE(controls.rotationField()->text(), QString());
        // Kept so that the test can show the field was not rebuilt by the commit.
        const QString identity = controls.rotationFieldIdentity();
        p.typeAngle(QStringLiteral("90"));
        QVERIFY(std::abs(*p.stored(a).rotation - 90) < 1e-9);
        QVERIFY(std::abs(*p.stored(b).rotation - 90) < 1e-9);
        QCOMPARE(p.undo.stack()->undoText(), QStringLiteral("Rotate markups"));
        // The field keeps its text (same selection, shown angle 0): Return turns them again.
        QCOMPARE(controls.rotationFieldIdentity(), identity);
        QCOMPARE(controls.rotationField()->text(), QStringLiteral("90"));
        QTest::keyClick(controls.rotationField(), Qt::Key_Return);
        CanvasPane::settle();
        QVERIFY(std::abs(*p.stored(a).rotation - 180) < 1e-9);
        // Two Returns make two steps, and 90 plus 90 gives 180.
        QCOMPARE(p.steps(), 2);
    }

    void buttonsCallTheCanvas()
    {
        ControlsPane p;
        const Markup a = p.add(CanvasPane::rectangle(0, 100, 100, 60, 40));
        const Markup b = p.add(CanvasPane::rectangle(0, 180, 100, 40, 40));
        TransformControls& controls = p.build({a, b});
        // Each of these four buttons starts a MoveCopySession, which must be ended before the next
        // press starts another.
        for (const QString& symbol :
             {QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), QStringLiteral("plus.square.on.square"),
              QStringLiteral("angle"), QStringLiteral("arrow.up.left.and.arrow.down.right")}) {
            p.press(symbol);
            QVERIFY(p.canvas().session<MoveCopySession>());
            p.canvas().endSession<MoveCopySession>();
        }
        p.press(QStringLiteral("rotate.right"));
        QCOMPARE(p.undo.stack()->undoText(), QStringLiteral("Rotate markups"));
        p.press(QStringLiteral("rotate.left"));
        // A quarter turn right and then left gives back the markup exactly as added.
        QCOMPARE(p.stored(a), a);
        p.press(QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"));
        QCOMPARE(p.undo.stack()->undoText(), QStringLiteral("Flip markups"));
        // b was on top: it stays in front; sending both back changes the order of nothing else.
        controls.refresh();
        // After refresh both layer buttons are disabled for this selection, and the tooltip
        // carries a parenthesised part.
        QVERIFY(!controls.button(QStringLiteral("square.3.layers.3d.top.filled"))->isEnabled());
        QVERIFY(!controls.button(QStringLiteral("square.3.layers.3d.bottom.filled"))->isEnabled());
        QVERIFY(controls.button(QStringLiteral("square.3.layers.3d.top.filled"))->toolTip().contains(QLatin1Char('(')));
        // Rotate right, rotate left and flip make three steps; the sessions ended above add none.
        QCOMPARE(p.steps(), 3);
    }

    void thePropertiesBarHostsThem()
    {
        ControlsPane p;
        const Markup box = p.add(rotatedBy(CanvasPane::rectangle(0, 100, 100), 30));
        p.select({box});
        CanvasPane::settle();
        // The bar is looked up through the pane's overlay, not made by the test.
        PropertiesBar* bar = PropertiesBar::of(*p.pane.overlay);
        QVERIFY(bar);
        auto* hosted = bar->findChild<TransformControls*>();
        QVERIFY(hosted);
        // QTRY waits, because the hosted controls may become visible only after events are
        // processed.
        QTRY_VERIFY(hosted->isVisible());
        QCOMPARE(hosted->rotationField()->text(), QStringLiteral("30"));
        // An angle being typed survives a rebuild of the bar.
        hosted->rotationField()->setText(QStringLiteral("4"));
        bar->rebuild();
        // The rebuilt bar keeps the same controls object, which is why the unsaved "4" survives.
        QCOMPARE(bar->findChild<TransformControls*>(), hosted);
        QCOMPARE(hosted->rotationField()->text(), QStringLiteral("4"));
        QTest::mouseClick(hosted->button(QStringLiteral("rotate.left")), Qt::LeftButton);
        // One selected markup gives the singular undo text.
        QCOMPARE(p.lastStep(), QStringLiteral("Rotate markup"));
    }

    // A text highlight loses the angle button and the rotation field but keeps the quarter turns
    // and layer buttons; selecting a rectangle and refreshing brings them back.
    void aTextHighlightHasNoFreeRotation()
    {
        ControlsPane p;
        Markup highlight = makeMarkup(MarkupKind::textHighlight, {{100, 100}, {200, 112}});
        p.add(highlight);
        TransformControls& controls = p.build({highlight});
        QVERIFY(!controls.button(QStringLiteral("angle")));
        QVERIFY(!controls.rotationField());
        QVERIFY(controls.button(QStringLiteral("rotate.right")));
        QVERIFY(controls.button(QStringLiteral("square.3.layers.3d.top.filled")));
        // Another selection brings them back.
        const Markup box = p.add(CanvasPane::rectangle(0, 300, 100));
        // Selects through the canvas by id, so only refresh updates the existing controls.
        p.canvas().select({box.id});
        controls.refresh();
        CanvasPane::settle();
        QVERIFY(controls.button(QStringLiteral("angle")));
        QVERIFY(controls.rotationField());
    }
};

QTEST_MAIN(TestTransformControls)
#include "TestTransformControls.moc"

/*
 * Drives the typed-entry bars through real key and mouse events on an editing pane. The bars are
 * the fields that open when digits are typed on the sheet while a rectangle, line, polyline or
 * ellipse is being drawn, or while an end handle is being aimed. Each test builds an EntryPane at
 * zoom 1, calibrated at 0.5 mm per page point, so a typed length in millimetres becomes twice as
 * many page points. The tests then check the markups created, the count from steps(), and whether
 * the DimensionEntrySession or HandleAimSession and the bar are still open. Values the bar refuses
 * leave the step count and the bar unchanged.
 */
#include "EditingPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Canvas/DimensionEntrySession.h"
#include "Foundation/AppSettings.h"
#include "Tools/DimensionEntryBarContent.h"
#include "Tools/DistanceBarContent.h"
#include "Tools/MoveCopyBar.h"
#include "Widgets/ChromePanel.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"
#include "Tools/HandleAimSession.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

// A pane at zoom 1 over a blank drawing, calibrated at 0.5 mm per page point unless asked
// otherwise, with a tool picked.
struct EntryPane : EditingPane
{
    // Passing false gives the pane no scale at all (nullopt). The tests show that typed digits
    // then open no bar.
    explicit EntryPane(ToolKind kind, bool calibrated = true)
        : EditingPane({TestPage{QSizeF(600, 400)}}, calibrated ? std::optional<double>(0.5) : std::nullopt)
    {
        pane.canvas->setActiveToolKind(kind);
    }

    void click(const PagePoint& p) { OverlayInput::click(overlay(), at(p)); }
    void hover(const PagePoint& p) { OverlayInput::hover(overlay(), at(p)); }
    QList<Markup> markups() { return pane.collection->markups(0); }
    // Returns null when no bar is shown, so callers can test it directly in QVERIFY.
    DimensionEntryBarContent* entry() { return bar() ? bar()->dimensionBar() : nullptr; }
    // Types on the sheet, then waits for the bar's first field to take the keyboard.
    QLineEdit* typeOnSheet(const QString& text)
    {
        // Keys go to the view, not to a field, because the bar is expected to open in response to
        // them.
        QTest::keyClicks(pane.view.get(), text);
        if (!bar() || !bar()->field())
            return nullptr;
        QLineEdit* edit = bar()->field();
        // Focus moves to the bar's field after the key events are handled, so the helper waits up
        // to 2000 ms. It fails the test through qFail rather than returning a field that would not
        // receive the typed keys.
        if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000)) {
            QTest::qFail("the bar's field did not take the keyboard", __FILE__, __LINE__);
            return nullptr;
        }
        return edit;
    }
};

} // namespace

class TestTypedEntryBars : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // Runs before each test function and each data row, so every pane starts with the drawing aids
    // off.
    void init() { TestSettingsStore::turnDrawingAidsOff(); }

    void boxSizes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QSizeF>("size");
        // The first key "4" is typed on the sheet before these columns are added. So "0" makes 40
        // mm, which is 80 points, and "20" makes 20 mm, which is 40 points.
        QTest::newRow("width, Tab, height") << QStringLiteral("0") << QStringLiteral("20") << QSizeF(80, 40);
        QTest::newRow("one number: a square") << QStringLiteral("0") << QString() << QSizeF(80, 80);
        QTest::newRow("both in the first field") << QStringLiteral("0x20") << QString() << QSizeF(80, 40);
        // "4" then "0,5 " reads as 40.5 mm, or 81 points, with the comma as decimal mark and the
        // trailing space accepted. " 10" in the second field gives 20 points.
        QTest::newRow("decimal comma, spaces") << QStringLiteral("0,5 ") << QStringLiteral(" 10") << QSizeF(81, 20);
    }

    void boxSizes()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QSizeF, size);
        EntryPane p(ToolKind::rectangle);
        p.click({100, 100});
        // The hover after the first click starts the rubber-band box, which is what lets typed
        // digits open the two-field bar.
        p.hover({130, 140});
        // Digits typed on the sheet open the bar, the caret behind them.
        QLineEdit* edit = p.typeOnSheet(QStringLiteral("4"));
        QVERIFY(edit);
        QVERIFY(p.entry());
        QVERIFY(p.entry()->showsTwoFields());
        QCOMPARE(edit->text(), QStringLiteral("4"));
        // The caret position can settle after focus moves, so it is polled. A caret after the "4",
        // with nothing selected, means the next keys append instead of replacing it.
        QTRY_COMPARE(edit->cursorPosition(), 1);
        QVERIFY(!edit->hasSelectedText());
        QTest::keyClicks(edit, first);
        if (!second.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Tab);
            QTRY_VERIFY(p.entry()->secondField()->hasFocus());
            QTest::keyClicks(p.entry()->secondField(), second);
            QTest::keyClick(p.entry()->secondField(), Qt::Key_Return);
        } else {
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // One step and one markup show that Return committed exactly one box.
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.markups().size(), 1);
        const PageRect box = p.markups().first().geometryBounds();
        // Sizes are compared within 1e-6 because the typed millimetres go through a floating-point
        // conversion.
        QVERIFY(std::abs(box.width - size.width()) < 1e-6);
        QVERIFY(std::abs(box.height - size.height()) < 1e-6);
        // The box finished: the entry closed and the sheet has the keys.
        QVERIFY(!p.canvas().session<DimensionEntrySession>());
        QVERIFY(!p.barShown());
    }

    void lineLengthsAndPolylines()
    {
        EntryPane line(ToolKind::line);
        line.click({100, 100});
        line.hover({200, 100});
        QLineEdit* edit = line.typeOnSheet(QStringLiteral("4"));
        // A line shows a single field, unlike the box.
        QVERIFY(edit && line.entry() && !line.entry()->showsTwoFields());
        QTest::keyClicks(edit, QStringLiteral("0x20"));
        QTest::keyClick(edit, Qt::Key_Return);
        // A width and a height mean nothing for a line.
        QCOMPARE(line.steps(), 0);
        QVERIFY(line.barShown());
        // setText replaces the refused "40x20" with "40". That is 80 points from (100,100) toward
        // the hover at (200,100), which puts the end at x 180.
        edit->setText(QStringLiteral("40"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(line.steps(), 1);
        const Markup drawn = line.markups().first();
        QVERIFY(std::abs(drawn.points[1].x - 180) < 1e-6 && std::abs(drawn.points[1].y - 100) < 1e-6);

        EntryPane poly(ToolKind::polyline);
        poly.click({100, 100});
        poly.hover({200, 100});
        edit = poly.typeOnSheet(QStringLiteral("2"));
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("0"));
        // "2" then "0" makes 20 mm, or 40 points. Only the bar's state after Return is checked
        // here, not the segment's position.
        QTest::keyClick(edit, Qt::Key_Return);
        // The polyline goes on: the bar stays, emptied, for the next length.
        QVERIFY(poly.barShown());
        QVERIFY(poly.canvas().session<DimensionEntrySession>());
        QCOMPARE(poly.bar()->field()->text(), QString());
        // Hovering elsewhere before the second length changes the direction the next segment is
        // measured in.
        poly.hover({140, 200});
        QTest::keyClicks(poly.bar()->field(), QStringLiteral("30"));
        QTest::keyClick(poly.bar()->field(), Qt::Key_Return);
        QVERIFY(poly.barShown());
        QCOMPARE(poly.bar()->field()->text(), QString());
        // Escape closes the entry, the polyline still under way.
        QTest::keyClick(poly.bar()->field(), Qt::Key_Escape);
        QVERIFY(!poly.canvas().session<DimensionEntrySession>());
        QVERIFY(!poly.barShown());
    }

    void circles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        // At 0.5 mm per point: a 10 mm radius is 20 points; a 10 mm diameter a 5 mm radius.
        QTest::newRow("radius") << int(CanvasController::CircleEntryMode::radius) << QStringLiteral("10") << 40.0;
        // The field's text is replaced whole by setText, so the "1" typed on the sheet plays no
        // part in these values.
        QTest::newRow("diameter") << int(CanvasController::CircleEntryMode::diameter) << QStringLiteral("10") << 20.0;
        // 10,5 mm as a diameter is 21 points across.
        QTest::newRow("decimal comma") << int(CanvasController::CircleEntryMode::diameter) << QStringLiteral("10,5")
                                       << 21.0;
        // In size mode a single number gives a width of 10 mm, which is 20 points. Only the width
        // is checked here.
        QTest::newRow("width and height")
            << int(CanvasController::CircleEntryMode::size) << QStringLiteral("10") << 20.0;
    }

    void circles()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(double, width);
        EntryPane p(ToolKind::ellipse);
        p.click({300, 200});
        p.hover({330, 230});
        QLineEdit* edit = p.typeOnSheet(QStringLiteral("1"));
        QVERIFY(edit && p.entry());
        // The mode button keeps the text and gives the first field the keyboard back.
        QTest::mouseClick(p.entry()->modeButton(CanvasController::CircleEntryMode(mode)), Qt::LeftButton);
        QCOMPARE(p.canvas().circleEntryMode(), CanvasController::CircleEntryMode(mode));
        // Only size mode shows a second field.
        QCOMPARE(p.entry()->showsTwoFields(), mode == int(CanvasController::CircleEntryMode::size));
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(p.steps(), 1);
        QVERIFY(std::abs(p.markups().first().geometryBounds().width - width) < 1e-6);
    }

    void circleValuesAreNotTrimmed()
    {
        EntryPane p(ToolKind::ellipse);
        p.click({300, 200});
        p.hover({330, 230});
        QLineEdit* edit = p.typeOnSheet(QStringLiteral("1"));
        QVERIFY(edit);
        // Unlike the box entry, which accepted "0,5 ", a circle refuses leading or trailing
        // spaces. It also refuses zero, negative values, "inf", and a number too large for a
        // double.
        for (const QString& refused : {QStringLiteral(" 10"), QStringLiteral("10 "), QStringLiteral("0"),
                                       QStringLiteral("-4"), QStringLiteral("inf"), QStringLiteral("1e400")}) {
            edit->setText(refused);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // None of the six attempts made a step, and the bar stays open for another try.
        QCOMPARE(p.steps(), 0);
        QVERIFY(p.barShown());
    }

    void uncalibratedSheetsShowNoBar()
    {
        EntryPane p(ToolKind::rectangle, false);
        p.click({100, 100});
        p.hover({130, 140});
        QTest::keyClicks(p.pane.view.get(), QStringLiteral("4"));
        // With no scale, typed digits start no entry session and show no bar.
        QVERIFY(!p.canvas().session<DimensionEntrySession>());
        QVERIFY(!p.barShown());
    }

    void handleAimByTypedDistance_data()
    {
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("length");
        // The line runs 100 points; 5 mm at 0.5 mm per point is 10 points.
        QTest::newRow("shrinks") << true << QStringLiteral("-5") << 90.0;
        QTest::newRow("grows") << true << QStringLiteral("5") << 110.0;
        QTest::newRow("zero does nothing") << true << QStringLiteral("0") << 100.0;
        // 1e308 mm divided by 0.5 mm per point is 2e308, which exceeds the largest finite double,
        // so the line stays 100 points long.
        QTest::newRow("beyond storage") << true << QStringLiteral("1e308") << 100.0;
        QTest::newRow("no bar without a scale") << false << QStringLiteral("-5") << 100.0;
    }

    void handleAimByTypedDistance()
    {
        QFETCH(bool, calibrated);
        QFETCH(QString, typed);
        QFETCH(double, length);
        EntryPane p(ToolKind::select, calibrated);
        const Markup line = makeMarkup(MarkupKind::line, {{100, 100}, {200, 100}});
        p.add(line);
        p.canvas().select({line.id});
        CanvasPane::settle();
        // Clicking the selected line's end point at (200,100) starts a HandleAimSession, which
        // opens the "Resize" distance bar when the pane has a scale.
        p.click({200, 100});
        QVERIFY(p.canvas().session<HandleAimSession>());
        if (!calibrated) {
            QTest::keyClicks(p.pane.view.get(), typed);
            QVERIFY(!p.barShown());
            // Without a bar the typed keys and Return go to the view, and the end point stays at x
            // 200.
            QTest::keyClick(p.pane.view.get(), Qt::Key_Return);
            QVERIFY(std::abs(p.pane.collection->markup(line.id)->points[1].x - 200) < 1e-9);
            return;
        }
        QVERIFY(p.barShown());
        QCOMPARE(p.bar()->distanceBar()->labelText(), QStringLiteral("Resize"));
        QLineEdit* edit = p.bar()->field();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        const Markup after = *p.pane.collection->markup(line.id);
        QVERIFY(std::abs(after.points[1].x - (100 + length)) < 1e-6);
        // Only a change makes a step and ends the aim. Zero or an out-of-range value leaves the
        // session open with no step.
        QCOMPARE(p.steps(), length == 100 ? 0 : 1);
        QCOMPARE(bool(p.canvas().session<HandleAimSession>()), length == 100);
    }
};

QTEST_MAIN(TestTypedEntryBars)
#include "TestTypedEntryBars.moc"

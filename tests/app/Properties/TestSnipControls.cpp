// A selected snip's controls in the properties bar over a real pane, used as a user uses them:
// dots and buttons clicked, the percent field typed into, the cut-at menu chosen from; the
// drawing's undo stack read after each.
#include "CanvasPane.h"

#include "Properties/MarkupPalette.h"
#include "Properties/MeasurementValueField.h"
#include "Properties/PropertiesBar.h"
#include "Properties/SnipControls.h"
#include "Snips/SnipAlignSession.h"
#include "Snips/SnipCropSession.h"
#include "Widgets/BarPopUp.h"

#include "Measurement/PageCalibration.h"
#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SnipGeometry.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>
#include <functional>

namespace {

// Paper millimetres per point. Each scale in this file is a multiple of it, so 100 * paper is
// 1:100.
constexpr double paper = PageCalibration::paperMMPerPoint;
// The rectangle cut from page 0, in page points. It is passed as the cut even for polygon snips.
const PageRect cut{100, 100, 120, 80};

// The colour of the palette entry named "Red", or a default MarkupColor if no entry has that name.
MarkupColor paletteRed()
{
    for (const MarkupPalette::Entry& entry : MarkupPalette::colors())
        if (entry.name == QStringLiteral("Red"))
            return entry.color;
    return {};
}

// How put() makes a snip. scale is its size factor, where 1 shows as 100 %. sourceMMPerPoint is
// the scale it was cut at, none by default. polygon cuts a triangle instead of the rectangle.
// rotation is set only when nonzero, and pinned only when true.
struct SnipShape
{
    double scale = 1;
    std::optional<double> sourceMMPerPoint = std::nullopt;
    bool polygon = false;
    double rotation = 0;
    bool pinned = false;
};

// What a test does to the bar, and what it may expect.
struct Step
{
    const char* name;
    SnipShape shape;
    std::function<void(Markup&)> before; // fields set on the snip before it is selected
    // What the user does in the bar.
    std::function<void()> act;
    QString step; // empty: nothing is recorded
    // Checked on the stored snip only when step is not empty.
    std::function<bool(const Markup&)> holds;
};

} // namespace

class TestSnipControls : public QObject
{
    Q_OBJECT

    UndoManager m_undo;
    // Rebuilt in init and dropped in cleanup, while m_undo outlives every pane and is cleared
    // first.
    std::unique_ptr<CanvasPane> m_pane;

    CanvasController& canvas() { return *m_pane->canvas; }
    // Null when the overlay has no properties bar; part() checks for this before searching.
    PropertiesBar* bar() { return PropertiesBar::of(*m_pane->overlay); }

    // Closes the open undo group first, so edits made so far count as finished steps. It then
    // reads the stack's index.
    int steps()
    {
        m_undo.closeGroup();
        return m_undo.stack()->index();
    }

    // Calibrates page 0 as one metadata change and closes the group, so the change never merges
    // with the test's own action.
    void calibrate(double mmPerPoint)
    {
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{mmPerPoint}};
        m_pane->collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        m_undo.closeGroup();
        CanvasPane::settle();
    }

    // A snip cut from the sheet, placed at its middle and selected.
    Markup put(const SnipShape& shape, const std::function<void(Markup&)>& before = {})
    {
        const PdfPage page = m_pane->collection->document().page(0);
        std::optional<QList<PagePoint>> polygon;
        std::optional<QByteArray> data;
        if (shape.polygon) {
            polygon = QList<PagePoint>{{100, 100}, {220, 100}, {160, 180}};
            // The triangle (100,100), (220,100), (160,180) lies inside cut.
            data = SnipEngine::extract(page, *polygon);
        } else {
            data = SnipEngine::extract(page, cut);
        }
        // When extraction fails, a default Markup is returned and nothing is added; callers check
        // snipData.
        if (!data)
            return {};
        // Made from the extracted data and the cut and placed at (300, 200), with the shape's
        // scale, source and polygon.
        Markup snip = SnipGeometry::snip(*data, 0, cut, {300, 200}, 0, 0, 0, MarkupStyle{}, shape.scale,
                                         shape.sourceMMPerPoint, polygon);
        if (shape.rotation != 0)
            snip.rotation = shape.rotation;
        if (shape.pinned)
            snip.pinned = true;
        // before runs ahead of the add, so its fields are in the stored markup and in the bar
        // built when the snip is selected.
        if (before)
            before(snip);
        // Added as a step of its own and the group closed, so the test's action can never fold
        // into "Add".
        m_pane->collection->add(snip, QStringLiteral("Add"));
        m_undo.closeGroup();
        canvas().select({snip.id});
        CanvasPane::settle();
        return snip;
    }

    Markup stored(const Markup& snip) { return *m_pane->collection->markup(snip.id); }

    // Returns the first shown SnipControls in the bar with the asked-for part. Hidden ones are
    // skipped, and the result is null when there is no bar or none is shown.
    SnipControls* part(SnipControls::Part which)
    {
        if (!bar())
            return nullptr;
        for (SnipControls* controls : bar()->findChildren<SnipControls*>()) {
            if (controls->part() == which && !controls->isHidden())
                return controls;
        }
        return nullptr;
    }
    SnipControls* tint() { return part(SnipControls::Part::tint); }
    SnipControls* tools() { return part(SnipControls::Part::tools); }
    SnipControls* scale() { return part(SnipControls::Part::scale); }

    // Titles of the selected items, in menu order.
    static QStringList ticked(const BarPopUp* popUp)
    {
        QStringList result;
        for (const BarPopUp::Item& item : popUp->items())
            if (item.isSelected)
                result.append(item.title);
        return result;
    }

    // Triggers the cut-at item with exactly this title, passing over items with no action. The
    // test fails when no item matches.
    void choose(const QString& title)
    {
        BarPopUp* menu = scale()->cutAtMenu();
        for (int i = 0; i < menu->items().size(); ++i) {
            if (menu->items().at(i).title == title && menu->actionFor(i)) {
                menu->actionFor(i)->trigger();
                CanvasPane::settle();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no item ") + title));
    }

    // Clicks into the percent field and replaces its whole text. It then commits either by Return
    // or by moving focus to the sheet's view.
    void type(const QString& text, bool pressingReturn)
    {
        MeasurementValueField* field = scale()->percentField();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        if (pressingReturn) {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            // Elsewhere in the bar: the field loses the keyboard to the sheet's view.
            m_pane->view->setFocus(Qt::MouseFocusReason);
        }
        CanvasPane::settle();
    }

    void click(QAbstractButton* button)
    {
        // Fails unless the button exists and is visible within its window, so a hidden control is
        // never clicked through.
        QVERIFY(button && button->isVisibleTo(button->window()));
        QTest::mouseClick(button, Qt::LeftButton);
        CanvasPane::settle();
    }

    QToolButton* dot(const QString& colourName)
    {
        // Dots are named "snipTint-" plus the colour, such as "snipTint-Red". A missing colour
        // gives null.
        for (QToolButton* dot : tint()->tintDots())
            if (dot->objectName() == QStringLiteral("snipTint-") + colourName)
                return dot;
        return nullptr;
    }

    static bool near(double a, double b, double tolerance = 1e-6) { return std::fabs(a - b) <= tolerance; }
    // -1 when no scale can be read, so near() against any positive expectation fails.
    static double scaleOf(const Markup& m) { return SnipGeometry::snipScale(m).value_or(-1); }

private slots:
    void init()
    {
        // The stack is cleared before the new pane records into it, so every test counts steps
        // from an empty stack.
        m_undo.stack()->clear();
        m_pane = std::make_unique<CanvasPane>(CanvasPane::drawing(1, &m_undo));
    }

    void cleanup() { m_pane.reset(); }

    // Every click and typed value, with the one undo step it leaves or none.
    void eachUseIsOneNamedStepOrNone_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }

    void eachUseIsOneNamedStepOrNone()
    {
        QFETCH(int, index);
        const Step& c = cases().at(index);
        // A 1:100 sheet, so a 1:50 source offers a match at 50 %.
        calibrate(100 * paper);
        const Markup snip = put(c.shape, c.before);
        QVERIFY(snip.snipData);
        QVERIFY(tint() && tools() && scale());
        const int before = steps();
        c.act();
        if (c.step.isEmpty()) {
            QCOMPARE(steps(), before);
            // With no step expected, the whole stored markup must equal the one put() returned.
            QCOMPARE(stored(snip), snip);
            return;
        }
        QCOMPARE(steps(), before + 1);
        QCOMPARE(m_undo.stack()->undoText(), c.step);
        QVERIFY(c.holds(stored(snip)));
    }

    // What the scale part offers for a snip's source scale on a sheet at 1:100.
    void theScalePartReadsTheSourceAndTheSheet_data()
    {
        QTest::addColumn<double>("snipScale");
        // A source of 0 means the snip has none, and a sheet of 0 leaves the page uncalibrated;
        // the caption then ends in "—".
        QTest::addColumn<double>("source"); // 0: none
        QTest::addColumn<double>("sheet");  // 0: uncalibrated
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("match"); // empty: no button
        QTest::addColumn<QString>("sheetCaption");
        QTest::newRow("exact preset") << 1.0 << 100 * paper << 100.0 << QStringList{"Cut at 1:100"} << QString()
                                      << QStringLiteral("· this sheet 1:100");
        // A source 0.1 % off 1:100 still ticks the 1:100 preset.
        QTest::newRow("0.1 % off still the preset") << 1.0 << 100 * paper * 1.001 << 0.0 << QStringList{"Cut at 1:100"}
                                                    << QString() << QStringLiteral("· this sheet —");
        // A source 1 % off gets its own item, "Cut at 1:101".
        QTest::newRow("1 % off an item of its own") << 1.0 << 101 * paper << 0.0 << QStringList{"Cut at 1:101"}
                                                    << QString() << QStringLiteral("· this sheet —");
        QTest::newRow("no source") << 1.0 << 0.0 << 100.0 << QStringList{"Cut at —"} << QString()
                                   << QStringLiteral("· this sheet 1:100");
        // 0.503 is 0.6 % from the 0.5 match, so the button shows. At 0.502, 0.4 % away, it does
        // not.
        QTest::newRow("just past 0.5 % of the match")
            << 0.503 << 50 * paper << 100.0 << QStringList{"Cut at 1:50"}
            << QStringLiteral("Set 50% to match this sheet") << QStringLiteral("· this sheet 1:100");
        QTest::newRow("1:50 on 1:100") << 1.0 << 50 * paper << 100.0 << QStringList{"Cut at 1:50"}
                                       << QStringLiteral("Set 50% to match this sheet")
                                       << QStringLiteral("· this sheet 1:100");
        QTest::newRow("within 0.5 % of the match") << 0.502 << 50 * paper << 100.0 << QStringList{"Cut at 1:50"}
                                                   << QString() << QStringLiteral("· this sheet 1:100");
        // 1:5 on 1:100 matches at 5 %, which the button writes with one decimal as "5.0%".
        QTest::newRow("a match below 10 %")
            << 1.0 << 5 * paper << 100.0 << QStringList{"Cut at 1:5"} << QStringLiteral("Set 5.0% to match this sheet")
            << QStringLiteral("· this sheet 1:100");
    }

    void theScalePartReadsTheSourceAndTheSheet()
    {
        QFETCH(double, snipScale);
        QFETCH(double, source);
        QFETCH(double, sheet);
        QFETCH(QStringList, ticked);
        QFETCH(QString, match);
        QFETCH(QString, sheetCaption);
        if (sheet > 0)
            calibrate(sheet * paper);
        put({.scale = snipScale, .sourceMMPerPoint = source > 0 ? std::optional<double>(source) : std::nullopt});
        QVERIFY(scale());
        QCOMPARE(TestSnipControls::ticked(scale()->cutAtMenu()), ticked);
        QCOMPARE(scale()->sheetCaption()->text(), sheetCaption);
        QCOMPARE(scale()->matchButton()->isVisibleTo(bar()), !match.isEmpty());
        if (!match.isEmpty())
            QCOMPARE(scale()->matchButton()->text(), match);
        // The field shows the scale as a rounded percent; 0.503 and 0.502 both read "50".
        QCOMPARE(scale()->percentField()->text(), QString::number(std::llround(snipScale * 100)));
    }

    void theToolsFollowWhatTheSnipAllows_data()
    {
        QTest::addColumn<bool>("polygon");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<bool>("align");
        // A rectangle allows crop and align, a polygon only align, and a rotated snip neither. The
        // divider shows when at least one is shown.
        QTest::newRow("a rectangle cut") << false << 0.0 << true << true;
        QTest::newRow("a polygon cut") << true << 0.0 << false << true;
        QTest::newRow("rotated") << false << 30.0 << false << false;
    }

    void theToolsFollowWhatTheSnipAllows()
    {
        QFETCH(bool, polygon);
        QFETCH(double, rotation);
        QFETCH(bool, crop);
        QFETCH(bool, align);
        put({.polygon = polygon, .rotation = rotation});
        QVERIFY(tools());
        QCOMPARE(tools()->cropButton()->isVisibleTo(bar()), crop);
        QCOMPARE(tools()->alignButton()->isVisibleTo(bar()), align);
        QCOMPARE(tools()->toolsDivider()->isVisibleTo(bar()), crop || align);
        // Clicking the offered tool must start its session on the canvas.
        if (crop) {
            click(tools()->cropButton());
            QVERIFY(canvas().session<SnipCropSession>());
        } else if (align) {
            click(tools()->alignButton());
            QVERIFY(canvas().session<SnipAlignSession>());
        }
    }

    void aBorderColourBringsItsWeightAndPattern()
    {
        put({});
        const auto borderMenus = [this] {
            QStringList names;
            for (BarPopUp* menu : tools()->borderSlot()->findChildren<BarPopUp*>())
                if (!menu->isHidden())
                    names.append(menu->objectName());
            return names;
        };
        // With no border, only the colour menu is shown.
        QCOMPARE(borderMenus(), QStringList{"borderMenu"});
        auto* menu = tools()->borderSlot()->findChild<BarPopUp*>(QStringLiteral("borderMenu"));
        menu->actionFor(2)->trigger(); // the first colour after "No border" and the separator
        CanvasPane::settle();
        // A colour brings the weight and pattern menus with it.
        QCOMPARE(borderMenus(), (QStringList{"borderMenu", "weightMenu", "patternMenu"}));
        // Looked up again after the change, and the last shown one named "borderMenu" is taken, so
        // the menu triggered at 695 is one on view.
        menu = tools()->borderSlot()->findChild<BarPopUp*>(QStringLiteral("borderMenu"));
        for (BarPopUp* shown : tools()->borderSlot()->findChildren<BarPopUp*>(QStringLiteral("borderMenu")))
            if (!shown->isHidden())
                menu = shown;
        // Action 0 is "No border", which hides weight and pattern again.
        menu->actionFor(0)->trigger();
        CanvasPane::settle();
        QCOMPARE(borderMenus(), QStringList{"borderMenu"});
    }

    // Typing survives a rebuild of the bar for an unrelated change; a resize from elsewhere
    // shows the new size.
    void thePercentFieldKeepsTypingUntilTheSizeChanges()
    {
        const Markup snip = put({});
        MeasurementValueField* field = scale()->percentField();
        QCOMPARE(field->text(), QStringLiteral("100"));
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        // "7" is typed but not committed.
        QTest::keyClicks(field, QStringLiteral("7"));
        // An opacity change rebuilds the bar, yet the field keeps the uncommitted "7".
        canvas().amendSelection(QStringLiteral("Change opacity"), [](Markup& m) { m.style.opacity = 0.5; });
        CanvasPane::settle();
        QCOMPARE(scale()->percentField()->text(), QStringLiteral("7"));
        // A resize to 2 replaces the typed text with the new size, "200".
        canvas().amendSelection(QStringLiteral("Scale snip"),
                                [](Markup& m) { m = SnipGeometry::settingSnipScale(m, 2); });
        CanvasPane::settle();
        QCOMPARE(scale()->percentField()->text(), QStringLiteral("200"));
    }

    void aPinnedSnipShowsNoSnipControls()
    {
        put({.pinned = true});
        QVERIFY(bar());
        // The bar is still there, but it holds none of the three snip parts.
        QVERIFY(!tint() && !tools() && !scale());
    }

    // Icon-only controls carry a name a screen reader reads.
    void theControlsAreNamedForAScreenReader()
    {
        put({.sourceMMPerPoint = 50 * paper});
        QList<QWidget*> controls{tint()->originalColours(), scale()->percentField()};
        for (QToolButton* dot : tint()->tintDots())
            controls.append(dot);
        for (QWidget* control : controls) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(dot(QStringLiteral("Red")))->text(QAccessible::Name),
                 QStringLiteral("All linework in red"));
        // The background box, the two tool buttons and the cut-at menu must carry a name as well.
        for (QWidget* control : QList<QWidget*>{tools()->backgroundBox(), tools()->cropButton(), tools()->alignButton(),
                                                scale()->cutAtMenu()})
            QVERIFY(!QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty());
    }

private:
    const QList<Step>& cases()
    {
        // Looked up once and shared by the holds checks that compare with the red tint.
        static const MarkupColor red = paletteRed();
        // Filled on the first call and returned from then on. The lambdas capture this from that
        // first call, and the data function and test function read the same list.
        static QList<Step> list;
        if (!list.isEmpty())
            return list;
        // Used as before: a snip already tinted red with its background removed.
        const auto tinted = [](Markup& m) {
            m.snipTint = red;
            m.snipRemovesBackground = true;
        };
        list = {
            {"typed 50% halves it",
             {},
             {},
             [this] { type(QStringLiteral("50%"), true); },
             QStringLiteral("Scale snip"),
             [](const Markup& m) { return near(scaleOf(m), 0.5); }},
            {"typed 50 halves it",
             {},
             {},
             [this] { type(QStringLiteral(" 50 "), true); },
             QStringLiteral("Scale snip"),
             [](const Markup& m) { return near(scaleOf(m), 0.5); }},
            {"typed and clicked elsewhere",
             {},
             {},
             [this] { type(QStringLiteral("150"), false); },
             QStringLiteral("Scale snip"),
             [](const Markup& m) { return near(scaleOf(m), 1.5); }},
            {"typed 0", {}, {}, [this] { type(QStringLiteral("0"), true); }, {}, {}},
            {"typed a word", {}, {}, [this] { type(QStringLiteral("half"), true); }, {}, {}},
            {"typed a decimal comma", {}, {}, [this] { type(QStringLiteral("50,5"), true); }, {}, {}},
            {"typed a size no point can hold", {}, {}, [this] { type(QStringLiteral("1.7e308"), true); }, {}, {}},
            {"typed the size it has", {}, {}, [this] { type(QStringLiteral("100"), true); }, {}, {}},
            {"cut at a preset",
             {},
             {},
             [this] { choose(QStringLiteral("Cut at 1:50")); },
             QStringLiteral("Set snip source scale"),
             [](const Markup& m) { return m.snipSourceMMPerPoint && near(*m.snipSourceMMPerPoint, 50 * paper); }},
            {"cut at the preset it has",
             {.sourceMMPerPoint = 50 * paper},
             {},
             [this] { choose(QStringLiteral("Cut at 1:50")); },
             {},
             {}},
            {"cut at — removes the source and the match",
             {.sourceMMPerPoint = 50 * paper},
             {},
             [this] {
                 // The match button shows before the change, since a 1:50 source differs from the
                 // 1:100 sheet.
                 QVERIFY(scale()->matchButton()->isVisibleTo(bar()));
                 choose(QStringLiteral("Cut at —"));
                 QVERIFY(!scale()->matchButton()->isVisibleTo(bar()));
             },
             QStringLiteral("Set snip source scale"),
             [](const Markup& m) { return !m.snipSourceMMPerPoint; }},
            {"an unmatched source's own item does nothing",
             {.sourceMMPerPoint = 101 * paper},
             {},
             [this] { choose(QStringLiteral("Cut at 1:101")); },
             {},
             {}},
            {"match this sheet",
             {.sourceMMPerPoint = 50 * paper},
             {},
             [this] {
                 // A 1:50 source on the 1:100 sheet offers 50 %, and clicking it should set the
                 // scale to 0.5.
                 QCOMPARE(scale()->matchButton()->text(), QStringLiteral("Set 50% to match this sheet"));
                 click(scale()->matchButton());
             },
             QStringLiteral("Match sheet scale"),
             [](const Markup& m) { return near(scaleOf(m), 0.5); }},
            {"a tint dot removes the background too",
             {},
             {},
             [this] { click(dot(QStringLiteral("Red"))); },
             QStringLiteral("Recolour snip"),
             [](const Markup& m) { return m.snipTint == red && m.snipRemovesBackground == true; }},
            {"original colours keep the background removed",
             {},
             tinted,
             [this] { click(tint()->originalColours()); },
             QStringLiteral("Restore snip colours"),
             [](const Markup& m) { return !m.snipTint && m.snipRemovesBackground == true; }},
            {"original colours of an untinted snip", {}, {}, [this] { click(tint()->originalColours()); }, {}, {}},
            {"remove background",
             {},
             {},
             [this] { click(tools()->backgroundBox()); },
             QStringLiteral("Remove snip background"),
             [](const Markup& m) { return m.snipRemovesBackground == true; }},
            {"keep background stores no false",
             {},
             tinted,
             [this] { click(tools()->backgroundBox()); },
             QStringLiteral("Keep snip background"),
             [](const Markup& m) { return !m.snipRemovesBackground.has_value() && m.snipTint == red; }},
        };
        return list;
    }
};

QTEST_MAIN(TestSnipControls)
#include "TestSnipControls.moc"

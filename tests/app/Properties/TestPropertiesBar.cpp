// The properties bar over a real pane, used as a user uses it: its dots, menus, sliders,
// buttons and fields clicked and typed into, the drawing's undo stack read after each.
#include "CanvasPane.h"
#include "Screenshots.h"
#include "TestData.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Properties/FormatPainterButton.h"
#include "Properties/LineTextControls.h"
#include "Properties/MeasurementControls.h"
#include "Properties/MeasurementLabelField.h"
#include "Properties/MenuIcons.h"
#include "Properties/PropertiesBar.h"
#include "Properties/TextControls.h"
#include "Canvas/ToolDefaults.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/ChromePanel.h"

#include "Measurement/MeasurementInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <functional>

namespace {

// The bar's control of that name in the build shown now (replaced ones wait hidden for
// their deletion).
template <class W> W* shown(QWidget* bar, const QString& name)
{
    // findChildren searches all descendants, and an empty name matches every object of type W,
    // which the tests use to find whole rows. The result is null when no match is shown, and the
    // tests read null as "control absent".
    for (W* widget : bar->findChildren<W*>(name)) {
        if (!widget->isHidden())
            return widget;
    }
    return nullptr;
}

// Finds the first item that has this title and the choice role. Items of other roles with the same
// title are skipped, and -1 means none.
int indexOf(BarPopUp* popUp, const QString& title)
{
    for (int i = 0; i < popUp->items().size(); ++i) {
        if (popUp->items().at(i).title == title && popUp->items().at(i).role == BarPopUp::Item::Role::choice)
            return i;
    }
    return -1;
}

// A callout's text box at (200, 200) sized 110 × 40 with two leader points appended. Its ink is
// grey, so a colour change can be told apart from the text colour.
Markup callout()
{
    Markup m = textMarkup(0, PageRect{200, 200, 110, 40}, QStringLiteral("Check lintel"), MarkupKind::callout);
    m.points.append({{150, 140}, {180, 190}});
    m.style.color = {0.2, 0.2, 0.2, 1};
    return m;
}

// Blue-inked rectangle used as the base for filled and cornered.
Markup rectangle()
{
    Markup m = rectangleMarkup(0, 200, 150, 120, 70);
    m.style.color = {0.16, 0.32, 0.85, 1};
    return m;
}

// The rectangle with a red fill at the given alpha, optionally hatched.
Markup filled(std::optional<Hatch> hatch = std::nullopt, double alpha = 0.5)
{
    Markup m = rectangle();
    m.style.fill = MarkupColor{0.85, 0.1, 0.1, alpha};
    m.style.hatch = hatch;
    return m;
}

// The rectangle with corners of one treatment and size.
Markup cornered(CornerTreatment treatment, double size)
{
    Markup m = rectangle();
    m.style.corner = CornerStyle{treatment, size};
    return m;
}

// A red 2 pt line between two points.
Markup line()
{
    Markup m = makeMarkup(MarkupKind::line, {{150, 200}, {400, 260}});
    m.style.color = {0.85, 0.1, 0.1, 1};
    m.style.lineWidth = 2;
    return m;
}

// A red cloud over a rectangle of four points.
Markup cloud()
{
    Markup m = makeMarkup(MarkupKind::cloud, {{180, 150}, {380, 150}, {380, 280}, {180, 280}});
    m.style.color = {0.85, 0.1, 0.1, 1};
    return m;
}

// A text box with dark ink.
Markup textBox()
{
    Markup m = textMarkup(0, PageRect{200, 200, 140, 40}, QStringLiteral("Fire door FD30"));
    m.style.color = {0.12, 0.12, 0.12, 1};
    return m;
}

// A measurement in metres at the same scale as sheetScale in the measurement row tests.
Markup measurement(MeasurementType type, const QList<PagePoint>& points)
{
    Markup m = makeMarkup(MarkupKind::measurement, points);
    m.style.color = {0.16, 0.32, 0.85, 1};
    m.measurement = MeasurementInfo::make(type, 35.27684563758389, MeasurementUnit::metres);
    return m;
}

// A 100 × 50 point area, which at this scale reads 6.22 m².
Markup area()
{
    return measurement(MeasurementType::area, {{200, 150}, {300, 150}, {300, 200}, {200, 200}});
}

// One row of the table that both click tests walk: a markup, the control used on it, the undo text
// expected, and a check on the stored result.
struct ClickCase
{
    // The row's name, used as the data tag.
    const char* name;
    // Called afresh in each test, so every run starts from a new markup.
    std::function<Markup()> markup;
    // A pop-up's name and the title of the item chosen, or a button's name and no title.
    QString control;
    // Empty for a button, which use clicks instead of choosing an item.
    QString item;
    // Expected text of the single undo step written.
    QString step;
    // Checked against the markup as stored after the change.
    std::function<bool(const Markup&)> holds;
    // Whether choosing it again is choosing the value now set (toggles are not).
    bool again = true;
};

// Built once as a function-local static. Tests refer to rows by index, so both data functions and
// both tests see the same list.
const QList<ClickCase>& clickCases()
{
    static const QList<ClickCase> list{
        {"ink of a callout keeps its text ink", callout, "colorDot-Red", "", "Change colour",
         [](const Markup& m) {
             // Red goes to the line ink while the grey text colour stays.
             return m.style.color == MarkupColor{0.85, 0.1, 0.1, 1} &&
                    m.style.textColor == MarkupColor{0.2, 0.2, 0.2, 1};
         }},
        {"line weight", rectangle, "weightMenu", "2 pt", "Change line weight",
         [](const Markup& m) { return m.style.lineWidth == 2; }},
        {"line pattern", rectangle, "patternMenu", "Dash-dot", "Change line pattern",
         [](const Markup& m) { return m.style.linePattern == LinePattern::dashDot; }},
        {"fill keeps alpha 0.5", [] { return filled(); }, "fillMenu", "Blue", "Change fill",
         [](const Markup& m) {
             // The blue takes the existing fill's alpha of 0.5.
             return m.style.fill == MarkupColor{0.16, 0.32, 0.85, 0.5};
         }},
        {"fill without fill gives 0.3", rectangle, "fillMenu", "White", "Change fill",
         [](const Markup& m) {
             // With no fill before, white arrives with alpha 0.3.
             return m.style.fill == MarkupColor{1, 1, 1, 0.3};
         }},
        {"no fill", [] { return filled(); }, "fillMenu", "No fill", "Remove fill",
         [](const Markup& m) { return !m.style.fill; }},
        {"a new hatch drops a set thickness",
         [] {
             return filled(Hatch{HatchKind::diagonal, 9, 1.5});
         },
         "hatchMenu", "Brick (Face)", "Change fill pattern",
         [](const Markup& m) {
             // Brick keeps the spacing of 9 but drops the 1.5 thickness to no value.
             return m.style.hatch == Hatch{HatchKind::brick, 9, std::nullopt};
         }},
        {"solid removes the hatch",
         [] {
             // Solid clears the hatch and leaves the fill in place.
             return filled(Hatch{HatchKind::diagonal, 9, 1.5});
         },
         "hatchMenu", "Solid", "Change fill pattern", [](const Markup& m) { return !m.style.hatch && m.style.fill; }},
        {"hatch spacing",
         [] {
             return filled(Hatch{HatchKind::cross, 6, std::nullopt});
         },
         "hatchSpacingMenu", "4.5 pt", "Change hatch spacing",
         [](const Markup& m) { return m.style.hatch->spacing == 4.5; }},
        {"hatch thickness",
         [] {
             return filled(Hatch{HatchKind::cross, 6, std::nullopt});
         },
         "hatchWidthMenu", "0.75 pt", "Change hatch thickness",
         [](const Markup& m) { return m.style.hatch->lineWidth == 0.75; }},
        {"rounded corners start at 6", rectangle, "cornerMenu", "Rounded (fillet)", "Change corners",
         [](const Markup& m) {
             // A rectangle without corners gets a fillet of size 6.
             return m.style.corner == CornerStyle{CornerTreatment::fillet, 6};
         }},
        {"a chamfer keeps the size", [] { return cornered(CornerTreatment::fillet, 12); }, "cornerMenu",
         "Cut (chamfer)", "Change corners",
         [](const Markup& m) {
             // Switching from a fillet to a chamfer keeps the size of 12.
             return m.style.corner == CornerStyle{CornerTreatment::chamfer, 12};
         }},
        {"sharp corners store absent", [] { return cornered(CornerTreatment::fillet, 12); }, "cornerMenu",
         "Sharp corners", "Change corners", [](const Markup& m) { return !m.style.corner; }},
        {"corner size", [] { return cornered(CornerTreatment::chamfer, 6); }, "cornerSizeMenu", "18 pt",
         "Change corner size", [](const Markup& m) { return m.style.corner->size == 18; }},
        {"an ending of size 0 becomes 9",
         [] {
             Markup m = line();
             m.style.endEnding = LineEnding{LineEndingShape::none, 0};
             return m;
         },
         "endEndingMenu", "Open arrow", "Change line ending",
         [](const Markup& m) {
             // An ending of shape none with size 0 becomes an open arrow of size 9.
             return m.style.endEnding == LineEnding{LineEndingShape::openArrow, 9};
         }},
        {"a start size on an unset start", line, "startEndingSizeMenu", "12 pt", "Change ending size",
         [](const Markup& m) {
             // A size on an unset start ending stores shape none at that size.
             return m.style.startEnding == LineEnding{LineEndingShape::none, 12};
         }},
        {"number callout takes the next number", callout, "numberToggle", "", "Number callout",
         [](const Markup& m) { return m.number == 8; }, false},
        {"remove number",
         [] {
             // Numbered 3, so the number toggle removes the number instead of adding one.
             Markup m = callout();
             m.number = 3;
             return m;
         },
         "numberToggle", "", "Remove number", [](const Markup& m) { return !m.number; }, false},
        {"cloud arc", cloud, "cloudArcMenu", "Arc 26 pt", "Change cloud arc",
         [](const Markup& m) { return m.style.cloudArc == 26.0; }},
        {"border of a text box", textBox, "borderMenu", "Red", "Change border",
         [](const Markup& m) {
             // The border takes the red while the ink is left as it is.
             return m.style.borderColor == MarkupColor{0.85, 0.1, 0.1, 1};
         }},
        {"pin", rectangle, "pinButton", "", "Pin markup", [](const Markup& m) { return m.isPinned(); }, false},
    };
    // The "number callout" row expects 8 because eachControlWritesOneNamedStep first adds another
    // markup numbered 7.
    return list;
}

} // namespace

// Every slot starts from a fresh CanvasPane over one drawing. All panes share m_undo, whose stack
// is cleared between tests, and each test drives the bar through its named controls.
class TestPropertiesBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;
    // Outlives every pane, so init releases the old pane before clearing the stack and building a
    // new one.
    UndoManager m_undo;
    std::unique_ptr<CanvasPane> m_pane;

    CanvasController& canvas() { return *m_pane->canvas; }
    QUndoStack* stack() { return m_undo.stack(); }
    // The bar is reached through the pane's overlay.
    PropertiesBar* bar() { return PropertiesBar::of(*m_pane->overlay); }
    ChromePanel* panel() { return m_pane->overlay->panel(MarkupOverlayView::Bar::properties); }
    // Dereferences the lookup, so the markup must still be in the collection.
    Markup stored(const Markup& markup) { return *m_pane->collection->markup(markup.id); }

    // Adds the markup as an "Add" step and closes the group, so counts taken afterwards start past
    // it. It selects the markup unless told not to, then settles so the bar is rebuilt for the
    // selection.
    Markup put(const Markup& markup, bool selecting = true)
    {
        m_pane->collection->add(markup, QStringLiteral("Add"));
        m_undo.closeGroup();
        if (selecting)
            canvas().select({markup.id});
        CanvasPane::settle();
        return markup;
    }

    // Chooses an item of a pop-up of the bar as the menu does, or clicks a button.
    void use(const QString& control, const QString& item)
    {
        // An empty item means a button: it is clicked rather than chosen.
        if (item.isEmpty()) {
            auto* button = shown<QToolButton>(bar(), control);
            QVERIFY2(button, qPrintable(control));
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            auto* popUp = shown<BarPopUp>(bar(), control);
            QVERIFY2(popUp, qPrintable(control));
            const int index = indexOf(popUp, item);
            QVERIFY2(index >= 0, qPrintable(item));
            // Triggers the item's action directly, as choosing it in the menu would, without
            // opening the menu.
            popUp->actionFor(index)->trigger();
        }
        // Settling lets the write land and the bar rebuild before the caller reads anything.
        CanvasPane::settle();
    }

    // Opens a pop-up of the bar with a click of the pointer and picks an item of its menu
    // with the pointer, as a user does: the pointer sweeps down the menu to the item and
    // clicks it. The menu runs its own event loop from inside the click: it is answered
    // from there.
    void pickWithPointer(const QString& control, const QString& item)
    {
        // Clicking the pop-up opens its menu inside its own event loop, so the click does not
        // return until the menu closes. A timer inside that loop does the picking.
        auto* popUp = shown<BarPopUp>(bar(), control);
        QVERIFY2(popUp, qPrintable(control));
        const int index = indexOf(popUp, item);
        QVERIFY2(index >= 0, qPrintable(item));
        QAction* action = popUp->actionFor(index);
        QVERIFY(action);
        // Starts as a failure and is cleared only when the pick closes the menu. A menu that never
        // opens leaves this text in place.
        QString trouble = QStringLiteral("the menu did not open");
        QTimer driver;
        // Polls every 10 ms until the menu is on screen.
        driver.setInterval(10);
        connect(&driver, &QTimer::timeout, this, [&] {
            QMenu* menu = popUp->menu();
            if (!menu->isVisible())
                return;
            // Stopped at once, so the pick runs only one time.
            driver.stop();
            const QPoint target = menu->actionGeometry(action).center();
            if (!menu->rect().contains(target)) {
                trouble = QStringLiteral("the item lies outside the menu shown");
                // The menu is hidden so its loop ends and the blocking click returns; otherwise
                // the test would hang.
                menu->hide();
                return;
            }
            // The pointer starts 2 pixels below the menu's top at the item's x and moves in 9
            // steps down to the item. For a target at y 50 it passes through 2, 8, 14 … 50.
            const QPoint top(target.x(), 2);
            for (int step = 0; step <= 8; ++step)
                QTest::mouseMove(menu, top + (target - top) * step / 8);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, target);
            // A click on a choice is expected to close the menu; if it stays open, it is hidden so
            // the loop ends.
            if (menu->isVisible()) {
                trouble = QStringLiteral("the menu stayed open after the click");
                menu->hide();
                return;
            }
            trouble.clear();
        });
        driver.start();
        // Returns only after the menu has closed, whether by the pick or by a hide above.
        QTest::mouseClick(popUp, Qt::LeftButton);
        driver.stop();
        QVERIFY2(trouble.isEmpty(), qPrintable(control + QStringLiteral(": ") + trouble));
        CanvasPane::settle();
    }

    // Presses the slider's handle, drags it to a value and lets go.
    void drag(QSlider* slider, int toValue)
    {
        // Fills a style option from the slider so the style can report its handle and groove
        // rectangles.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QRect groove =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        // The handle's centre can travel the groove width less the handle width. For example, with
        // a groove 200 px wide, a handle 20 px wide and a range of 0 to 1000, the value 400 gives
        // 400/1000 × 180 = 72, so x = left + 72 + 10.
        const int span = groove.width() - handle.width();
        const int x = groove.left() +
                      QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), toValue, span) +
                      handle.width() / 2;
        const QPoint from = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
        // Sent directly, with the left button held in the buttons state, so the slider takes it as
        // a drag of the pressed handle.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, from.y()), slider->mapToGlobal(QPointF(x, from.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
        // The release is where the write is expected, at the target x.
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, from.y()));
        CanvasPane::settle();
    }

private slots:
    // One settings store serves the whole run and is created before any pane.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // The old pane goes first, then the shared stack is cleared, and a new pane is built over
    // m_undo.
    void init()
    {
        m_pane.reset();
        m_undo.stack()->clear();
        m_pane = std::make_unique<CanvasPane>(CanvasPane::drawing(1, &m_undo));
    }
    void cleanup() { m_pane.reset(); }

    // An unselected markup shows no panel. A selected one shows it with content, and an empty
    // selection hides it again.
    void nothingSelectedShowsNoBar()
    {
        put(rectangle(), false);
        QVERIFY(!panel()->isVisible());
        const Markup markup = put(rectangle());
        QVERIFY(panel()->isVisible());
        QVERIFY(bar()->hasContent());
        canvas().select({});
        CanvasPane::settle();
        QVERIFY(!panel()->isVisible());
        Q_UNUSED(markup);
    }

    // One data row per click case, tagged with its name and carrying its index.
    void eachControlWritesOneNamedStep_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < clickCases().size(); ++i)
            QTest::newRow(clickCases().at(i).name) << i;
    }
    // Each control writes exactly one step with the expected text. Choosing the same value again
    // writes none, and one undo restores the whole markup.
    void eachControlWritesOneNamedStep()
    {
        QFETCH(int, index);
        const ClickCase& c = clickCases().at(index);
        // Another markup of the sheet carries the largest number so far.
        Markup numbered = rectangleMarkup(0, 20, 20, 10, 10);
        // This unselected markup holds the largest number so far, so the number toggle on the
        // selected callout is expected to give 8.
        numbered.number = 7;
        put(numbered, false);
        const Markup markup = put(c.markup());
        QVERIFY(panel()->isVisible());
        // Counted after both adds, so only the control's own step is compared.
        const int before = stack()->count();
        use(c.control, c.item);
        QCOMPARE(stack()->count(), before + 1);
        QCOMPARE(stack()->text(stack()->count() - 1), c.step);
        QVERIFY(c.holds(stored(markup)));
        // Skipped for toggles, where a second click would reverse the first.
        if (c.again) {
            use(c.control, c.item);
            QCOMPARE(stack()->count(), before + 1);
        }
        // One undo gives the markup back whole.
        QVERIFY(m_undo.undo());
        CanvasPane::settle();
        // The single undo restores every field, not only the one changed.
        QCOMPARE(stored(markup), markup);
    }

    // The same picks taken with the pointer: the pop-up opened with a click, the item
    // clicked in its menu.
    void eachPopUpTakesThePointersPick_data()
    {
        // Only rows that choose a menu item; button rows have nothing to pick with the pointer.
        QTest::addColumn<int>("index");
        for (int i = 0; i < clickCases().size(); ++i) {
            if (!clickCases().at(i).item.isEmpty())
                QTest::newRow(clickCases().at(i).name) << i;
        }
    }
    // The pointer pick is checked for the same single named step and stored value as in
    // eachControlWritesOneNamedStep.
    void eachPopUpTakesThePointersPick()
    {
        QFETCH(int, index);
        const ClickCase& c = clickCases().at(index);
        const Markup markup = put(c.markup());
        QVERIFY(panel()->isVisible());
        const int before = stack()->count();
        pickWithPointer(c.control, c.item);
        QCOMPARE(stack()->count(), before + 1);
        QCOMPARE(stack()->text(stack()->count() - 1), c.step);
        QVERIFY(c.holds(stored(markup)));
    }

    // The index picks a markup from the list in eachKindGetsItsControls. Controls named in present
    // must be shown, and those in absent must not be.
    void eachKindGetsItsControls_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("pen: one row, no label field") << 0 << QStringList{"weightMenu", "opacitySlider", "deleteButton"}
                                                      << QStringList{"labelField", "fillMenu", "cornerMenu"};
        QTest::newRow("text highlight: no line menus") << 1 << QStringList{"colorDot-Red", "opacitySlider"}
                                                       << QStringList{"weightMenu", "patternMenu", "labelField"};
        QTest::newRow("ellipse: fill only") << 2 << QStringList{"fillMenu", "labelField"}
                                            << QStringList{"cornerMenu", "fillAlphaSlider", "startEndingMenu"};
        QTest::newRow("rectangle without corners or fill")
            << 3 << QStringList{"fillMenu", "cornerMenu"}
            << QStringList{"cornerSizeMenu", "fillAlphaSlider", "hatchMenu", "hatchSpacingMenu"};
        QTest::newRow("rectangle with fill and hatch")
            << 4 << QStringList{"fillAlphaSlider", "hatchMenu", "hatchSpacingMenu", "hatchWidthMenu", "cornerSizeMenu"}
            << QStringList{};
        QTest::newRow("polyline: corners and ends, no fill")
            << 5 << QStringList{"cornerMenu", "startEndingMenu", "endEndingSizeMenu"} << QStringList{"fillMenu"};
        QTest::newRow("cloud without a note")
            << 6 << QStringList{"cloudArcMenu", "noteButton", "numberToggle"} << QStringList{"endEndingMenu"};
        QTest::newRow("length: no label field")
            << 7 << QStringList{"makeDefaultButton"} << QStringList{"labelField", "fillMenu"};
    }
    // Selects the markup of this row and checks that each named control is shown or absent as
    // listed.
    void eachKindGetsItsControls()
    {
        QFETCH(int, index);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QList<std::function<Markup()>> markups{
            [] {
                return makeMarkup(MarkupKind::pen, {{200, 200}, {230, 180}, {260, 220}});
            },
            [] {
                return makeMarkup(MarkupKind::textHighlight, {{200, 200}, {320, 212}});
            },
            [] {
                Markup m = rectangle();
                m.kind = MarkupKind::ellipse;
                return m;
            },
            rectangle,
            [] {
                Markup m = filled(Hatch{HatchKind::grid, 6, std::nullopt});
                m.style.corner = CornerStyle{CornerTreatment::fillet, 6};
                return m;
            },
            [] {
                return makeMarkup(MarkupKind::polyline, {{200, 200}, {260, 150}, {320, 210}});
            },
            cloud,
            [] {
                return measurement(MeasurementType::length, {{180, 220}, {380, 220}});
            },
        };
        // A control counts as absent when shown returns null, which covers both controls never
        // built and controls left hidden.
        put(markups.at(index)());
        for (const QString& name : present)
            QVERIFY2(shown<QWidget>(bar(), name), qPrintable(name));
        for (const QString& name : absent)
            QVERIFY2(!shown<QWidget>(bar(), name), qPrintable(name));
    }

    // For the markup at this index, each row gives the pop-up, its expected title, and the number
    // of choice items. An arc of 12.004 selects the 12 pt preset among 6 choices. Arcs of 15 and
    // 7.5 get an extra first item, which makes 7. A weight of 0.75 is expected to show "0.5 pt"
    // with nothing ticked.
    void menusShowTheCurrentValue_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<int>("choices");
        QTest::newRow("an arc near a preset selects it") << 0 << "cloudArcMenu"
                                                         << "Arc 12 pt" << 6;
        QTest::newRow("an arc off the presets comes first") << 1 << "cloudArcMenu"
                                                            << "Arc 15 pt" << 7;
        QTest::newRow("a half arc") << 2 << "cloudArcMenu"
                                    << "Arc 7.5 pt" << 7;
        QTest::newRow("an arrow's default end") << 3 << "endEndingMenu"
                                                << "Closed arrow" << 10;
        QTest::newRow("a weight off the list selects nothing") << 4 << "weightMenu"
                                                               << "0.5 pt" << 6;
        QTest::newRow("a white fill at 0.3") << 5 << "fillMenu"
                                             << "White" << 13;
    }
    void menusShowTheCurrentValue()
    {
        QFETCH(int, index);
        QFETCH(QString, control);
        QFETCH(QString, shownTitle);
        QFETCH(int, choices);
        // A cloud with the given arc.
        const auto arced = [](double arc) {
            Markup m = cloud();
            m.style.cloudArc = arc;
            return m;
        };
        const QList<std::function<Markup()>> markups{
            [=] { return arced(12.004); },
            [=] { return arced(15); },
            [=] { return arced(7.5); },
            [] {
                return makeMarkup(MarkupKind::arrow, {{150, 200}, {400, 260}});
            },
            [] {
                Markup m = rectangle();
                m.style.lineWidth = 0.75;
                return m;
            },
            [] {
                Markup m = rectangle();
                m.style.fill = MarkupColor{1, 1, 1, 0.3};
                return m;
            },
        };
        put(markups.at(index)());
        auto* popUp = shown<BarPopUp>(bar(), control);
        QVERIFY(popUp);
        QCOMPARE(popUp->shownTitle(), shownTitle);
        int count = 0;
        bool anySelected = false;
        // Counts the choice items and notes whether any of them is ticked.
        for (const BarPopUp::Item& item : popUp->items()) {
            count += item.role == BarPopUp::Item::Role::choice ? 1 : 0;
            anySelected = anySelected || item.isSelected;
        }
        QCOMPARE(count, choices);
        // Only the weight row expects no item ticked.
        QCOMPARE(anySelected, control != QStringLiteral("weightMenu"));
        // An inert first item changes nothing.
        if (count == 7) {
            const int before = stack()->count();
            popUp->actionFor(0)->trigger();
            CanvasPane::settle();
            QCOMPARE(stack()->count(), before);
        }
    }

    // Bold stores true on the first click, and on the second click it stores no value rather than
    // false.
    void boldStoresTrueThenAbsent()
    {
        const Markup markup = put(textBox());
        auto* row = shown<TextControls>(bar(), QString());
        QVERIFY(row);
        QTest::mouseClick(row->boldButton(), Qt::LeftButton);
        CanvasPane::settle();
        QCOMPARE(stored(markup).style.textBold, std::optional<bool>(true));
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Toggle bold"));
        // The row is looked up again, since the first click rebuilt the bar.
        QTest::mouseClick(shown<TextControls>(bar(), QString())->boldButton(), Qt::LeftButton);
        CanvasPane::settle();
        QVERIFY(!stored(markup).style.textBold);
    }

    // The label starts hidden (false). Showing it stores no value rather than true.
    void showLabelOnSheetStoresAbsent()
    {
        Markup hidden = area();
        hidden.measurement->showsLabel = false;
        const Markup markup = put(hidden);
        auto* row = shown<MeasurementControls>(bar(), QString());
        QVERIFY(row && row->labelOnSheet());
        QTest::mouseClick(row->labelOnSheet(), Qt::LeftButton);
        CanvasPane::settle();
        QVERIFY(!stored(markup).measurement->showsLabel);
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Show label on sheet"));
    }

    // Opacity 1.0 shows as 1000 on the slider. A drag is held as a staged value and written as one
    // step on release. The wheel is ignored, and a key press is a step of its own.
    void theSliderStagesItsValueAndWritesOnceOnRelease()
    {
        const Markup markup = put(rectangle());
        const int before = stack()->count();
        QSlider* slider = shown<QSlider>(bar(), QStringLiteral("opacitySlider"));
        QVERIFY(slider);
        QCOMPARE(slider->value(), 1000);
        // Released where it was: nothing.
        drag(slider, 1000);
        QCOMPARE(stack()->count(), before);
        QVERIFY(!bar()->stagedOpacity());
        // Dragged to 0.4: one step, written on release.
        slider = shown<QSlider>(bar(), QStringLiteral("opacitySlider"));
        drag(slider, 400);
        QCOMPARE(stack()->count(), before + 1);
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Change opacity"));
        // A tolerance of 0.02 allows for the pixel rounding of the drag.
        QVERIFY(std::abs(stored(markup).style.opacity - 0.4) < 0.02);
        QVERIFY(!bar()->stagedOpacity());
        // The wheel does not move it.
        slider = shown<QSlider>(bar(), QStringLiteral("opacitySlider"));
        const int value = slider->value();
        // One wheel notch upwards, angle delta 120, which must leave the value unchanged.
        QWheelEvent wheel(QPointF(10, 5), slider->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &wheel);
        CanvasPane::settle();
        QCOMPARE(slider->value(), value);
        QCOMPARE(stack()->count(), before + 1);
        // A key step is a change of its own, written at once.
        const double opacity = stored(markup).style.opacity;
        QTest::keyClick(slider, Qt::Key_Left);
        CanvasPane::settle();
        QCOMPARE(stack()->count(), before + 2);
        // One Left key press lowers the opacity by 0.05 and writes at once.
        QVERIFY(std::abs(stored(markup).style.opacity - (opacity - 0.05)) < 1e-9);
    }

    // A fill alpha of 0.3 shows as 300. Dragging to 800 writes one step with an alpha near 0.8.
    void theFillTransparencySliderWritesOnRelease()
    {
        const Markup markup = put(filled(std::nullopt, 0.3));
        const int before = stack()->count();
        QSlider* slider = shown<QSlider>(bar(), QStringLiteral("fillAlphaSlider"));
        QVERIFY(slider);
        QCOMPARE(slider->value(), 300);
        drag(slider, 800);
        QCOMPARE(stack()->count(), before + 1);
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Change fill transparency"));
        QVERIFY(std::abs(stored(markup).style.fill->alpha - 0.8) < 0.03);
        QVERIFY(!bar()->stagedFillAlpha());
    }

    // The group rows in the bar: a pinned markup is unpinned from it; two markups show the
    // group button and one click groups them; the group's name field keeps what is typed
    // through a rebuild; an edited group is left with "Finish group", from its own row and
    // from a member's trailing buttons; the format painter is among those buttons.
    void groupRowsInTheBar()
    {
        Markup pinned = rectangle();
        pinned.pinned = true;
        put(pinned);
        QVERIFY(panel()->isVisible());
        // A pinned markup shows no colour dots until it is unpinned.
        QVERIFY(!shown<QToolButton>(bar(), QStringLiteral("colorDot-Red")));
        use(QStringLiteral("unpin"), QString());
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Unpin markup"));
        QVERIFY(!stored(pinned).isPinned());
        QVERIFY(shown<QToolButton>(bar(), QStringLiteral("colorDot-Red")));

        // Added without selecting it, then selected together with the pinned one, so the bar shows
        // its multi-selection controls.
        const Markup other = put(line(), false);
        canvas().select({pinned.id, other.id});
        CanvasPane::settle();
        QVERIFY(panel()->isVisible());
        QVERIFY(shown<QToolButton>(bar(), QStringLiteral("copyAsInstance")));
        QVERIFY(shown<QLineEdit>(bar(), QStringLiteral("rotationField")));
        const int before = stack()->count();
        use(QStringLiteral("group"), QString());
        // The group is closed so grouping counts as exactly one step.
        m_undo.closeGroup();
        QCOMPARE(stack()->count(), before + 1);
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Group"));
        const std::optional<QUuid> group = stored(pinned).groupID;
        // Both members carry the same new group id.
        QVERIFY(group && stored(other).groupID == group);
        QVERIFY(!shown<QToolButton>(bar(), QStringLiteral("group")));
        QVERIFY(shown<QToolButton>(bar(), QStringLiteral("ungroup")));

        // The name field: typed into, then the bar rebuilt; the same field, the same text.
        const QString key = QStringLiteral("group-name-") + group->toString(QUuid::WithoutBraces).toUpper();
        QLineEdit* name = shown<QLineEdit>(bar(), key);
        QVERIFY(name);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Stair"));
        // A rebuild while typing keeps the same QLineEdit and its uncommitted text.
        bar()->rebuild();
        CanvasPane::settle();
        QCOMPARE(shown<QLineEdit>(bar(), key), name);
        QCOMPARE(name->text(), QStringLiteral("Stair"));
        // Return commits the typed name to the group.
        QTest::keyClick(name, Qt::Key_Return);
        CanvasPane::settle();
        QCOMPARE(stored(pinned).groupName, QStringLiteral("Stair"));

        // Edit group from the row; nothing selected inside: the row with "Finish group".
        use(QStringLiteral("editGroup"), QString());
        QCOMPARE(canvas().editingGroupID(), group);
        QVERIFY(panel()->isVisible());
        use(QStringLiteral("finishGroup"), QString());
        QVERIFY(!canvas().editingGroupID());

        // A member picked inside the edited group: its own bar ends with "Finish group".
        canvas().beginEditingGroup(*group);
        canvas().select({pinned.id});
        CanvasPane::settle();
        auto* painter = shown<FormatPainterButton>(bar(), QStringLiteral("formatPainter"));
        QVERIFY(painter && !painter->isTinted());
        QTest::mouseClick(painter, Qt::LeftButton);
        CanvasPane::settle();
        QVERIFY(canvas().formatPainter());
        QVERIFY(shown<FormatPainterButton>(bar(), QStringLiteral("formatPainter"))->isTinted());
        // The painter is ended and the member selected again before its "Finish group" button is
        // used.
        canvas().endFormatPainter();
        canvas().select({pinned.id});
        CanvasPane::settle();
        use(QStringLiteral("finishGroup"), QString());
        QVERIFY(!canvas().editingGroupID());
    }

    // Deleting writes "Delete markup", removes the markup, and hides the panel, since nothing is
    // left selected.
    void deleteRemovesTheMarkup()
    {
        const Markup markup = put(rectangle());
        use(QStringLiteral("deleteButton"), QString());
        QVERIFY(!m_pane->collection->markup(markup.id));
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Delete markup"));
        QVERIFY(!panel()->isVisible());
    }

    // Making a default writes no undo step. It stores the style for the rectangle tool, and the
    // button reads "Default set" before going back within 2.5 s.
    void makeDefault()
    {
        Markup styled = rectangle();
        styled.style.lineWidth = 3;
        styled.style.corner = CornerStyle{CornerTreatment::chamfer, 9};
        put(styled);
        auto* button = shown<QToolButton>(bar(), QStringLiteral("makeDefaultButton"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("New rectangle markups will start with this style"));
        QCOMPARE(button->text(), QStringLiteral("Make default"));
        const int before = stack()->count();
        QTest::mouseClick(button, Qt::LeftButton);
        CanvasPane::settle();
        QCOMPARE(stack()->count(), before);
        QCOMPARE(ToolDefaults::stored(ToolKind::rectangle)->style, styled.style);
        QCOMPARE(shown<QToolButton>(bar(), QStringLiteral("makeDefaultButton"))->text(), QStringLiteral("Default set"));
        QTRY_COMPARE_WITH_TIMEOUT(shown<QToolButton>(bar(), QStringLiteral("makeDefaultButton"))->text(),
                                  QStringLiteral("Make default"), 2500);
    }

    void makeDefaultOfACountStoresTheCountDefaults()
    {
        // A different symbol is stored first, so the check below shows that the count's own symbol
        // overwrote it.
        AppSettings::instance().setValue(ToolDefaults::countSymbolDefaultKey, QStringLiteral("circle"));
        const Markup count = put(measurement(MeasurementType::count, {{200, 200}, {240, 210}}));
        auto* button = shown<QToolButton>(bar(), QStringLiteral("makeDefaultButton"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("New count markups will start with this style"));
        QTest::mouseClick(button, Qt::LeftButton);
        CanvasPane::settle();
        // The count's cross at 10 pt becomes the stored count default.
        QCOMPARE(ToolDefaults::countSymbol(), CountSymbol::cross);
        QCOMPARE(ToolDefaults::countSymbolSizePoints(), std::optional<double>(10));
        QCOMPARE(ToolDefaults::stored(ToolKind::count)->style, count.style);
    }

    // Kinds that have no tool of their own: a legend measurement, a symbol, a group frame, and a
    // snip.
    void makeDefaultIsNotOfferedWithoutADefaultTool_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("legend");
        QTest::newRow("legend") << int(MarkupKind::measurement) << true;
        QTest::newRow("symbol") << int(MarkupKind::symbol) << false;
        QTest::newRow("group frame") << int(MarkupKind::groupFrame) << false;
        QTest::newRow("snip") << int(MarkupKind::snip) << false;
    }
    void makeDefaultIsNotOfferedWithoutADefaultTool()
    {
        QFETCH(int, kind);
        QFETCH(bool, legend);
        // Starts as a rectangle and takes the row's kind, with a symbol name or legend measurement
        // added where that kind needs one.
        Markup markup = rectangleMarkup(0, 200, 150, 100, 60);
        markup.kind = MarkupKind(kind);
        if (kind == int(MarkupKind::symbol))
            markup.symbolName = QStringLiteral("north-arrow");
        if (legend)
            markup.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
        if (kind == int(MarkupKind::groupFrame)) {
            // A frame without its group does not stay on the sheet to be selected.
            QVERIFY(!PropertiesBar::defaultTool(markup));
            return;
        }
        put(markup);
        QVERIFY(bar()->hasContent());
        QVERIFY(shown<QToolButton>(bar(), QStringLiteral("deleteButton")));
        QVERIFY(!shown<QToolButton>(bar(), QStringLiteral("makeDefaultButton")));
    }

    // The label is trimmed, so "  SW " is stored as "SW". Return gives the keyboard to the sheet,
    // and the later focus loss writes no second step.
    void returnInTheLabelFieldWritesOneStep()
    {
        const Markup markup = put(rectangle());
        auto* field = shown<QLineEdit>(bar(), QStringLiteral("labelField"));
        QVERIFY(field);
        field->setFocus();
        const int before = stack()->count();
        QTest::keyClicks(field, QStringLiteral("  SW "));
        QTest::keyClick(field, Qt::Key_Return);
        CanvasPane::settle();
        QCOMPARE(stack()->count(), before + 1);
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Label markup"));
        QCOMPARE(stored(markup).label, QStringLiteral("SW"));
        // The keyboard is back with the sheet, and leaving the field wrote nothing more.
        QTRY_VERIFY(m_pane->view->hasFocus());
        field->clearFocus();
        CanvasPane::settle();
        QCOMPARE(stack()->count(), before + 1);
    }

    // Text typed but not yet committed survives a rebuild caused by another control. A different
    // markup gets a field of its own.
    void aFieldBeingTypedInSurvivesARebuild()
    {
        const Markup markup = put(rectangle());
        auto* field = shown<QLineEdit>(bar(), QStringLiteral("labelField"));
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("Bay 4"));
        const int builds = bar()->builds();
        // An edit through another control rebuilds the bar.
        use(QStringLiteral("colorDot-Green"), QString());
        QVERIFY(bar()->builds() > builds);
        QCOMPARE(shown<QLineEdit>(bar(), QStringLiteral("labelField")), field);
        QCOMPARE(field->text(), QStringLiteral("Bay 4"));
        // Another markup gets a field of its own, with its own text.
        Markup other = rectangleMarkup(0, 400, 300, 60, 40);
        other.label = QStringLiteral("Stair");
        put(other);
        auto* otherField = shown<QLineEdit>(bar(), QStringLiteral("labelField"));
        QVERIFY(otherField && otherField != field);
        QCOMPARE(otherField->text(), QStringLiteral("Stair"));
        Q_UNUSED(markup);
    }

    // A hosted row keeps its instance, its text and its focus through a rebuild caused by a weight
    // change.
    void aHostedRowBeingTypedInSurvivesARebuild()
    {
        put(line());
        auto* row = shown<LineTextControls>(bar(), QString());
        QVERIFY(row && row->field());
        // The window is activated so the field can take the focus the test waits for.
        m_pane->view->window()->activateWindow();
        row->field()->setFocus();
        QTRY_VERIFY(row->field()->hasFocus());
        QTest::keyClicks(row->field(), QStringLiteral("GA"));
        const int builds = bar()->builds();
        use(QStringLiteral("weightMenu"), QStringLiteral("3 pt"));
        QVERIFY(bar()->builds() > builds);
        QCOMPARE(shown<LineTextControls>(bar(), QString()), row);
        QCOMPARE(row->field()->text(), QStringLiteral("GA"));
        QVERIFY(row->field()->hasFocus());
    }

    // A pane's canvas may go before its sheet view (a split closed, a window torn down): what
    // was being typed is written while the canvas can still take it, and the bars acting on
    // that canvas go with it, so the view's own teardown reaches nothing freed.
    void aValueBeingTypedIsKeptWhenTheCanvasGoes()
    {
        const Markup markup = put(line());
        auto* row = shown<LineTextControls>(bar(), QString());
        QVERIFY(row && row->field());
        m_pane->view->window()->activateWindow();
        row->field()->setFocus();
        QTRY_VERIFY(row->field()->hasFocus());
        QTest::keyClicks(row->field(), QStringLiteral("GA"));
        // Destroying the canvas first commits "GA" to the line text, then removes the properties
        // panel and the overlay's canvas before the view goes.
        m_pane->canvas.reset();
        QVERIFY(stored(markup).style.lineText);
        QCOMPARE(stored(markup).style.lineText->text, QStringLiteral("GA"));
        QVERIFY(!m_pane->overlay->panel(MarkupOverlayView::Bar::properties));
        QVERIFY(!m_pane->overlay->canvas());
        m_pane.reset();
    }

    // The selection moves to a second markup while "Pier" is still uncommitted. The text lands on
    // the first markup, and the second gets no label.
    void aLateCommitWritesToTheMarkupItWasTypedFor()
    {
        const Markup first = put(rectangle());
        auto* field = shown<QLineEdit>(bar(), QStringLiteral("labelField"));
        QVERIFY(field);
        m_pane->view->window()->activateWindow();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("Pier"));
        // The selection moves on while the text is still being typed.
        const Markup second = put(rectangleMarkup(0, 400, 300, 60, 40));
        CanvasPane::settle();
        QVERIFY(!stored(second).label);
        QCOMPARE(stored(first).label, QStringLiteral("Pier"));
    }

    // A second request with the same weight and ink reuses the icon without a new render. Key
    // numbers keep one decimal, so 1 becomes "1.0".
    void menuIconsAreDrawnOncePerKey()
    {
        const QColor ink = PropertiesBar::menuInk();
        MenuIcons::lineWeight(7.25, ink);
        const int drawn = MenuIcons::renders();
        const QIcon again = MenuIcons::lineWeight(7.25, ink);
        QCOMPARE(MenuIcons::renders(), drawn);
        QVERIFY(!again.isNull());
        QCOMPARE(MenuIcons::keyNumber(1), QStringLiteral("1.0"));
        QCOMPARE(MenuIcons::keyNumber(1.5), QStringLiteral("1.5"));
        // The picture is the renderer's ink: a plain line of shape none still draws.
        const QImage none =
            MenuIcons::render(QStringLiteral("ending-test-none"),
                              MenuIcons::sample(MarkupKind::line, {{4, 8}, {24, 8}}, 1.4), QRectF(0, 0, 28, 16));
        // The 28 × 16 frame renders at 56 × 32 pixels. The line at y 8 gives an opaque pixel at
        // row 16, while row 2 stays clear.
        QCOMPARE(none.size(), QSize(56, 32));
        QVERIFY(qAlpha(none.pixel(28, 16)) > 100);
        QCOMPARE(qAlpha(none.pixel(28, 2)), 0);
    }

    // Pairs a requested size with the size its menu sample is drawn at. Large sizes come out
    // smaller (corner 24 → 9), and some small ones come out larger (corner 3 → 3.5).
    void sizedPicturesStayReadable_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("drawn");
        QTest::newRow("corner 24") << "corner" << 24.0 << 9.0;
        QTest::newRow("corner 3") << "corner" << 3.0 << 3.5;
        QTest::newRow("ending 24") << "ending" << 24.0 << 13.0;
        QTest::newRow("ending 6") << "ending" << 6.0 << 6.7;
        QTest::newRow("spacing 3") << "spacing" << 3.0 << 1.65;
        QTest::newRow("spacing 12") << "spacing" << 12.0 << 6.6;
        QTest::newRow("spacing 20") << "spacing" << 20.0 << 7.0;
        QTest::newRow("spacing 2") << "spacing" << 2.0 << 1.5;
        QTest::newRow("thickness 2.5") << "thickness" << 2.5 << 2.0;
    }
    // Builds the sample for the kind of picture named and reads back the size it was drawn with.
    void sizedPicturesStayReadable()
    {
        QFETCH(QString, picture);
        QFETCH(double, size);
        QFETCH(double, drawn);
        double actual = 0;
        if (picture == QStringLiteral("corner"))
            actual = MenuIcons::cornerSample(CornerTreatment::fillet, size).style.corner->size;
        else if (picture == QStringLiteral("ending"))
            actual = MenuIcons::endingSample(LineEndingShape::closedArrow, size, false).style.endEnding->size;
        else if (picture == QStringLiteral("spacing"))
            actual = MenuIcons::hatchSample(HatchKind::diagonal, size, 0.5).style.hatch->spacing;
        else
            actual = *MenuIcons::hatchSample(HatchKind::diagonal, 6, size).style.hatch->lineWidth;
        QVERIFY2(std::abs(actual - drawn) < 1e-9, qPrintable(QString::number(actual)));
    }

    // Whole numbers come out without decimals, and others come out with one decimal.
    void trimmedSizes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12") << 12.0 << "12";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("1.5") << 1.5 << "1.5";
        QTest::newRow("10.6") << 10.6 << "10.6";
        // Compared against "%.1f", so even a huge value is expected in fixed notation.
        QTest::newRow("huge") << 1e300 << QString::asprintf("%.1f", 1e300);
    }
    void trimmedSizes()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PropertiesBar::trimmed(value), text);
    }

    // Every kind gets a bar, and its menus open; pictures of them are saved for a look when
    // AMBRELITH_SCREENSHOT_DIR is set (under a real X server).
    void barsOfEachKindAndTheirMenus()
    {
        // Over a real drawing.
        m_pane.reset();
        // This test swaps in a pane over a real PDF from the test data and then attaches the
        // shared undo manager.
        m_pane = std::make_unique<CanvasPane>(std::make_shared<MarkupCollection>(
            PdfDocument::open(testdata::path("drawings/interior-plan_A101_A2.pdf"))));
        m_pane->collection->setUndoManager(&m_undo);
        // Zoomed and set to page 0 so the markups and their bars are on screen.
        m_pane->view->zoomIn();
        m_pane->view->setScaleFactor(1.0);
        m_pane->view->goToPage(0);
        CanvasPane::settle();
        struct Shot
        {
            const char* name;
            std::function<Markup()> markup;
        };
        const QList<Shot> shots{
            {"text-box", textBox},
            {"callout",
             [] {
                 Markup m = callout();
                 m.number = 2;
                 return m;
             }},
            {"cloud", cloud},
            {"cloud-with-note",
             [] {
                 Markup m = cloud().addingCloudNote({420, 120}, 12, QStringLiteral("Revised"));
                 return m;
             }},
            {"line-with-line-text",
             [] {
                 Markup m = line();
                 m.style.lineText = LineText{QStringLiteral("GAS"), 80, 9};
                 return m;
             }},
            {"rectangle-corners-hatch",
             [] {
                 Markup m = filled(Hatch{HatchKind::cross, 6, std::nullopt}, 0.3);
                 m.style.corner = CornerStyle{CornerTreatment::fillet, 9};
                 return m;
             }},
            {"polygon",
             [] {
                 return makeMarkup(MarkupKind::polygon, {{200, 150}, {330, 160}, {300, 260}, {190, 240}});
             }},
            {"pen",
             [] {
                 return makeMarkup(MarkupKind::pen, {{200, 200}, {230, 180}, {260, 220}, {300, 190}});
             }},
            {"text-highlight",
             [] {
                 return makeMarkup(MarkupKind::textHighlight, {{200, 200}, {320, 212}});
             }},
            {"triangle",
             [] {
                 return makeMarkup(MarkupKind::triangle, {{200, 250}, {350, 250}, {350, 180}});
             }},
            {"length",
             [] {
                 return measurement(MeasurementType::length, {{180, 220}, {380, 220}});
             }},
            {"area-with-depth",
             [] {
                 Markup m = area();
                 m.measurement->thicknessMM = 150;
                 return m;
             }},
            {"count",
             [] {
                 return measurement(MeasurementType::count, {{200, 200}, {240, 210}, {280, 190}});
             }},
            {"legend",
             [] {
                 Markup m =
                     textMarkup(0, PageRect{200, 150, 160, 60}, QStringLiteral("Lengths"), MarkupKind::measurement);
                 m.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
                 return m;
             }},
        };
        // Each markup is added, revealed and checked for a visible bar. It is then deselected and
        // removed, so the next one starts alone.
        for (const Shot& shot : shots) {
            const Markup markup = put(shot.markup());
            canvas().reveal(markup);
            CanvasPane::settle();
            QVERIFY2(bar()->hasContent() && panel()->isVisible(), shot.name);
            Screenshots::save(m_pane->view->window(), QStringLiteral("bar-%1.png").arg(QString::fromLatin1(shot.name)));
            canvas().select({});
            m_pane->collection->remove(markup.id, QStringLiteral("Delete"));
            CanvasPane::settle();
        }
        // The menus, open.
        const struct
        {
            const char* name;
            std::function<Markup()> markup;
            const char* control;
        } menus[] = {
            {"weight", rectangle, "weightMenu"},
            {"hatch",
             [] {
                 return filled(Hatch{HatchKind::diagonal, 6, std::nullopt});
             },
             "hatchMenu"},
            {"corner", [] { return cornered(CornerTreatment::fillet, 6); }, "cornerMenu"},
            {"ending", line, "endEndingMenu"},
        };
        // Each menu is popped up under its pop-up and awaited until visible, then hidden before
        // its markup is removed.
        for (const auto& menu : menus) {
            const Markup markup = put(menu.markup());
            canvas().reveal(markup);
            CanvasPane::settle();
            auto* popUp = shown<BarPopUp>(bar(), QString::fromLatin1(menu.control));
            QVERIFY(popUp);
            popUp->menu()->popup(popUp->mapToGlobal(QPoint(0, popUp->height())));
            QTRY_VERIFY(popUp->menu()->isVisible());
            if (!Screenshots::folder().isEmpty()) {
                QVERIFY(QTest::qWaitForWindowExposed(popUp->menu()));
                // The whole primary screen is grabbed, since the open menu is a window of its own.
                const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
                QVERIFY(
                    screen.save(QDir(Screenshots::folder()).filePath(QStringLiteral("menu-%1.png").arg(menu.name))));
            }
            popUp->menu()->hide();
            canvas().select({});
            m_pane->collection->remove(markup.id, QStringLiteral("Delete"));
            CanvasPane::settle();
        }
    }
};

// QTEST_MAIN creates the application object and runs the slots. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPropertiesBar)
#include "TestPropertiesBar.moc"

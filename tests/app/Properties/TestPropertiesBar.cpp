// The properties bar over a real pane, used as a user uses it: its dots, menus, sliders,
// buttons and fields clicked and typed into, the drawing's undo stack read after each.
#include "CanvasPane.h"
#include "Screenshots.h"
#include "TestSettingsStore.h"

#include "Properties/MeasurementControls.h"
#include "Properties/MenuIcons.h"
#include "Properties/PropertiesBar.h"
#include "Properties/TextControls.h"
#include "Tools/ToolDefaults.h"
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
#include <QToolButton>
#include <QUndoStack>

#include <functional>

namespace {

// The bar's control of that name in the build shown now (replaced ones wait hidden for
// their deletion).
template <class W> W* shown(QWidget* bar, const QString& name)
{
    for (W* widget : bar->findChildren<W*>(name)) {
        if (!widget->isHidden())
            return widget;
    }
    return nullptr;
}

int indexOf(BarPopUp* popUp, const QString& title)
{
    for (int i = 0; i < popUp->items().size(); ++i) {
        if (popUp->items().at(i).title == title && popUp->items().at(i).role == BarPopUp::Item::Role::choice)
            return i;
    }
    return -1;
}

Markup callout()
{
    Markup m = textMarkup(0, PageRect{200, 200, 110, 40}, QStringLiteral("Check lintel"), MarkupKind::callout);
    m.points.append({{150, 140}, {180, 190}});
    m.style.color = {0.2, 0.2, 0.2, 1};
    return m;
}

Markup rectangle()
{
    Markup m = rectangleMarkup(0, 200, 150, 120, 70);
    m.style.color = {0.16, 0.32, 0.85, 1};
    return m;
}

Markup filled(std::optional<Hatch> hatch = std::nullopt, double alpha = 0.5)
{
    Markup m = rectangle();
    m.style.fill = MarkupColor{0.85, 0.1, 0.1, alpha};
    m.style.hatch = hatch;
    return m;
}

Markup cornered(CornerTreatment treatment, double size)
{
    Markup m = rectangle();
    m.style.corner = CornerStyle{treatment, size};
    return m;
}

Markup line()
{
    Markup m = makeMarkup(MarkupKind::line, {{150, 200}, {400, 260}});
    m.style.color = {0.85, 0.1, 0.1, 1};
    m.style.lineWidth = 2;
    return m;
}

Markup cloud()
{
    Markup m = makeMarkup(MarkupKind::cloud, {{180, 150}, {380, 150}, {380, 280}, {180, 280}});
    m.style.color = {0.85, 0.1, 0.1, 1};
    return m;
}

Markup textBox()
{
    Markup m = textMarkup(0, PageRect{200, 200, 140, 40}, QStringLiteral("Fire door FD30"));
    m.style.color = {0.12, 0.12, 0.12, 1};
    return m;
}

Markup measurement(MeasurementType type, const QList<PagePoint>& points)
{
    Markup m = makeMarkup(MarkupKind::measurement, points);
    m.style.color = {0.16, 0.32, 0.85, 1};
    m.measurement = MeasurementInfo::make(type, 35.27684563758389, MeasurementUnit::metres);
    return m;
}

Markup area()
{
    return measurement(MeasurementType::area, {{200, 150}, {300, 150}, {300, 200}, {200, 200}});
}

struct ClickCase
{
    const char* name;
    std::function<Markup()> markup;
    // A pop-up's name and the title of the item chosen, or a button's name and no title.
    QString control;
    QString item;
    QString step;
    std::function<bool(const Markup&)> holds;
    // Whether choosing it again is choosing the value now set (toggles are not).
    bool again = true;
};

const QList<ClickCase>& clickCases()
{
    static const QList<ClickCase> list{
        {"ink of a callout keeps its text ink", callout, "colorDot-Red", "", "Change colour",
         [](const Markup& m) {
             return m.style.color == MarkupColor{0.85, 0.1, 0.1, 1} &&
                    m.style.textColor == MarkupColor{0.2, 0.2, 0.2, 1};
         }},
        {"line weight", rectangle, "weightMenu", "2 pt", "Change line weight",
         [](const Markup& m) { return m.style.lineWidth == 2; }},
        {"line pattern", rectangle, "patternMenu", "Dash-dot", "Change line pattern",
         [](const Markup& m) { return m.style.linePattern == LinePattern::dashDot; }},
        {"fill keeps alpha 0.5", [] { return filled(); }, "fillMenu", "Blue", "Change fill",
         [](const Markup& m) {
             return m.style.fill == MarkupColor{0.16, 0.32, 0.85, 0.5};
         }},
        {"fill without fill gives 0.3", rectangle, "fillMenu", "White", "Change fill",
         [](const Markup& m) {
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
             return m.style.hatch == Hatch{HatchKind::brick, 9, std::nullopt};
         }},
        {"solid removes the hatch",
         [] {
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
             return m.style.corner == CornerStyle{CornerTreatment::fillet, 6};
         }},
        {"a chamfer keeps the size", [] { return cornered(CornerTreatment::fillet, 12); }, "cornerMenu",
         "Cut (chamfer)", "Change corners",
         [](const Markup& m) {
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
             return m.style.endEnding == LineEnding{LineEndingShape::openArrow, 9};
         }},
        {"a start size on an unset start", line, "startEndingSizeMenu", "12 pt", "Change ending size",
         [](const Markup& m) {
             return m.style.startEnding == LineEnding{LineEndingShape::none, 12};
         }},
        {"number callout takes the next number", callout, "numberToggle", "", "Number callout",
         [](const Markup& m) { return m.number == 8; }, false},
        {"remove number",
         [] {
             Markup m = callout();
             m.number = 3;
             return m;
         },
         "numberToggle", "", "Remove number", [](const Markup& m) { return !m.number; }, false},
        {"cloud arc", cloud, "cloudArcMenu", "Arc 26 pt", "Change cloud arc",
         [](const Markup& m) { return m.style.cloudArc == 26.0; }},
        {"border of a text box", textBox, "borderMenu", "Red", "Change border",
         [](const Markup& m) {
             return m.style.borderColor == MarkupColor{0.85, 0.1, 0.1, 1};
         }},
    };
    return list;
}

} // namespace

class TestPropertiesBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;
    UndoManager m_undo;
    std::unique_ptr<CanvasPane> m_pane;

    CanvasController& canvas() { return *m_pane->canvas; }
    QUndoStack* stack() { return m_undo.stack(); }
    PropertiesBar* bar() { return m_pane->overlay->propertiesBar(); }
    ChromePanel* panel() { return m_pane->overlay->panel(MarkupOverlayView::Bar::properties); }
    Markup stored(const Markup& markup) { return *m_pane->collection->markup(markup.id); }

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
        if (item.isEmpty()) {
            auto* button = shown<QToolButton>(bar(), control);
            QVERIFY2(button, qPrintable(control));
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            auto* popUp = shown<BarPopUp>(bar(), control);
            QVERIFY2(popUp, qPrintable(control));
            const int index = indexOf(popUp, item);
            QVERIFY2(index >= 0, qPrintable(item));
            popUp->actionFor(index)->trigger();
        }
        CanvasPane::settle();
    }

    // Presses the slider's handle, drags it to a value and lets go.
    void drag(QSlider* slider, int toValue)
    {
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
        const int span = groove.width() - handle.width();
        const int x = groove.left() +
                      QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), toValue, span) +
                      handle.width() / 2;
        const QPoint from = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(x, from.y()), slider->mapToGlobal(QPointF(x, from.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, from.y()));
        CanvasPane::settle();
    }

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void init()
    {
        m_pane.reset();
        m_undo.stack()->clear();
        m_pane = std::make_unique<CanvasPane>(CanvasPane::drawing(1, &m_undo));
    }
    void cleanup() { m_pane.reset(); }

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

    void eachControlWritesOneNamedStep_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < clickCases().size(); ++i)
            QTest::newRow(clickCases().at(i).name) << i;
    }
    void eachControlWritesOneNamedStep()
    {
        QFETCH(int, index);
        const ClickCase& c = clickCases().at(index);
        // Another markup of the sheet carries the largest number so far.
        Markup numbered = rectangleMarkup(0, 20, 20, 10, 10);
        numbered.number = 7;
        put(numbered, false);
        const Markup markup = put(c.markup());
        QVERIFY(panel()->isVisible());
        const int before = stack()->count();
        use(c.control, c.item);
        QCOMPARE(stack()->count(), before + 1);
        QCOMPARE(stack()->text(stack()->count() - 1), c.step);
        QVERIFY(c.holds(stored(markup)));
        if (c.again) {
            use(c.control, c.item);
            QCOMPARE(stack()->count(), before + 1);
        }
        // One undo gives the markup back whole.
        QVERIFY(m_undo.undo());
        CanvasPane::settle();
        QCOMPARE(stored(markup), markup);
    }

    void boldStoresTrueThenAbsent()
    {
        const Markup markup = put(textBox());
        auto* row = shown<TextControls>(bar(), QString());
        QVERIFY(row);
        QTest::mouseClick(row->boldButton(), Qt::LeftButton);
        CanvasPane::settle();
        QCOMPARE(stored(markup).style.textBold, std::optional<bool>(true));
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Toggle bold"));
        QTest::mouseClick(shown<TextControls>(bar(), QString())->boldButton(), Qt::LeftButton);
        CanvasPane::settle();
        QVERIFY(!stored(markup).style.textBold);
    }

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
        QVERIFY(std::abs(stored(markup).style.opacity - 0.4) < 0.02);
        QVERIFY(!bar()->stagedOpacity());
        // The wheel does not move it.
        slider = shown<QSlider>(bar(), QStringLiteral("opacitySlider"));
        const int value = slider->value();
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
        QVERIFY(std::abs(stored(markup).style.opacity - (opacity - 0.05)) < 1e-9);
    }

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
        field->clearFocus();
        CanvasPane::settle();
        QCOMPARE(stack()->count(), before + 1);
    }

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
        QCOMPARE(none.size(), QSize(56, 32));
        QVERIFY(qAlpha(none.pixel(28, 16)) > 100);
        QCOMPARE(qAlpha(none.pixel(28, 2)), 0);
    }

    void trimmedSizes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12") << 12.0 << "12";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("1.5") << 1.5 << "1.5";
        QTest::newRow("10.6") << 10.6 << "10.6";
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
        for (const Shot& shot : shots) {
            const Markup markup = put(shot.markup());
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
        for (const auto& menu : menus) {
            const Markup markup = put(menu.markup());
            auto* popUp = shown<BarPopUp>(bar(), QString::fromLatin1(menu.control));
            QVERIFY(popUp);
            popUp->menu()->popup(popUp->mapToGlobal(QPoint(0, popUp->height())));
            QTRY_VERIFY(popUp->menu()->isVisible());
            if (!Screenshots::folder().isEmpty()) {
                QTest::qWait(400);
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

QTEST_MAIN(TestPropertiesBar)
#include "TestPropertiesBar.moc"

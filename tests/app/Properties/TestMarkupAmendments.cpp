// The edits of the selected markup, applied through the canvas as the bar's controls apply
// them: each one undo step under its name, nothing for an unchanged markup, a pinned one or
// a selection of several; text boxes refitted and callout elbows following their box.
#include "CanvasPane.h"

#include "Properties/MarkupAmendments.h"

#include "MarkupModel/TriangleSpec.h"
#include "Measurement/MeasurementInfo.h"
#include "Rendering/MarkupRenderer.h"

#include <QUndoStack>

#include <cmath>
#include <functional>

namespace {

// One table row. `markup` and `amendment` are factories, so each run starts from fresh values;
// `holds` checks the stored markup after the first apply.
struct Case
{
    const char* name;
    std::function<Markup()> markup;
    std::function<MarkupAmendment()> amendment;
    // The action name of the one step, or empty when the edit must record nothing.
    QString step;
    std::function<bool(const Markup&)> holds;
    // A toggle flips back when applied again; every other edit finds nothing to change.
    bool toggles = false;
};

// A two-point line for the line text cases.
Markup amendedLine()
{
    return makeMarkup(MarkupKind::line, {{100, 100}, {300, 150}});
}

// An area measurement over a 100 × 50 point rectangle, with an optional thickness in millimetres.
Markup amendedArea(std::optional<double> thickness = std::nullopt)
{
    Markup m = makeMarkup(MarkupKind::measurement, {{100, 100}, {200, 100}, {200, 150}, {100, 150}});
    m.measurement = MeasurementInfo::make(MeasurementType::area, 2, MeasurementUnit::millimetres);
    m.measurement->thicknessMM = thickness;
    return m;
}

// A length measurement 100 points long.
Markup length()
{
    Markup m = makeMarkup(MarkupKind::measurement, {{100, 100}, {200, 100}});
    m.measurement = MeasurementInfo::make(MeasurementType::length, 2, MeasurementUnit::millimetres);
    return m;
}

Markup amendedTextBox()
{
    // A 120 × 40 text box on page 0.
    return textMarkup(0, PageRect{100, 100, 120, 40}, QStringLiteral("Check the lintel bearing on site"));
}

using A = MarkupAmendments;

// The list is built once on first use, so the data function and the test function read the same
// rows at the same indices.
const QList<Case>& cases()
{
    static const QList<Case> list{
        {"bold on", textBox, [] { return A::emphasis(A::Emphasis::bold, false); }, "Toggle bold",
         [](const Markup& m) { return m.style.textBold == true; }},
        {"bold off stores absent",
         [] {
             Markup m = amendedTextBox();
             // Bold is set so that turning it off can be shown to store no value rather than
             // false.
             m.style.textBold = true;
             return m;
         },
         [] { return A::emphasis(A::Emphasis::bold, true); }, "Toggle bold",
         [](const Markup& m) { return !m.style.textBold; }},
        {"italic", textBox, [] { return A::emphasis(A::Emphasis::italic, false); }, "Toggle italic",
         [](const Markup& m) { return m.style.textItalic == true; }},
        {"left alignment stores absent",
         [] {
             Markup m = amendedTextBox();
             m.style.textAlignment = MarkupTextAlignment::center;
             return m;
         },
         [] { return A::alignment(MarkupTextAlignment::left); }, "Change alignment",
         [](const Markup& m) { return !m.style.textAlignment; }},
        {"centre alignment", textBox, [] { return A::alignment(MarkupTextAlignment::center); }, "Change alignment",
         [](const Markup& m) { return m.style.textAlignment == MarkupTextAlignment::center; }},
        {"left again records nothing", textBox, [] { return A::alignment(MarkupTextAlignment::left); }, "", nullptr},
        {"show label stores absent",
         [] {
             Markup m = length();
             // The label starts hidden, so showing it can be checked to store no value.
             m.measurement->showsLabel = false;
             return m;
         },
         [] { return A::showsLabel(true); }, "Show label on sheet",
         [](const Markup& m) { return !m.measurement->showsLabel; }},
        {"hide label", length, [] { return A::showsLabel(false); }, "Hide label on sheet",
         [](const Markup& m) { return m.measurement->showsLabel == false; }},
        {"line text is trimmed and starts at 80 and 9", line, [] { return A::lineText(QStringLiteral("  SW ")); },
         "Change line text",
         [](const Markup& m) {
             // Padded words are trimmed, and a new record starts with spacing 80 and size 9.
             return m.style.lineText == LineText{QStringLiteral("SW"), 80, 9};
         }},
        {"line text keeps spacing and size",
         [] {
             Markup m = amendedLine();
             m.style.lineText = LineText{QStringLiteral("GAS"), 40, 12};
             return m;
         },
         [] { return A::lineText(QStringLiteral("W")); }, "Change line text",
         [](const Markup& m) {
             // New words on an existing record keep its spacing 40 and size 12.
             return m.style.lineText == LineText{QStringLiteral("W"), 40, 12};
         }},
        {"empty line text removes it",
         [] {
             Markup m = amendedLine();
             m.style.lineText = LineText{QStringLiteral("GAS"), 40, 12};
             return m;
         },
         [] { return A::lineText(QStringLiteral("  ")); }, "Change line text",
         [](const Markup& m) { return !m.style.lineText; }},
        {"line text size without line text records nothing", line, [] { return A::lineTextSize(12); }, "", nullptr},
        {"thickness", [] { return amendedArea(); }, [] { return A::thickness(150); }, "Set thickness",
         [](const Markup& m) { return m.measurement->thicknessMM == 150.0; }},
        {"thickness 0 clears", [] { return amendedArea(150); }, [] { return A::thickness(0.0); }, "Clear thickness",
         [](const Markup& m) { return !m.measurement->thicknessMM; }},
        {"empty thickness clears", [] { return amendedArea(150); }, [] { return A::thickness(std::nullopt); },
         "Clear thickness", [](const Markup& m) { return !m.measurement->thicknessMM; }},
        {"set length", length, [] { return A::measuredLength(1000); }, "Set length",
         [](const Markup& m) { return std::abs(m.measuredPointsLength() - 500) < 1e-9; }},
        {"an infinite length is refused", length, [] { return A::measuredLength(HUGE_VAL); }, "", nullptr},
        {"a length beyond the points' range is refused",
         [] {
             Markup m = length();
             // 1e300 at 1e-300 mm per point comes to about 1e600 points, which no double holds, so
             // the edit is refused with no step.
             m.measurement->mmPerPoint = 1e-300;
             return m;
         },
         [] { return A::measuredLength(1e300); }, "", nullptr},
        {"metres unit gives two decimals", length, [] { return A::unit(MeasurementUnit::metres); }, "Change unit",
         [](const Markup& m) {
             // Switching to metres also sets the precision to two decimals.
             return m.measurement->unit == MeasurementUnit::metres && m.measurement->precision == 2;
         }},
        {"measurement name kept as typed", length, [] { return A::measurementName(QStringLiteral("  Wall A ")); },
         "Label measurement", [](const Markup& m) { return m.text == QStringLiteral("  Wall A "); }},
        {"a name of blanks is a name", length, [] { return A::measurementName(QStringLiteral("   ")); },
         "Label measurement", [](const Markup& m) { return m.text == QStringLiteral("   "); }},
        {"precision without a measurement records nothing", line, [] { return A::precision(3); }, "", nullptr},
        {"triangle side",
         [] {
             Markup m = makeMarkup(MarkupKind::triangle, {{100, 100}, {200, 100}, {200, 150}});
             m.triangle = TriangleSpec::defaultSpec();
             return m;
         },
         [] { return A::triangleValue(TriangleValue::sideC, 200); }, "Set triangle c",
         [](const Markup& m) { return std::abs(m.triangleValues().value(TriangleValue::sideC) - 200) < 1e-6; }},
        {"triangle labels flip",
         [] {
             // A triangle with no spec of its own: toggling the angle labels leaves sides shown
             // and angles hidden, and a second toggle flips them back.
             return makeMarkup(MarkupKind::triangle, {{100, 100}, {200, 100}, {200, 150}});
         },
         [] { return A::toggleTriangleLabel(A::TriangleLabel::angles); }, "Change triangle labels",
         [](const Markup& m) { return m.triangle && !m.triangle->labels.angles && m.triangle->labels.sides; }, true},
        {"bullets", textBox, [] { return A::toggleBullets(); }, "Toggle bullets",
         [](const Markup& m) { return m.text->startsWith(QStringLiteral("• ")); }, true},
        {"text colour matching ink",
         [] {
             Markup m = amendedTextBox();
             // The ink is set to red so the text colour can be checked to take the same value.
             m.style.color = {0.85, 0.1, 0.1, 1};
             return m;
         },
         [] { return A::textColourMatchingInk(); }, "Change text colour",
         [](const Markup& m) { return m.style.textColor == m.style.color; }},
    };
    return list;
}

} // namespace

class TestMarkupAmendments : public QObject
{
    Q_OBJECT

    UndoManager m_undo;
    // The pane is held by pointer so `init` can replace it for each test, while the undo manager
    // member outlives every pane.
    std::unique_ptr<CanvasPane> m_pane;

    CanvasController& canvas() { return *m_pane->canvas; }
    QUndoStack* stack() { return m_undo.stack(); }

    // Adds the markup, closes the undo group so the "Add" is its own step, selects the markup and
    // settles. It returns the markup so callers keep its id.
    Markup put(const Markup& markup)
    {
        m_pane->collection->add(markup, QStringLiteral("Add"));
        m_undo.closeGroup();
        canvas().select({markup.id});
        CanvasPane::settle();
        return markup;
    }

private slots:
    void init()
    {
        // The old pane goes before the stack is cleared, and the new one-page pane is built over
        // the emptied stack.
        m_pane.reset();
        m_undo.stack()->clear();
        m_pane = std::make_unique<CanvasPane>(CanvasPane::drawing(1, &m_undo));
    }
    void cleanup() { m_pane.reset(); }

    void eachEditIsOneNamedStep_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }
    // The step count is taken before the edit. An edit with no step name must add nothing and
    // leave the markup equal to what was stored. Any other edit adds exactly one step, under its
    // name, and is then applied again: a toggle adds a second step, while any other finds nothing
    // to change. For example, "centre alignment" applied twice stays at one step.
    void eachEditIsOneNamedStep()
    {
        QFETCH(int, index);
        const Case& c = cases().at(index);
        const Markup markup = put(c.markup());
        const int before = stack()->count();
        c.amendment().apply(canvas());
        CanvasPane::settle();
        const Markup after = *m_pane->collection->markup(markup.id);
        if (c.step.isEmpty()) {
            QCOMPARE(stack()->count(), before);
            QCOMPARE(after, markup);
            return;
        }
        QCOMPARE(stack()->count(), before + 1);
        QCOMPARE(stack()->text(stack()->count() - 1), c.step);
        QVERIFY(c.holds(after));
        c.amendment().apply(canvas());
        CanvasPane::settle();
        QCOMPARE(stack()->count(), before + (c.toggles ? 2 : 1));
    }

    // What is not a depth clears the depth.
    void thicknessClearsWhatIsNotADepth()
    {
        // A negative, NaN or infinite thickness is not a depth, so all three clear it; 12.5 sets
        // it.
        QCOMPARE(A::thickness(-1).actionName, QStringLiteral("Clear thickness"));
        QCOMPARE(A::thickness(std::nan("")).actionName, QStringLiteral("Clear thickness"));
        QCOMPARE(A::thickness(HUGE_VAL).actionName, QStringLiteral("Clear thickness"));
        QCOMPARE(A::thickness(12.5).actionName, QStringLiteral("Set thickness"));
    }

    void nothingForSeveralPinnedOrAnotherMarkup()
    {
        const Markup a = put(rectangleMarkup(0, 50, 50));
        const Markup b = put(rectangleMarkup(0, 200, 50));
        const int before = stack()->count();
        canvas().select({a.id, b.id});
        // With two markups selected, a line weight edit records nothing.
        A::lineWeight(3).apply(canvas());
        Markup pinned = rectangleMarkup(0, 300, 200);
        pinned.pinned = true;
        put(pinned);
        A::lineWeight(3).apply(canvas());
        // A pinned markup takes neither the line weight nor a label.
        canvas().setLabel(QStringLiteral("Gone"), pinned.id);
        // A field built for a and committing while b is selected writes nothing.
        canvas().select({b.id});
        A::lineWeight(3).apply(canvas(), a.id);
        CanvasPane::settle();
        // The only step added is the pinned markup's own "Add".
        QCOMPARE(stack()->count(), before + 1); // only the pinned markup's own "Add"
        QCOMPARE(m_pane->collection->markup(a.id)->style.lineWidth, 1.0);
        QCOMPARE(m_pane->collection->markup(b.id)->style.lineWidth, 1.0);
        // Given the id of the markup that is selected, the same edit goes through.
        A::lineWeight(3).apply(canvas(), b.id);
        CanvasPane::settle();
        QCOMPARE(m_pane->collection->markup(b.id)->style.lineWidth, 3.0);
    }

    void labelsAreSetOnAnyMarkupById()
    {
        const Markup a = put(rectangleMarkup(0, 50, 50));
        const Markup b = put(rectangleMarkup(0, 200, 50));
        canvas().select({b.id});
        const int before = stack()->count();
        // A label is set by id even when another markup is selected, and it is stored trimmed.
        canvas().setLabel(QStringLiteral("  SW corner "), a.id);
        CanvasPane::settle();
        QCOMPARE(m_pane->collection->markup(a.id)->label, QStringLiteral("SW corner"));
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Label markup"));
        canvas().setLabel(QStringLiteral("SW corner"), a.id);
        canvas().setLabel(QStringLiteral("x"), QUuid::createUuid());
        CanvasPane::settle();
        // The same label again and an id with no markup both add no step.
        QCOMPARE(stack()->count(), before + 1);
        canvas().setLabel(QStringLiteral("   "), a.id);
        CanvasPane::settle();
        // A label of blanks removes the label.
        QVERIFY(!m_pane->collection->markup(a.id)->label);
    }

    void textSizeRefitsTheBoxKeepingWidthAndTop_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("upright") << 0;
        QTest::newRow("turned 90") << 90;
    }
    void textSizeRefitsTheBoxKeepingWidthAndTop()
    {
        QFETCH(int, rotation);
        // The pane is rebuilt over a single 600 × 400 page turned by the row's rotation, and its
        // undo manager is attached to the collection.
        m_pane.reset();
        m_pane = std::make_unique<CanvasPane>(std::make_shared<MarkupCollection>(
            PdfDocument::openBytes(makeTestPdf({TestPage{QSizeF(600, 400), rotation}}), QStringLiteral("turned.pdf"))));
        m_pane->collection->setUndoManager(&m_undo);
        const Markup box = put(amendedTextBox());
        A::fontSize(24).apply(canvas());
        CanvasPane::settle();
        const Markup after = *m_pane->collection->markup(box.id);
        QCOMPARE(after.fontSize, 24.0);
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Change text size"));
        // As displayed: on a sheet turned 90° the box's displayed width is its page height
        // and its displayed top its page's left or right side.
        const QRectF was = box.textBox().qRectF();
        const QRectF now = after.textBox().qRectF();
        const QSizeF wasShown = MarkupRenderer::displaySize(was, rotation);
        const QSizeF nowShown = MarkupRenderer::displaySize(now, rotation);
        // The widths and top-left corners are compared as displayed, because on a page turned 90°
        // the page coordinates swap.
        QVERIFY2(std::abs(wasShown.width() - nowShown.width()) < 1e-6, "the width stays");
        QVERIFY2(nowShown.height() > wasShown.height() + 10, "the box grows with the text");
        const QPointF wasTop = MarkupRenderer::displayTopLeft(was, rotation);
        const QPointF nowTop = MarkupRenderer::displayTopLeft(now, rotation);
        QVERIFY2(std::abs(wasTop.x() - nowTop.x()) < 1e-6 && std::abs(wasTop.y() - nowTop.y()) < 1e-6,
                 "the top edge stays");
    }

    void fontMovesOnlyDefaultElbows()
    {
        Markup callout =
            textMarkup(0, PageRect{100, 100, 90, 30}, QStringLiteral("Provide new lintel over the opening as detailed"),
                       MarkupKind::callout);
        const PagePoint headA{60, 60};
        const PagePoint headB{300, 60};
        const PagePoint placed{250, 40};
        const QRectF box = callout.textBox().qRectF();
        // The elbow at index 3 is the default one for head A; the elbow at index 5, for head B,
        // was placed by hand.
        callout.points.append({headA, Markup::defaultCalloutElbow(callout.textBox(), headA, 12)});
        callout.points.append({headB, placed});
        Q_UNUSED(box);
        callout = callout.fittingBoxHeightToText(0);
        // The box is fitted to the text first, then the elbow is worked out again from the fitted
        // box, so the stored elbow is the default for the stored box.
        callout.points[3] = Markup::defaultCalloutElbow(callout.textBox(), headA, 12);
        put(callout);
        A::font(QStringLiteral("Liberation Mono")).apply(canvas());
        CanvasPane::settle();
        const Markup after = *m_pane->collection->markup(callout.id);
        QCOMPARE(stack()->text(stack()->count() - 1), QStringLiteral("Change font"));
        QVERIFY2(after.textBox() != callout.textBox(), "the box follows the wider font");
        // After the font change the box is different, and the default elbow is worked out again
        // for the new box, while the placed elbow stays where it was.
        QCOMPARE(after.points.at(3), Markup::defaultCalloutElbow(after.textBox(), headA, 12));
        QVERIFY(after.points.at(3) != callout.points.at(3));
        QCOMPARE(after.points.at(5), placed);
    }

    void colourKeepsACalloutsTextInkAndUndoRestoresBoth()
    {
        Markup callout = textMarkup(0, PageRect{100, 100, 90, 30}, QStringLiteral("Note"), MarkupKind::callout);
        callout.points.append({{60, 60}, {80, 90}});
        callout.style.color = {0.2, 0.2, 0.2, 1};
        callout = put(callout);
        const Markup stored = *m_pane->collection->markup(callout.id);
        // Changing a callout's colour keeps its text in the old grey, 0.2, as an explicit text
        // colour.
        A::colour({0.85, 0.1, 0.1, 1}).apply(canvas());
        CanvasPane::settle();
        const Markup after = *m_pane->collection->markup(callout.id);
        QCOMPARE(after.style.textColor, std::optional<MarkupColor>(MarkupColor{0.2, 0.2, 0.2, 1}));
        QCOMPARE(after.style.color, (MarkupColor{0.85, 0.1, 0.1, 1}));
        // One undo brings back the whole stored markup: the ink, and the text colour, which was
        // absent.
        QVERIFY(m_undo.undo());
        CanvasPane::settle();
        QCOMPARE(*m_pane->collection->markup(callout.id), stored);
    }
};

QTEST_MAIN(TestMarkupAmendments)
#include "TestMarkupAmendments.moc"

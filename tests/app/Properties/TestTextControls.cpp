// The text row of the properties bar over a real pane: each control clicked or chosen,
// one named undo step per change, none for the value already set, and the refits that
// follow a change of text size or font.
#include "PropertiesRowPane.h"

#include "Properties/TextControls.h"

#include "MarkupModel/MarkupTextAlignment.h"

#include <QLabel>
#include <QToolButton>

#include <functional>

namespace {

// One shared rectangle for every text-box case, so the refit test can compare the stored box
// before and after against fixed values.
const PageRect box{100, 300, 160, 40};

// Builds a two-line text box. A callout also gets two points appended; the text-colour cases use
// callouts because plain text shows no colour menu.
Markup styledTextBox(MarkupKind kind = MarkupKind::text)
{
    Markup markup = textMarkup(0, box, QStringLiteral("First line\nSecond"), kind);
    if (kind == MarkupKind::callout)
        markup.points += QList<PagePoint>{{60, 200}, {80, 240}};
    return markup;
}

Markup table()
{
    Markup markup = makeMarkup(MarkupKind::table, {{100, 100}, {300, 200}});
    return markup;
}

// One data-driven edit. markup builds the start, choose acts on the shown row, step is the
// expected undo text, and holds checks the stored result against the markup as first added.
struct EditCase
{
    const char* name;
    std::function<Markup()> markup;
    std::function<void(TextControls*)> choose;
    QString step;
    std::function<bool(const Markup& before, const Markup& after)> holds;
};

void click(QToolButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Built once on first use and shared. The _data rows carry only an index, and the test looks the
// case up here by that index.
const QList<EditCase>& editCases()
{
    using P = PropertiesRowPane;
    static const QList<EditCase> cases = {
        {"bold on", [] { return styledTextBox(); }, [](TextControls* r) { click(r->boldButton()); },
         QStringLiteral("Toggle bold"),
         [](const Markup&, const Markup& m) { return m.style.textBold == std::optional<bool>(true); }},
        {"bold off removes the field",
         [] {
             // Bold already true, so one click must remove the field rather than store false.
             Markup m = styledTextBox();
             m.style.textBold = true;
             return m;
         },
         [](TextControls* r) { click(r->boldButton()); }, QStringLiteral("Toggle bold"),
         [](const Markup&, const Markup& m) { return !m.style.textBold.has_value(); }},
        {"bold stored false counts as off",
         [] {
             // A stored false reads as off, so the click turns bold on.
             Markup m = styledTextBox();
             m.style.textBold = false;
             return m;
         },
         [](TextControls* r) { click(r->boldButton()); }, QStringLiteral("Toggle bold"),
         [](const Markup&, const Markup& m) { return m.style.textBold == std::optional<bool>(true); }},
        {"italic", [] { return styledTextBox(); }, [](TextControls* r) { click(r->italicButton()); },
         QStringLiteral("Toggle italic"),
         [](const Markup&, const Markup& m) { return m.style.textItalic == std::optional<bool>(true); }},
        {"underline", [] { return styledTextBox(); }, [](TextControls* r) { click(r->underlineButton()); },
         QStringLiteral("Toggle underline"),
         [](const Markup&, const Markup& m) { return m.style.textUnderline == std::optional<bool>(true); }},
        {"text size", [] { return styledTextBox(); },
         [](TextControls* r) { QVERIFY(P::pick(r->fontSizeMenu(), QStringLiteral("18 pt"))); },
         QStringLiteral("Change text size"),
         [](const Markup&, const Markup& m) { return m.fontSize == std::optional<double>(18); }},
        {"font", [] { return styledTextBox(); },
         [](TextControls* r) { QVERIFY(P::pick(r->fontMenu(), QStringLiteral("Times"))); },
         QStringLiteral("Change font"),
         [](const Markup&, const Markup& m) {
             // Picking the menu's Times entry stores the longer font name.
             return m.style.fontName == std::optional<QString>(QStringLiteral("Times New Roman"));
         }},
        {"Helvetica removes the font name",
         [] {
             // Starts from a named font. Choosing Helvetica clears the name instead of storing
             // one.
             Markup m = styledTextBox();
             m.style.fontName = QStringLiteral("Arial");
             return m;
         },
         [](TextControls* r) { QVERIFY(P::pick(r->fontMenu(), QStringLiteral("Helvetica"))); },
         QStringLiteral("Change font"), [](const Markup&, const Markup& m) { return !m.style.fontName.has_value(); }},
        {"text colour", [] { return styledTextBox(MarkupKind::callout); },
         [](TextControls* r) { QVERIFY(P::pick(r->textColorMenu(), QStringLiteral("Blue"))); },
         QStringLiteral("Change text colour"),
         [](const Markup&, const Markup& m) {
             // The Blue entry must store exactly these components.
             return m.style.textColor == std::optional<MarkupColor>(MarkupColor{0.16, 0.32, 0.85, 1});
         }},
        {"Match ink stores the ink", [] { return styledTextBox(MarkupKind::callout); },
         [](TextControls* r) { QVERIFY(P::pick(r->textColorMenu(), QStringLiteral("Match ink"))); },
         QStringLiteral("Change text colour"),
         [](const Markup& before, const Markup& m) {
             // Match ink copies the markup's own colour into the text colour, instead of leaving
             // the field empty.
             return m.style.textColor == std::optional<MarkupColor>(before.style.color);
         }},
        {"centre alignment", [] { return table(); }, [](TextControls* r) { click(r->alignmentButtons().at(1)); },
         QStringLiteral("Change alignment"),
         [](const Markup&, const Markup& m) {
             // Index 1 of the alignment buttons is centre.
             return m.style.textAlignment == std::optional<MarkupTextAlignment>(MarkupTextAlignment::center);
         }},
        {"left alignment stores no value",
         [] {
             // Starts right-aligned. Left, button 0, is stored as no value at all.
             Markup m = table();
             m.style.textAlignment = MarkupTextAlignment::right;
             return m;
         },
         [](TextControls* r) { click(r->alignmentButtons().at(0)); }, QStringLiteral("Change alignment"),
         [](const Markup&, const Markup& m) { return !m.style.textAlignment.has_value(); }},
        {"bullets", [] { return styledTextBox(); }, [](TextControls* r) { click(r->bulletsButton()); },
         QStringLiteral("Toggle bullets"),
         [](const Markup&, const Markup& m) {
             // Bullets prefix every line of the text, not only the first.
             return m.text == std::optional<QString>(QStringLiteral("• First line\n• Second"));
         }},
        {"numbering", [] { return styledTextBox(); }, [](TextControls* r) { click(r->numberingButton()); },
         QStringLiteral("Toggle numbering"),
         [](const Markup&, const Markup& m) {
             // Numbering counts the lines from 1.
             return m.text == std::optional<QString>(QStringLiteral("1. First line\n2. Second"));
         }},
        {"fit to text", [] { return styledTextBox(); }, [](TextControls* r) { click(r->fitButton()); },
         QStringLiteral("Fit box to text"),
         [](const Markup& before, const Markup& m) { return m.textBox().width != before.textBox().width; }},
    };
    // Fitting passes if the text box width changed in either direction.
    return cases;
}

} // namespace

class TestTextControls : public QObject
{
    Q_OBJECT

private slots:
    // Rows are named after their cases so failures show the case name.
    void eachChoiceIsOneNamedStep_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < editCases().size(); ++i)
            QTest::newRow(editCases().at(i).name) << i;
    }

    void eachChoiceIsOneNamedStep()
    {
        QFETCH(int, index);
        const EditCase& edit = editCases().at(index);
        PropertiesRowPane p;
        const Markup before = p.add(edit.markup());
        auto* row = p.show<TextControls>();
        // The step count is taken after the row is shown, so only the choice itself is counted.
        const int steps = p.steps();
        edit.choose(row);
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), edit.step);
        QVERIFY(edit.holds(before, p.stored(before.id)));

        // One undo brings the markup back whole.
        p.undo.undo();
        // Undo must restore the whole markup exactly, not just the field the case checks.
        QCOMPARE(p.stored(before.id), before);
        p.undo.redo();
        p.after(row);
    }

    // Choosing the value already set records nothing.
    void theValueAlreadySetIsNoStep_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("text size 12") << 0;
        QTest::newRow("Helvetica") << 1;
        QTest::newRow("left on a table") << 2;
        QTest::newRow("the text colour set") << 3;
    }

    // Every case starts red at 12 pt: a callout, or a table for case 2. Choosing Red, 12 pt,
    // Helvetica (stored as no font name) or left on a table (stored as no alignment) must add no
    // step.
    void theValueAlreadySetIsNoStep()
    {
        QFETCH(int, index);
        PropertiesRowPane p;
        Markup markup = index == 2 ? table() : styledTextBox(MarkupKind::callout);
        markup.style.textColor = MarkupColor{0.85, 0.1, 0.1, 1};
        markup.fontSize = 12;
        p.add(markup);
        auto* row = p.show<TextControls>();
        const int steps = p.steps();
        switch (index) {
        case 0:
            QVERIFY(PropertiesRowPane::pick(row->fontSizeMenu(), QStringLiteral("12 pt")));
            break;
        case 1:
            QVERIFY(PropertiesRowPane::pick(row->fontMenu(), QStringLiteral("Helvetica")));
            break;
        case 2:
            click(row->alignmentButtons().at(0));
            break;
        default:
            QVERIFY(PropertiesRowPane::pick(row->textColorMenu(), QStringLiteral("Red")));
            break;
        }
        p.after(row);
        QCOMPARE(p.steps(), steps);
    }

    void theTextSizeMenuTicksTheSizeOrAddsIt_data()
    {
        QTest::addColumn<std::optional<double>>("size");
        QTest::addColumn<QStringList>("top"); // the first titles
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("absent reads 12") << std::optional<double>() << QStringList{QStringLiteral("4 pt")}
                                         << QStringList{QStringLiteral("12 pt")};
        QTest::newRow("13.5 off the list")
            << std::optional<double>(13.5)
            << QStringList{QStringLiteral("13.5 pt"), QStringLiteral("-"), QStringLiteral("4 pt")}
            << QStringList{QStringLiteral("13.5 pt")};
        QTest::newRow("12.004 is 12") << std::optional<double>(12.004) << QStringList{QStringLiteral("4 pt")}
                                      << QStringList{QStringLiteral("12 pt")};
        QTest::newRow("100 whole, off the list")
            << std::optional<double>(100) << QStringList{QStringLiteral("100 pt"), QStringLiteral("-")}
            << QStringList{QStringLiteral("100 pt")};
    }

    // A size on the list is ticked in place; 12.004 counts as 12, and an absent size reads as 12.
    // A size not on the list is added at the top with its own separator. So 13.5 and 100 give four
    // separators, and other sizes give the three that divide the bands.
    void theTextSizeMenuTicksTheSizeOrAddsIt()
    {
        QFETCH(std::optional<double>, size);
        QFETCH(QStringList, top);
        QFETCH(QStringList, ticked);
        PropertiesRowPane p;
        Markup markup = styledTextBox();
        markup.fontSize = size;
        p.add(markup);
        auto* row = p.show<TextControls>();
        const QStringList titles = PropertiesRowPane::titles(row->fontSizeMenu());
        QCOMPARE(titles.mid(0, top.size()), top);
        QCOMPARE(PropertiesRowPane::ticked(row->fontSizeMenu()), ticked);
        // 29 sizes in four bands.
        QCOMPARE(titles.count(QStringLiteral("-")), ticked.first() == top.first() && top.size() > 1 ? 4 : 3);
    }

    // Plain text, callout, table and cloud are tried in turn. For the callout and the table the
    // row is refreshed from the newly selected markup.
    void whatEachKindOffers()
    {
        PropertiesRowPane p;
        using P = PropertiesRowPane;
        Markup plain = styledTextBox();
        p.add(plain);
        auto* row = p.show<TextControls>();
        QVERIFY(!P::shows(row->textColorMenu()));
        QVERIFY(P::shows(row->bulletsButton()) && P::shows(row->fitButton()) && P::shows(row->borderSlot()));
        QVERIFY(!P::shows(row->alignmentButtons().first()));
        QVERIFY(!TextControls::showsBorderStyle(plain));
        // Setting any border colour here turns the border style on, so the check goes by the
        // field's presence.
        plain.style.borderColor = MarkupColor{};
        QVERIFY(TextControls::showsBorderStyle(plain));

        p.add(styledTextBox(MarkupKind::callout));
        row->refresh(*p.canvas().selectedMarkup());
        QVERIFY(P::shows(row->textColorMenu()));
        QCOMPARE(P::ticked(row->textColorMenu()), QStringList{QStringLiteral("Match ink")});
        // Match ink, a separator and twelve colours make 14 titles, and a callout with no text
        // colour ticks Match ink.
        QCOMPARE(P::titles(row->textColorMenu()).size(), 14); // Match ink, a separator, twelve colours
        QVERIFY(!TextControls::showsBorderStyle(*p.canvas().selectedMarkup()));

        p.add(table());
        row->refresh(*p.canvas().selectedMarkup());
        QVERIFY(P::shows(row->textColorMenu()));
        QVERIFY(!P::shows(row->bulletsButton()) && !P::shows(row->fitButton()) && !P::shows(row->borderSlot()));
        QCOMPARE(row->alignmentButtons().size(), 3);
        QCOMPARE(row->alignmentButtons().first()->toolTip(), QStringLiteral("Left — this table"));
        // The table stores no alignment, so left is highlighted.
        QVERIFY(BarPartsHighlight(row->alignmentButtons().first()));

        Markup cloud = makeMarkup(MarkupKind::cloud, {{100, 100}, {200, 100}, {200, 200}});
        QVERIFY(!TextControls::appliesTo(cloud));
        // A cloud takes the text row only once a cloud note is added to it.
        QVERIFY(TextControls::appliesTo(cloud.addingCloudNote({300, 300}, 12, QStringLiteral("Note"))));
    }

    // The box keeps its width and its top edge as the sheet shows it; only its height
    // follows the text. On a sheet turned a quarter the displayed top is a side of the
    // stored rectangle.
    void aNewTextSizeRefitsTheBoxHeight_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::newRow("upright") << 0;
        QTest::newRow("turned 90°") << 90;
    }

    void aNewTextSizeRefitsTheBoxHeight()
    {
        QFETCH(int, rotate);
        // The same page size is used for both rows, with only the rotation changing between them.
        PropertiesRowPane p(QSizeF(842, 595), rotate);
        const Markup before = p.add(styledTextBox());
        auto* row = p.show<TextControls>();
        QVERIFY(PropertiesRowPane::pick(row->fontSizeMenu(), QStringLiteral("24 pt")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change text size"));
        const PageRect was = before.textBox();
        const PageRect now = p.stored(before.id).textBox();
        // The box is expected to grow away from the edge that stays fixed on screen.
        if (rotate == 0) {
            // Page y runs up: the top edge is the larger y.
            QCOMPARE(now.width, was.width);
            QCOMPARE(now.x, was.x);
            QCOMPARE(now.y + now.height, was.y + was.height);
            QVERIFY(now.height > was.height);
        } else {
            // Turned 90° clockwise, the displayed top edge is the stored left edge (x) and
            // the displayed width runs along the stored height.
            QCOMPARE(now.height, was.height);
            QCOMPARE(now.y, was.y);
            QCOMPARE(now.x, was.x);
            QVERIFY(now.width > was.width);
        }
    }

    // Elbows still at their default place follow the refitted box; an elbow the user
    // placed stays.
    void aNewFontMovesOnlyDefaultElbows()
    {
        // The callout is fitted first, and its first elbow is computed for the fitted box at 12,
        // so it counts as a default elbow. The second leader's elbow is placed by hand. After the
        // font change, only the first elbow must be recomputed for the new box.
        PropertiesRowPane p;
        Markup callout =
            textMarkup(0, PageRect{200, 300, 90, 30},
                       QStringLiteral("A callout whose words wrap over several lines of text"), MarkupKind::callout);
        const PagePoint headA{120, 150};
        const PagePoint headB{400, 150};
        callout = callout.fittingBoxHeightToText(0);
        const PagePoint defaultElbow = Markup::defaultCalloutElbow(callout.textBox(), headA, 12);
        const PagePoint placedElbow{380, 330};
        callout.points += QList<PagePoint>{headA, defaultElbow, headB, placedElbow};
        const Markup before = p.add(callout);
        auto* row = p.show<TextControls>();
        QVERIFY(PropertiesRowPane::pick(row->fontMenu(), QStringLiteral("Courier")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change font"));
        const Markup after = p.stored(before.id);
        QVERIFY2(after.textBox() != before.textBox(), "the wider font should take more lines");
        const QList<Markup::CalloutLeaderPair> leaders = after.calloutLeaderPairs();
        // The four appended points make two head-and-elbow pairs, in the order head A, default
        // elbow, head B, placed elbow.
        QCOMPARE(leaders.size(), 2);
        QCOMPARE(leaders.at(0).elbow, Markup::defaultCalloutElbow(after.textBox(), headA, 12));
        QVERIFY(leaders.at(0).elbow != defaultElbow);
        QCOMPARE(leaders.at(1).elbow, placedElbow);
    }

private:
    // Reads the button's barHighlighted property directly, the flag that this file's table test
    // checks as the highlight.
    static bool BarPartsHighlight(QToolButton* button) { return button->property("barHighlighted").toBool(); }
};

// QTEST_MAIN supplies main(). The moc include serves the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestTextControls)
#include "TestTextControls.moc"

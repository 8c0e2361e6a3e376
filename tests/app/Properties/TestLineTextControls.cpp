// The line text row of the properties bar over a real pane: words typed into its field,
// their size and spacing chosen, and the undo steps they leave.
#include "PropertiesRowPane.h"

#include "Properties/LineTextControls.h"
#include "Properties/MeasurementLabelField.h"

namespace {

// A two-point line from (100, 100) to (400, 150), with no line text.
Markup labelledLine()
{
    return makeMarkup(MarkupKind::line, {{100, 100}, {400, 150}});
}

// Copies a line and gives it the line text passed in.
Markup lineWith(const LineText& lineText)
{
    Markup markup = labelledLine();
    markup.style.lineText = lineText;
    return markup;
}

} // namespace

class TestLineTextControls : public QObject
{
    Q_OBJECT

private slots:
    void typedWordsStartALineTextWrittenOnceByReturn()
    {
        PropertiesRowPane p;
        const Markup markup = p.add(labelledLine());
        auto* row = p.show<LineTextControls>();
        // With no line text the size and spacing menus are hidden.
        QVERIFY(!PropertiesRowPane::shows(row->sizeMenu()));
        QVERIFY(!PropertiesRowPane::shows(row->spacingMenu()));
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->field(), QStringLiteral("  SW "));
        p.after(row);
        // Return moved the focus to the sheet; the focus loss that followed wrote nothing.
        QVERIFY(p.pane.view->hasFocus());
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Change line text"));
        // The padded words are stored trimmed, as "SW", with spacing 80 and size 9 as the
        // defaults.
        QCOMPARE(p.stored(markup.id).style.lineText, std::optional<LineText>(LineText{QStringLiteral("SW"), 80, 9}));
        QVERIFY(PropertiesRowPane::shows(row->sizeMenu()));
        QCOMPARE(PropertiesRowPane::ticked(row->sizeMenu()), QStringList{QStringLiteral("9 pt")});
        QCOMPARE(PropertiesRowPane::ticked(row->spacingMenu()), QStringList{QStringLiteral("Every 80 pt")});
        // The size menu has 17 entries.
        QCOMPARE(PropertiesRowPane::titles(row->sizeMenu()).size(), 17);

        // The same words again change nothing.
        PropertiesRowPane::typeAndReturn(row->field(), QStringLiteral("SW"));
        p.after(row);
        // Committing the same words again adds no step.
        QCOMPARE(p.steps(), steps + 1);

        // Size and spacing, each one step.
        QVERIFY(PropertiesRowPane::pick(row->sizeMenu(), QStringLiteral("12 pt")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change line text size"));
        QVERIFY(PropertiesRowPane::pick(row->spacingMenu(), QStringLiteral("Every 180 pt")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change line text spacing"));
        QVERIFY(PropertiesRowPane::pick(row->spacingMenu(), QStringLiteral("Every 180 pt")));
        p.after(row);
        // Choosing the spacing that is already set adds nothing, so there are three steps so far:
        // the text, the size and the spacing.
        QCOMPARE(p.steps(), steps + 3);
        QCOMPARE(p.stored(markup.id).style.lineText, std::optional<LineText>(LineText{QStringLiteral("SW"), 180, 12}));

        // Clearing removes the record; new words start from 80 and 9 again.
        PropertiesRowPane::typeAndReturn(row->field(), QString());
        p.after(row);
        QCOMPARE(p.stored(markup.id).style.lineText, std::nullopt);
        QVERIFY(!PropertiesRowPane::shows(row->sizeMenu()));
        PropertiesRowPane::typeAndReturn(row->field(), QStringLiteral("GAS"));
        p.after(row);
        QCOMPARE(p.stored(markup.id).style.lineText, std::optional<LineText>(LineText{QStringLiteral("GAS"), 80, 9}));
        // Five steps in all: text, size, spacing, the clearing, and "GAS".
        QCOMPARE(p.steps(), steps + 5);
    }

    // The bar is rebuilt on every change of the canvas; a field keeps what is being typed
    // while it shows the same markup.
    void typingSurvivesARebuild()
    {
        PropertiesRowPane p;
        const Markup markup = p.add(lineWith(LineText{QStringLiteral("SW"), 80, 9}));
        auto* row = p.show<LineTextControls>();
        MeasurementLabelField* field = row->field();
        field->setFocus();
        // The typed characters follow "SW" in the field.
        QTest::keyClicks(field, QStringLiteral("-2"));
        p.canvas().refreshChrome();
        // The canvas is refreshed and the row is refreshed with the stored markup, as a rebuild
        // does; the field widget, its text and its focus all stay.
        row->refresh(p.stored(markup.id));
        QCOMPARE(row->field(), field);
        QCOMPARE(field->text(), QStringLiteral("SW-2"));
        QVERIFY(field->hasFocus());
        // The field's identity is "linetext-" followed by the markup's id, upper case and without
        // braces.
        QCOMPARE(field->identity(), QStringLiteral("linetext-") + markup.id.toString(QUuid::WithoutBraces).toUpper());
    }

    void leavingTheFieldCommitsIt()
    {
        PropertiesRowPane p;
        const Markup markup = p.add(labelledLine());
        auto* row = p.show<LineTextControls>();
        row->field()->setFocus();
        QTest::keyClicks(row->field(), QStringLiteral("FW"));
        // Moving the focus to the view commits the typed words without Return.
        p.pane.view->setFocus();
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change line text"));
        QCOMPARE(p.stored(markup.id).style.lineText->text, QStringLiteral("FW"));
    }

    void valuesOffTheListGetATickedItemAtTheTop_data()
    {
        QTest::addColumn<LineText>("lineText");
        QTest::addColumn<QString>("topSize");
        QTest::addColumn<QString>("topSpacing");
        // A size of 8.999 counts as 9 pt, so both lists start at their first regular entries: "4
        // pt" and "Every 40 pt". 100 and 11 are on neither list, so each gets an extra entry at
        // the top.
        QTest::newRow("on the lists") << LineText{QStringLiteral("SW"), 80, 8.999} << QStringLiteral("4 pt")
                                      << QStringLiteral("Every 40 pt");
        QTest::newRow("off the lists") << LineText{QStringLiteral("SW"), 100, 11} << QStringLiteral("11 pt")
                                       << QStringLiteral("Every 100 pt");
    }

    void valuesOffTheListGetATickedItemAtTheTop()
    {
        QFETCH(LineText, lineText);
        QFETCH(QString, topSize);
        QFETCH(QString, topSpacing);
        PropertiesRowPane p;
        p.add(lineWith(lineText));
        auto* row = p.show<LineTextControls>();
        QCOMPARE(PropertiesRowPane::titles(row->sizeMenu()).first(), topSize);
        QCOMPARE(PropertiesRowPane::titles(row->spacingMenu()).first(), topSpacing);
        QCOMPARE(PropertiesRowPane::ticked(row->sizeMenu()).size(), 1);
        QCOMPARE(PropertiesRowPane::ticked(row->spacingMenu()).size(), 1);
        if (topSize == QStringLiteral("11 pt")) {
            // The extra entry comes before the regular list, which still starts at "4 pt".
            QCOMPARE(PropertiesRowPane::titles(row->sizeMenu()).at(1), QStringLiteral("4 pt"));
            QCOMPARE(PropertiesRowPane::ticked(row->sizeMenu()).first(), QStringLiteral("11 pt"));
            // The extra item does nothing.
            const int steps = p.steps();
            // Choosing the extra entry leaves the value as it was, so no step is recorded.
            QVERIFY(PropertiesRowPane::pick(row->sizeMenu(), QStringLiteral("11 pt")));
            p.after(row);
            QCOMPARE(p.steps(), steps);
        } else {
            QCOMPARE(PropertiesRowPane::ticked(row->sizeMenu()).first(), QStringLiteral("9 pt"));
        }
    }

    // Words of blanks only are no line text: no size or spacing, and the first commit,
    // unedited, removes the record.
    void blankWordsAreRemovedByTheFirstCommit()
    {
        PropertiesRowPane p;
        const Markup markup = p.add(lineWith(LineText{QStringLiteral("   "), 80, 9}));
        auto* row = p.show<LineTextControls>();
        // Words of blanks count as no line text, so the size menu is hidden.
        QVERIFY(!PropertiesRowPane::shows(row->sizeMenu()));
        const int steps = p.steps();
        row->field()->setFocus();
        // Return with the field unchanged still commits and removes the record in one step.
        QTest::keyClick(row->field(), Qt::Key_Return);
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.stored(markup.id).style.lineText, std::nullopt);
    }

    // Another line shows its own words; a field committed after the selection moved
    // writes to no other line.
    void eachLineShowsAndTakesItsOwnWords()
    {
        PropertiesRowPane p;
        const Markup first = p.add(lineWith(LineText{QStringLiteral("SW"), 80, 9}));
        auto* row = p.show<LineTextControls>();
        QCOMPARE(row->field()->text(), QStringLiteral("SW"));
        // A polyline with no line text is added after the row was built for the first line.
        Markup second = makeMarkup(MarkupKind::polyline, {{100, 300}, {200, 320}, {300, 300}});
        second = p.add(second);
        const int steps = p.steps();
        row->field()->setFocus();
        row->field()->selectAll();
        QTest::keyClicks(row->field(), QStringLiteral("GAS"));
        p.pane.view->setFocus(); // the field still belongs to the first line
        p.after(row);
        // The commit after the selection moved writes to neither line: no step, and the second
        // markup is as it was stored.
        QCOMPARE(p.steps(), steps);
        QCOMPARE(p.stored(second.id), second);
        // The field now shows the polyline's empty words.
        QCOMPARE(row->field()->text(), QString());
        // Line text applies to polylines but not to polygons or rectangles.
        QVERIFY(LineTextControls::appliesTo(second));
        QVERIFY(!LineTextControls::appliesTo(makeMarkup(MarkupKind::polygon, {{0, 0}, {10, 0}, {10, 10}})));
        QVERIFY(!LineTextControls::appliesTo(rectangleMarkup(0, 0, 0)));
        p.canvas().select({first.id});
        p.after(row);
        // Selecting the first line again brings its words back into the field.
        QCOMPARE(row->field()->text(), QStringLiteral("SW"));
    }
};

QTEST_MAIN(TestLineTextControls)
#include "TestLineTextControls.moc"

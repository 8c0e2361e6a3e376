/*
 * Exercises two helpers with data-driven Qt tests. TextHighlightGeometry merges character boxes
 * into runs and turns runs into a text highlight markup, which Markup reads back as rectangles.
 * TextList finds, toggles and continues bullet and number prefixes line by line. Each *_data slot
 * builds named rows, and its partner slot fetches one row and compares the helper's result with
 * the expected column, so each row's name states the rule it pins down.
 */
#include "MarkupModel/Markup.h"
#include "MarkupModel/TextHighlightGeometry.h"
#include "TextLayout/TextList.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <limits>

class TestTextHighlightAndLists : public QObject
{
    Q_OBJECT

private slots:
    // --- Character boxes to runs ---

    void runRects_data()
    {
        // Each row gives character boxes as x, y, width and height, the page rotation in degrees,
        // and the merged runs expected back.
        QTest::addColumn<QList<PageRect>>("boxes");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QList<PageRect>>("runs");

        // NaN and infinity build boxes that must be discarded rather than merged.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // The boxes are 10 tall. The 1-point gap from 5 to 6 merges them into one run of width 11,
        // while the gap from 11 to 30 is 19, more than that height, so a second run starts.
        QTest::newRow("gap 1 joins, gap 19 splits") << QList<PageRect>{{0, 0, 5, 10}, {6, 0, 5, 10}, {30, 0, 5, 10}}
                                                    << 0 << QList<PageRect>{{0, 0, 11, 10}, {30, 0, 5, 10}};
        // Here the gap from 11 to 21 equals the box height of 10 and still joins, giving one run
        // from 0 to 26.
        QTest::newRow("a gap of exactly the thickness joins")
            << QList<PageRect>{{0, 0, 5, 10}, {6, 0, 5, 10}, {21, 0, 5, 10}} << 0 << QList<PageRect>{{0, 0, 26, 10}};
        // Input order does not matter: the same boxes reversed give the same two runs as the first
        // row.
        QTest::newRow("reverse order is sorted first") << QList<PageRect>{{30, 0, 5, 10}, {6, 0, 5, 10}, {0, 0, 5, 10}}
                                                       << 0 << QList<PageRect>{{0, 0, 11, 10}, {30, 0, 5, 10}};
        QTest::newRow("side by side") << QList<PageRect>{{0, 0, 10, 10}, {11, 0, 10, 10}} << 90
                                      << QList<PageRect>{{0, 0, 21, 10}};
        // Boxes 10 wide stacked along y merge along y instead: a gap of 1 joins them into height
        // 11, and the gap from 11 to 40 splits.
        QTest::newRow("stacked upwards: vertical") << QList<PageRect>{{0, 0, 10, 5}, {0, 6, 10, 5}, {0, 40, 10, 5}} << 0
                                                   << QList<PageRect>{{0, 0, 10, 11}, {0, 40, 10, 5}};
        // With only a 0.5 gap between the boxes, the rotation decides the direction: at 90 they
        // merge along y to height 10.5, and at −180 in the next row they merge along x.
        QTest::newRow("nearly square: rotation 90 reads upwards")
            << QList<PageRect>{{0, 5.5, 10, 5}, {0, 0, 10, 5}} << 90 << QList<PageRect>{{0, 0, 10, 10.5}};
        QTest::newRow("nearly square: rotation −180 reads across")
            << QList<PageRect>{{5.5, 0, 5, 10}, {0, 0, 5, 10}} << -180 << QList<PageRect>{{0, 0, 10.5, 10}};
        // A box with zero width, infinite height, NaN width or NaN x is removed; only the last box
        // survives unchanged.
        QTest::newRow("unusable boxes are dropped")
            << QList<PageRect>{{0, 0, 0, 10}, {1, 0, 5, inf}, {2, 0, nan, 10}, {nan, 0, 5, 10}, {40, 0, 5, 10}} << 0
            << QList<PageRect>{{40, 0, 5, 10}};
        // The box with negative width and height is flipped to {0, 0, 5, 10} before merging, so it
        // joins the next box across a gap of 1.
        QTest::newRow("negative sides are normalised")
            << QList<PageRect>{{5, 10, -5, -10}, {6, 0, 5, 10}} << 0 << QList<PageRect>{{0, 0, 11, 10}};
        QTest::newRow("nothing usable") << QList<PageRect>{{0, 0, 0, 0}} << 0 << QList<PageRect>{};
        // Overlap joins like a gap: boxes spanning 0 to 8 and 5 to 13 become one run 13 wide.
        QTest::newRow("overlapping boxes join")
            << QList<PageRect>{{0, 0, 8, 10}, {5, 0, 8, 10}} << 0 << QList<PageRect>{{0, 0, 13, 10}};
    }

    void runRects()
    {
        QFETCH(QList<PageRect>, boxes);
        QFETCH(int, rotation);
        QFETCH(QList<PageRect>, runs);
        QCOMPARE(TextHighlightGeometry::runRects(boxes, rotation), runs);
    }

    // Covers building a highlight markup from runs: rejection cases first, then the fields of a
    // valid result.
    void markupFromRuns()
    {
        MarkupStyle style;
        style.opacity = 0.4;
        // No runs means no markup, even when text is supplied.
        QVERIFY(!TextHighlightGeometry::markup({}, 0, style, QStringLiteral("x")));
        // Runs of zero or negative width are skipped, so a list holding only those also yields no
        // markup.
        QVERIFY(!TextHighlightGeometry::markup({{0, 0, 0, 5}, {0, 0, -3, 5}}, 0, style, std::nullopt));

        // The zero-width second run is dropped, and the text loses its surrounding spaces and line
        // break.
        const auto m =
            TextHighlightGeometry::markup({{1, 2, 3, 4}, {0, 0, 0, 9}}, 5, style, QStringLiteral("  Grid line C \n"));
        QVERIFY(m);
        QCOMPARE(m->kind, MarkupKind::textHighlight);
        QCOMPARE(m->pageIndex, qint64(5));
        // Each kept run is stored as its two opposite corners: {1, 2, 3, 4} becomes (1, 2) and (1
        // + 3, 2 + 4) = (4, 6).
        QCOMPARE(m->points, (QList<PagePoint>{{1, 2}, {4, 6}}));
        QCOMPARE(m->style, style);
        QCOMPARE(m->text, std::optional<QString>(QStringLiteral("Grid line C")));
        // Group, rotation and label stay unset on a new highlight.
        QVERIFY(!m->groupID && !m->rotation && !m->label);

        // Whitespace-only text leaves no text at all, though the markup is still made.
        const auto blank = TextHighlightGeometry::markup({{1, 2, 3, 4}}, 0, style, QStringLiteral(" \n\t"));
        QVERIFY(blank && !blank->text);
    }

    void highlightRectsReadBack()
    {
        Markup m;
        m.kind = MarkupKind::textHighlight;
        // Points are read in pairs and normalised. (4, 6) with (1, 2) gives {1, 2, 3, 4}, (10, 0)
        // with (20, 5) gives {10, 0, 10, 5}, and the unpaired (99, 99) is ignored.
        m.points = {{4, 6}, {1, 2}, {10, 0}, {20, 5}, {99, 99}};
        QCOMPARE(m.textHighlightRects(), (QList<PageRect>{{1, 2, 3, 4}, {10, 0, 10, 5}}));
        // A single point forms no pair, so there is no rectangle.
        m.points = {{1, 1}};
        QVERIFY(m.textHighlightRects().isEmpty());
        // Only text highlights yield rectangles; other kinds give none even with a valid pair.
        m.kind = MarkupKind::rectangle;
        m.points = {{0, 0}, {1, 1}};
        QVERIFY(m.textHighlightRects().isEmpty());
        // A rectangle may be rotated freely; a text highlight may not.
        QVERIFY(m.supportsFreeRotation());
        m.kind = MarkupKind::textHighlight;
        QVERIFY(!m.supportsFreeRotation());
    }

    // --- Text lists ---

    void prefix_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<QString>>("prefix");
        // A prefix is a bullet or a run of digits followed by ". ", and it is recognised only at
        // the very start of the line.
        QTest::newRow("bullet") << QStringLiteral("\u2022 item") << std::optional<QString>(QStringLiteral("\u2022 "));
        QTest::newRow("number") << QStringLiteral("12. item") << std::optional<QString>(QStringLiteral("12. "));
        // Without the space after the dot there is no prefix.
        QTest::newRow("number without a space") << QStringLiteral("12.item") << std::optional<QString>();
        // Leading whitespace before the bullet also rules out a prefix.
        QTest::newRow("indented bullet") << QStringLiteral(" \u2022 item") << std::optional<QString>();
        // Digits of other scripts count, and so do the surrogate-pair digits in the next row, so
        // the digit check works on whole code points.
        QTest::newRow("arabic-indic digits")
            << QStringLiteral("\u0663. item") << std::optional<QString>(QStringLiteral("\u0663. "));
        QTest::newRow("digits outside the basic plane")
            << QStringLiteral("\U0001D7D0\U0001D7D1. x")
            << std::optional<QString>(QStringLiteral("\U0001D7D0\U0001D7D1. "));
        QTest::newRow("plain") << QStringLiteral("item") << std::optional<QString>();
        // A null string has no prefix.
        QTest::newRow("empty") << QString() << std::optional<QString>();
    }

    void prefix()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<QString>, prefix);
        QCOMPARE(TextList::prefix(line), prefix);
    }

    void toggledBullets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toggled");
        // Blank lines neither receive a bullet nor stop the other lines from being treated as one
        // list.
        QTest::newRow("on, blank line kept") << QStringLiteral("a\n\nb") << QStringLiteral("\u2022 a\n\n\u2022 b");
        QTest::newRow("off") << QStringLiteral("\u2022 a\n\n\u2022 b") << QStringLiteral("a\n\nb");
        // When not every line is bulleted, bullets are added, and existing number prefixes are
        // replaced rather than stacked.
        QTest::newRow("numbers become bullets") << QStringLiteral("1. a\n2. b") << QStringLiteral("\u2022 a\n\u2022 b");
        // One bulleted line and one plain line count as not all bulleted, so bullets are added,
        // not removed.
        QTest::newRow("mixed: on") << QStringLiteral("\u2022 a\nb") << QStringLiteral("\u2022 a\n\u2022 b");
        QTest::newRow("one line") << QStringLiteral("a") << QStringLiteral("\u2022 a");
        // The trailing line break survives, and the empty line after it gets no bullet.
        QTest::newRow("ending in a line break") << QStringLiteral("a\n") << QStringLiteral("\u2022 a\n");
        // Text made only of whitespace lines comes back unchanged.
        QTest::newRow("blank lines only") << QStringLiteral(" \n\t") << QStringLiteral(" \n\t");
    }

    void toggledBullets()
    {
        QFETCH(QString, text);
        QFETCH(QString, toggled);
        QCOMPARE(TextList::toggledBullets(text), toggled);
    }

    void toggledNumbering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toggled");
        // Numbering counts only non-blank lines, so the line after the blank one is 2.
        QTest::newRow("on, blank line not counted") << QStringLiteral("a\n\nb") << QStringLiteral("1. a\n\n2. b");
        // Because the bulleted line is not numbered, numbering is switched on and the bullet
        // becomes the next number, 2.
        QTest::newRow("bullet replaced") << QStringLiteral("1. a\n\u2022 b") << QStringLiteral("1. a\n2. b");
        // When every line is numbered, the prefixes are removed as they stand, even though 3 and 7
        // are not a sequence.
        QTest::newRow("off, not renumbered first") << QStringLiteral("3. a\n7. b") << QStringLiteral("a\nb");
        QTest::newRow("ending in a line break") << QStringLiteral("a\n") << QStringLiteral("1. a\n");
    }

    void toggledNumbering()
    {
        QFETCH(QString, text);
        QFETCH(QString, toggled);
        QCOMPARE(TextList::toggledNumbering(text), toggled);
    }

    void continuationPrefix_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<QString>>("prefix");
        // The result is the prefix for the line started after this one: a number goes up by one
        // and a bullet repeats.
        QTest::newRow("numbered item") << QStringLiteral("3. Fix beam")
                                       << std::optional<QString>(QStringLiteral("4. "));
        QTest::newRow("bulleted item") << QStringLiteral("\u2022 Fix beam")
                                       << std::optional<QString>(QStringLiteral("\u2022 "));
        // An item holding only its prefix gives nothing, so the list ends there.
        QTest::newRow("empty bullet item") << QStringLiteral("\u2022 ") << std::optional<QString>();
        QTest::newRow("empty numbered item") << QStringLiteral("3. ") << std::optional<QString>();
        QTest::newRow("no prefix") << QStringLiteral("Fix beam") << std::optional<QString>();
        // Leading zeros are read as the value 7 and not kept, so the next prefix is "8. ".
        QTest::newRow("leading zeros") << QStringLiteral("007. x") << std::optional<QString>(QStringLiteral("8. "));
        // Digits outside ASCII restart the count at "1. ".
        QTest::newRow("non-ASCII digits")
            << QStringLiteral("\u0663. x") << std::optional<QString>(QStringLiteral("1. "));
        // The successor must fit a signed 64-bit integer. 9223372036854775806 still has one, while
        // 9223372036854775807 has none and falls back to "1. ", as does a 20-digit number that
        // does not fit.
        QTest::newRow("one below the 64-bit limit") << QStringLiteral("9223372036854775806. x")
                                                    << std::optional<QString>(QStringLiteral("9223372036854775807. "));
        QTest::newRow("the 64-bit limit has no successor")
            << QStringLiteral("9223372036854775807. x") << std::optional<QString>(QStringLiteral("1. "));
        QTest::newRow("too many digits") << QStringLiteral("99999999999999999999. x")
                                         << std::optional<QString>(QStringLiteral("1. "));
    }

    void continuationPrefix()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<QString>, prefix);
        QCOMPARE(TextList::continuationPrefix(line), prefix);
    }
};

// Runs the tests without creating a GUI application; the included moc file supplies the Q_OBJECT
// code for the class above.
QTEST_GUILESS_MAIN(TestTextHighlightAndLists)
#include "TestTextHighlightAndLists.moc"

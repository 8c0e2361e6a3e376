/*
 * Tests how MarkupText picks fonts, measures and lays out text, and how a markup's text box is
 * fitted to its text. MarkupText::attributedText builds a text from a string, a point size and a
 * style or TextFace. suggestedSize, unwrappedSize and layout then measure or set its lines, with
 * an optional wrap width and visible height. Most checks compare one path against another rather
 * than against fixed numbers: doubled sizes, a fresh layout against remembered sizes, a bounded
 * layout against the whole one, and MarkupTextBlock bands against a full layout.
 * Markup::fittingBoxHeightToText is checked against the same arithmetic, with 6 points of padding
 * and the 2-point rounding margin used by textHeight.
 */
#include "MarkupModel/Markup.h"
#include "TestMarkups.h"
#include "TextLayout/MarkupText.h"
#include "TextLayout/MarkupTextBlock.h"

#include <QFontInfo>
#include <QTest>

#include <cmath>
#include <thread>

namespace {

// Long enough to wrap into several lines at the 100 to 150 point widths used below, yet a single
// line when no width is given.
const QString longText = QStringLiteral("Provide 2 No. N16 trimmer bars each side of the new opening in the slab");

} // namespace

class TestMarkupText : public QObject
{
    Q_OBJECT

private slots:
    // --- Fonts ---

    void helveticaIsSetInLiberationSans()
    {
        // QFontInfo reports the face that was actually resolved, so this passes only where
        // Liberation Sans is installed; with no style the default is plain.
        const QFont font = MarkupText::fontFor(std::nullopt);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
        QVERIFY(!font.bold() && !font.italic() && !font.underline());

        MarkupStyle style;
        // A "-Bold" suffix in the name alone turns bold on, while the family still maps to
        // Liberation Sans.
        style.fontName = QStringLiteral("Helvetica-Bold");
        QVERIFY(MarkupText::fontFor(style).bold());
        QCOMPARE(QFontInfo(MarkupText::fontFor(style)).family(), QStringLiteral("Liberation Sans"));
        style.fontName.reset();
        style.textItalic = true;
        style.textUnderline = true;
        QVERIFY(MarkupText::fontFor(style).italic());
        QVERIFY(MarkupText::fontFor(style).underline());
        // A family with no mapping passes through familyFor unchanged.
        QCOMPARE(MarkupText::familyFor(QStringLiteral("Liberation Serif")), QStringLiteral("Liberation Serif"));
    }

    // Fonts are kept per thread once made: each face asked for again, in another order or
    // on another thread, still gets its own font, and a caller changing its copy changes
    // no later one.
    void keptFontsKeepTheirFaces()
    {
        // A null name stands for the default Helvetica (see the name chosen in check).
        struct Face
        {
            const char* name;
            bool bold, italic, underline;
        };
        const QList<Face> faces{{nullptr, false, false, false},          {nullptr, true, false, false},
                                {nullptr, false, true, false},           {nullptr, false, false, true},
                                {"Helvetica-Bold", false, false, false}, {"Helvetica-Oblique", false, false, true},
                                {"Liberation Serif", true, true, false}};
        // Returns a bool instead of using QVERIFY so it can also run on the std::thread below and
        // report through onWorker.
        const auto check = [&](const QList<int>& order) {
            for (int i : order) {
                const Face& face = faces[i];
                MarkupStyle style;
                if (face.name)
                    style.fontName = QString::fromLatin1(face.name);
                style.textBold = face.bold;
                style.textItalic = face.italic;
                style.textUnderline = face.underline;
                QFont font = MarkupText::fontFor(style);
                const QString name = face.name ? QString::fromLatin1(face.name) : QStringLiteral("Helvetica");
                // Expected face: bold from the flag or a "-Bold" name, italic from the flag or an
                // "Oblique" name, underline from the flag only; e.g. face 5, "Helvetica-Oblique"
                // with underline, must be italic and underlined but not bold.
                if (font.families() != QStringList{MarkupText::familyFor(name)} ||
                    font.bold() != (face.bold || name.contains(QLatin1String("-Bold"))) ||
                    font.italic() != (face.italic || name.contains(QLatin1String("Oblique"))) ||
                    font.underline() != face.underline)
                    return false;
                // If the kept font were handed out shared, these flips would show in later
                // requests for the same face, such as the repeated 0, 3, 3 in the second order.
                font.setUnderline(!font.underline()); // the caller's copy only
                font.setBold(!font.bold());
            }
            return true;
        };
        QVERIFY(check({0, 1, 2, 3, 4, 5, 6}));
        // Reverse order with repeats, so each face is requested after it has already been kept.
        QVERIFY(check({6, 5, 4, 3, 2, 1, 0, 0, 3, 3}));
        bool onWorker = false;
        // A fresh thread starts with nothing kept, so both orders there build their fonts anew.
        std::thread worker([&] { onWorker = check({3, 0, 6, 1, 5, 2, 4}) && check({0, 1, 2, 3, 4, 5, 6}); });
        worker.join();
        QVERIFY(onWorker);
    }

    // Liberation Sans has Helvetica's advance widths: "M" 0.833 em, digits 0.556 em.
    void widthsAreHelveticas()
    {
        // 0.833 em at 10 pt gives 8.33 points.
        QVERIFY(std::abs(MarkupText::attributedText(QStringLiteral("M"), 10).suggestedSize().width() - 8.33) < 0.01);
        // Ten digits at 0.556 em and 10 pt give 55.6 points.
        QVERIFY(std::abs(MarkupText::attributedText(QStringLiteral("0123456789"), 10).suggestedSize().width() - 55.6) <
                0.02);
    }

    // A tolerance of 1e-9 holds only if measures scale linearly with the point size, with no
    // hinting per size.
    void measuresScaleExactlyWithTheSize()
    {
        const QSizeF small = MarkupText::attributedText(longText, 10.5).suggestedSize();
        const QSizeF large = MarkupText::attributedText(longText, 21).suggestedSize();
        QVERIFY(std::abs(large.width() - 2 * small.width()) < 1e-9);
        QVERIFY(std::abs(large.height() - 2 * small.height()) < 1e-9);
        // The wrap width is doubled along with the size, so the same words break and the height
        // doubles exactly.
        const QSizeF wrapped = MarkupText::attributedText(longText, 10.5).suggestedSize(100);
        const QSizeF wrappedLarge = MarkupText::attributedText(longText, 21).suggestedSize(200);
        QVERIFY(std::abs(wrappedLarge.height() - 2 * wrapped.height()) < 1e-9);
    }

    // Empty text is measured as one space, so it still has a line height; 12 pt text needs a line
    // taller than 12.
    void emptyTextIsOneSpace()
    {
        const QSizeF empty = MarkupText::attributedText(QString(), 12).suggestedSize();
        const QSizeF space = MarkupText::attributedText(QStringLiteral(" "), 12).suggestedSize();
        QCOMPARE(empty, space);
        QVERIFY(empty.height() > 12);
        // textNaturalWidth has a floor of 20: a space at 12 pt would give only a few points after
        // the 2-point margin and rounding.
        QCOMPARE(MarkupText::textNaturalWidth(QString(), 12), 20.0);
    }

    void linesAndWrapping()
    {
        const MarkupText one = MarkupText::attributedText(QStringLiteral("Beam"), 12);
        // The height of one line, used as the unit for the heights below.
        const double lineHeight = one.suggestedSize().height();
        // Empty lines count; a trailing line break gives an empty last line.
        QCOMPARE(MarkupText::attributedText(QStringLiteral("a\n\nb\n"), 12).layout().lineCount(), 4);
        QVERIFY(std::abs(MarkupText::attributedText(QStringLiteral("a\n\nb\n"), 12).suggestedSize().height() -
                         4 * lineHeight) < 1e-9);

        const MarkupText text = MarkupText::attributedText(longText, 12);
        const MarkupTextLayout unbounded = text.layout();
        QCOMPARE(unbounded.lineCount(), 1);
        const MarkupTextLayout wrapped = text.layout(120);
        QVERIFY(wrapped.lineCount() > 2);
        QVERIFY(wrapped.size().width() <= 120);
        QVERIFY(std::abs(wrapped.size().height() - wrapped.lineCount() * lineHeight) < 1e-9);
        // textHeight is the wrapped height plus a 2-point margin, rounded up.
        QCOMPARE(MarkupText::textHeight(longText, 12, 120), std::ceil(wrapped.size().height() + 2));

        // A word longer than the line is broken inside.
        QVERIFY(MarkupText::attributedText(QStringLiteral("Reinforcement"), 12).layout(30).lineCount() > 1);
        // For non-empty text the natural width is the unbounded width plus 2, rounded up.
        QCOMPARE(MarkupText::textNaturalWidth(longText, 12), std::ceil(unbounded.size().width() + 2));
    }

    // Only what can show in the box is laid out: a two-million-character word at 144 pt in
    // a box a few points high sets one line of a few characters, and an ordinary text sets
    // the same first lines as without the bound.
    void layoutStopsBelowTheVisibleHeight()
    {
        // At 144 pt a W is wider than the 34-point width, so each line holds almost nothing, and a
        // 14-point height stops layout after the first line instead of setting millions of lines.
        const MarkupText word = MarkupText::attributedText(QString(2'000'000, QLatin1Char('W')), 144);
        const MarkupTextLayout bounded = word.layout(34, 14);
        QCOMPARE(bounded.lineCount(), 1);
        // Counts the characters on the first line of each paragraph.
        int characters = 0;
        for (const auto& paragraph : bounded.paragraphs())
            characters += paragraph->lineAt(0).textLength();
        QVERIFY2(characters <= 2, qPrintable(QString::number(characters)));

        const MarkupText text = MarkupText::attributedText(
            QStringLiteral("Check the lintel over the east door\nand the bearing below it\nthen sign"), 12);
        const MarkupTextLayout whole = text.layout(80);
        // The line that crosses the 30-point bound is still set, which is why the visible height
        // exceeds 30.
        const MarkupTextLayout visible = text.layout(80, 30);
        QVERIFY(visible.lineCount() < whole.lineCount());
        QVERIFY(visible.size().height() > 30);
        QList<QString> wholeLines;
        for (const auto& paragraph : whole.paragraphs())
            for (int i = 0; i < paragraph->lineCount(); ++i)
                wholeLines.append(
                    paragraph->text().mid(paragraph->lineAt(i).textStart(), paragraph->lineAt(i).textLength()));
        // k runs over the visible lines in order, and each must equal the line at the same place
        // in the whole layout.
        int k = 0;
        for (const auto& paragraph : visible.paragraphs())
            for (int i = 0; i < paragraph->lineCount(); ++i, ++k)
                QCOMPARE(paragraph->text().mid(paragraph->lineAt(i).textStart(), paragraph->lineAt(i).textLength()),
                         wholeLines[k]);
    }

    void listItemsHangUnderTheirText()
    {
        // A bullet and a space at the start of a paragraph make it a list item with a hanging
        // indent.
        const QString item = QStringLiteral("\u2022 ") + longText;
        const MarkupText text = MarkupText::attributedText(item + QStringLiteral("\nplain ") + longText, 12);
        QCOMPARE(text.paragraphs.size(), 2);
        const double indent = text.paragraphs.at(0).headIndent;
        // The indent is the advance of "• " in layout units, scaled from referencePixelSize to the
        // 12 pt size.
        QCOMPARE(indent, MarkupText::attributedText(QStringLiteral("\u2022 "), 12)
                                 .layout()
                                 .paragraphs()
                                 .front()
                                 ->lineAt(0)
                                 .horizontalAdvance() *
                             12 / MarkupText::referencePixelSize);
        QVERIFY(indent > 0);
        QCOMPARE(text.paragraphs.at(1).headIndent, 0.0);

        const MarkupTextLayout layout = text.layout(150);
        const QTextLayout& bulleted = *layout.paragraphs().at(0);
        QVERIFY(bulleted.lineCount() > 1);
        // The first line starts at 0 with its bullet; later lines start at the indent, and
        // layout.scale() converts their x into points.
        QCOMPARE(bulleted.lineAt(0).x(), 0.0);
        for (int i = 1; i < bulleted.lineCount(); ++i)
            QVERIFY(std::abs(bulleted.lineAt(i).x() * layout.scale() - indent) < 1e-9);
        const QTextLayout& plain = *layout.paragraphs().at(1);
        // The paragraph without a bullet wraps back to 0.
        QCOMPARE(plain.lineAt(1).x(), 0.0);
    }

    // Underline and alignment leave the measured size alone, while bold changes it through wider
    // glyphs.
    void styleOnlyChangesTheMeasureThroughTheFont()
    {
        MarkupStyle underlined;
        underlined.textUnderline = true;
        underlined.textAlignment = MarkupTextAlignment::right;
        QCOMPARE(MarkupText::attributedText(longText, 12, std::nullopt, underlined).suggestedSize(140),
                 MarkupText::attributedText(longText, 12).suggestedSize(140));
        MarkupStyle bold;
        bold.textBold = true;
        QVERIFY(MarkupText::attributedText(longText, 12, std::nullopt, bold).suggestedSize().width() >
                MarkupText::attributedText(longText, 12).suggestedSize().width());
    }

    // --- Fitting a text box ---

    void fittingBoxHeight_data()
    {
        QTest::addColumn<int>("rotation");
        // In each expected rect the fitted dimension is -1; a positive height marks the turned
        // rows, where the width is fitted instead.
        QTest::addColumn<PageRect>("expected"); // H stands for the fitted height below

        // Box (100, 200, 150, 80): display top edge kept, display width 150 (or 80 turned).
        QTest::newRow("0: top at max y") << 0 << PageRect{100, 280, 150, -1};
        QTest::newRow("90: left edge stays") << 90 << PageRect{100, 200, -1, 80};
        QTest::newRow("180: bottom edge stays") << 180 << PageRect{100, 200, 150, -1};
        // At 270° the kept edge is the right one, 100 + 150 = 250.
        QTest::newRow("270: right edge stays") << 270 << PageRect{250, 200, -1, 80};
        QTest::newRow("-90 is 270") << -90 << PageRect{250, 200, -1, 80};
    }

    void fittingBoxHeight()
    {
        QFETCH(int, rotation);
        QFETCH(PageRect, expected);
        Markup m = textMarkup(0, {100, 200, 150, 80}, longText, MarkupKind::text);
        m.fontSize = 11;
        const bool turned = expected.height > 0;
        // The wrap width is the display width less 6, e.g. 150 - 6 = 144 unturned and 80 - 6 = 74
        // turned.
        const double wrap = (turned ? 80 : 150) - 6;
        const double h = MarkupText::attributedText(longText, 11, std::nullopt, m.style).suggestedSize(wrap).height();
        // The text height with its 2-point margin, rounded up, plus the 6 points of padding.
        const double height = std::ceil(h + 2) + 6;
        const PageRect box = m.fittingBoxHeightToText(rotation).textBox();
        if (turned) {
            QCOMPARE(box.width, height);
            QCOMPARE(box.height, 80.0);
            // Where the kept edge is the far one (x 250 or y 280), that edge is box.x + width (or
            // y + height), not the origin.
            QCOMPARE(box.x + (expected.x > 100 ? box.width : 0), expected.x);
        } else {
            QCOMPARE(box.height, height);
            QCOMPARE(box.width, 150.0);
            QCOMPARE(box.y + (expected.y > 200 ? box.height : 0), expected.y);
        }
    }

    void fittingWrapsAtTwentyAtLeast()
    {
        const Markup narrow = textMarkup(0, {0, 0, 24, 50}, longText, MarkupKind::callout);
        // A 24-wide box gives 24 - 6 = 18, below the minimum, so the text wraps at 20.
        const double h = MarkupText::attributedText(longText, 12).suggestedSize(20).height();
        QCOMPARE(narrow.fittingBoxHeightToText(0).textBox().height, std::ceil(h + 2) + 6);
    }

    void fittingAppliesOnlyToTextBoxes()
    {
        // Fitting returns the markup unchanged for a non-text kind, empty or absent text, or a
        // text markup with a point removed.
        const Markup rect = textMarkup(0, {0, 0, 100, 50}, longText, MarkupKind::rectangle);
        QCOMPARE(rect.fittingBoxHeightToText(0), rect);
        Markup empty = textMarkup(0, {0, 0, 100, 50}, QString(), MarkupKind::text);
        QCOMPARE(empty.fittingBoxHeightToText(0), empty);
        empty.text.reset();
        QCOMPARE(empty.fittingBoxHeightToText(0), empty);
        Markup one = textMarkup(0, {0, 0, 100, 50}, longText, MarkupKind::text);
        one.points.removeLast();
        QCOMPARE(one.fittingBoxHeightToText(0), one);

        // A legend measurement carries a text box, so it is fitted and its height of 50 changes.
        Markup legend = textMarkup(0, {0, 0, 100, 50}, longText, MarkupKind::measurement);
        legend.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
        QVERIFY(legend.carriesTextBox());
        QVERIFY(legend.fittingBoxHeightToText(0).textBox().height != 50);

        // A noted cloud fits its note box and keeps its outline and leaders.
        Markup cloud;
        cloud.kind = MarkupKind::cloud;
        cloud.points = {{0, 0}, {48, 0}, {48, 48}};
        QVERIFY(!cloud.carriesTextBox());
        // The note adds the box points after the three outline points; only points 3 and 4 may
        // change when fitting.
        cloud = cloud.addingCloudNote({100, 100}, 12, longText);
        cloud = cloud.settingBox({100, 60, 120, 40});
        const Markup fitted = cloud.fittingBoxHeightToText(0);
        QCOMPARE(fitted.points.mid(0, 3), cloud.points.mid(0, 3));
        QCOMPARE(fitted.points.mid(5), cloud.points.mid(5));
        // At rotation 0 the top edge is kept: 60 + 40 = 100.
        QCOMPARE(fitted.textBox().y + fitted.textBox().height, 100.0);
    }

    // The remembered measure of paragraphs gives what a fresh layout gives, the first time
    // and again; and a box fitted to its text at its natural width has no wrapped line.
    void unwrappedSizesAreRememberedExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");
        QTest::newRow("one line") << QStringLiteral("Beam span — 4233 mm") << false << 0;
        QTest::newRow("legend lines") << QStringLiteral("Measurements\nSlab — 0.40 m³\nCount — 12\nLength — 200 mm")
                                      << false << 0;
        QTest::newRow("blank lines, bold, centred") << QStringLiteral("\nA\n\n   wide   words   \n") << true << 1;
        QTest::newRow("a list, right") << QStringLiteral("1. First item\n2. Second, longer item") << false << 2;
    }

    void unwrappedSizesAreRememberedExactly()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(int, alignment);
        TextFace face;
        face.bold = bold;
        face.alignment = TextFace::Alignment(alignment);
        const MarkupText laid = MarkupText::attributedText(text, 11, std::nullopt, face);
        const QSizeF fresh = laid.layout().size();
        // Asked twice, so both the first computation and the remembered one must match a fresh
        // layout exactly.
        QCOMPARE(laid.unwrappedSize(), fresh);
        QCOMPARE(laid.unwrappedSize(), fresh);
        QCOMPARE(laid.suggestedSize(), fresh);
        // The same width textNaturalWidth gives; laid out at it, the text must not wrap, so its
        // height is unchanged.
        const double natural = std::max(std::ceil(fresh.width() + 2), 20.0);
        QCOMPARE(laid.layout(natural).size().height(), fresh.height());
    }

    // A text set once as a block gives the layout's size, and for any band the layout's very
    // lines at their places: those of every paragraph reaching into the band, none else.
    void blockLinesAreTheLayouts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("visibleHeight");
        QTest::addColumn<int>("alignment");
        QStringList lines;
        // Checked in order: a bullet item every ninth line, then an empty line, then a double long
        // text, otherwise a short line.
        for (int i = 0; i < 400; ++i)
            lines.append(i % 9 == 4   ? QStringLiteral("\u2022 item %1 ").arg(i) + longText
                         : i % 7 == 2 ? QString()
                         : i % 5 == 1 ? longText + QLatin1Char(' ') + longText
                                      : QStringLiteral("line %1").arg(i % 3));
        const QString schedule = lines.join(QLatin1Char('\n'));
        // A visible height of 1e9 leaves the layout effectively unbounded.
        QTest::newRow("schedule, all of it") << schedule << 1e9 << 0;
        QTest::newRow("schedule in a low box, centred") << schedule << 500.0 << 1;
        QTest::newRow("repeated lines, right") << QStringLiteral("line\n").repeated(3000) << 1e9 << 2;
        QTest::newRow("a long word in a small box") << QString(200'000, QLatin1Char('W')) << 90.0 << 0;
        QTest::newRow("empty") << QString() << 100.0 << 0;
    }

    void blockLinesAreTheLayouts()
    {
        QFETCH(QString, text);
        QFETCH(double, visibleHeight);
        QFETCH(int, alignment);
        TextFace face;
        face.alignment = TextFace::Alignment(alignment);
        constexpr double fontSize = 9, wrap = 150;
        const MarkupTextLayout whole =
            MarkupText::attributedText(text, fontSize, std::nullopt, face).layout(wrap, visibleHeight);
        // Set once as a block, with the same arguments as the whole layout.
        const auto block = MarkupTextBlock::of(text, fontSize, face, wrap, visibleHeight);
        QCOMPARE(block->size(), whole.size());
        QCOMPARE(block->paragraphCount(), qsizetype(whole.paragraphs().size()));
        // The same arguments give back the same block, not a new one.
        QCOMPARE(MarkupTextBlock::of(text, fontSize, face, wrap, visibleHeight), block);

        struct Line
        {
            QString text;
            double x, y, width;
            bool operator==(const Line&) const = default;
        };
        const auto linesOf = [](const MarkupTextLayout& layout) {
            // Each line is paired with the bottom of its paragraph, in points, for the band test
            // below.
            std::vector<std::pair<Line, double>> result; // with the paragraph's bottom
            for (const auto& paragraph : layout.paragraphs()) {
                const QTextLine last = paragraph->lineAt(paragraph->lineCount() - 1);
                const double bottom = (last.y() + last.height()) * layout.scale();
                for (int i = 0; i < paragraph->lineCount(); ++i) {
                    const QTextLine l = paragraph->lineAt(i);
                    result.push_back(
                        {{paragraph->text().mid(l.textStart(), l.textLength()), l.x(), l.y(), l.naturalTextWidth()},
                         bottom});
                }
            }
            return result;
        };
        const auto all = linesOf(whole);
        const double height = whole.size().height();
        // Bands above the top, in the middle, of zero height, past the bottom, and covering
        // everything.
        for (const auto& [top, bottom] : std::vector<std::pair<double, double>>{{-10, 5},
                                                                                {0.3 * height, 0.3 * height + 20},
                                                                                {0.5 * height, 0.5 * height},
                                                                                {height - 15, height + 50},
                                                                                {-1e9, 1e9}}) {
            const auto band = linesOf(block->lines(top, bottom));
            std::vector<Line> expected;
            // A line is expected when its paragraph reaches down into the band and the line does
            // not start below it.
            for (const auto& [line, paragraphBottom] : all) {
                // Lines of paragraphs wholly above the band or starting below it are left out.
                if (paragraphBottom >= top && line.y * whole.scale() <= bottom)
                    expected.push_back(line);
            }
            std::vector<Line> got;
            for (const auto& entry : band)
                got.push_back(entry.first);
            // Whole paragraphs are laid out: the band's lines run from its first paragraph's start.
            QVERIFY2(got.size() >= expected.size(),
                     qPrintable(QStringLiteral("%1 < %2").arg(got.size()).arg(expected.size())));
            // Every expected line must be present with the same text, place and width.
            for (const Line& line : expected)
                QVERIFY(std::find(got.begin(), got.end(), line) != got.end());
            // Any extra line must still be a real line of the whole layout.
            for (const Line& line : got)
                QVERIFY(std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == line; }) !=
                        all.end());
            // Extras come from whole paragraphs being laid out from their start, bounded here at
            // 40 lines.
            QVERIFY(got.size() <= expected.size() + 40);
        }
    }
};

// QTEST_MAIN creates the application object, which the font and text layout calls above rely on.
QTEST_MAIN(TestMarkupText)
#include "TestMarkupText.moc"

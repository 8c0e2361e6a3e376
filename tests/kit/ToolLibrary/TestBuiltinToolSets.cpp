// The six built-in tool sets: their order and fixed ids, the symbol, rebar and picker tools,
// true-size section stamps, the architectural stamps, and how the stamps look as previews.
#include "ToolLibrary/BuiltinToolSets.h"
#include "ToolLibrary/ToolPreview.h"

#include "Symbols/BuiltinSymbols.h"

#include "Near.h"
#include "RenderTestSupport.h"

#include <QSet>
#include <QTest>

#include <limits>

using Points = QList<PagePoint>;

namespace {

// The near-black every built-in stamp is drawn in.
constexpr MarkupColor kInk{0.11, 0.122, 0.137, 1};

// Builds one of the fixed built-in ids, which share every hex digit but the last four; the sets
// use "0001" to "0006" and the picker tools "1001" upward, so fixed("0004") is the architectural
// set's id.
QUuid fixed(const char* lastFour)
{
    return QUuid::fromString(QStringLiteral("C77A64F2-1A52-4F2B-9B31-5E0D4A8B") + QLatin1String(lastFour));
}

// A bare symbol holding only a key, name, group and ink box; the name is the key upper-cased, so
// "plate" becomes "PLATE", the tool name symbolStamp then expects.
BuiltinSymbol symbolOf(SymbolGroup group, const QString& key, const QRectF& ink)
{
    BuiltinSymbol symbol;
    symbol.key = key;
    symbol.name = key.toUpper();
    symbol.group = group;
    symbol.inkBox = ink;
    return symbol;
}

// Points match only when the counts agree and each pair lies within the tolerance; the default
// 1e-9 suits geometry built from exact numbers, while section stamps pass 0.01 because their sizes
// come from a table divided by a scale.
bool samePoints(const Points& a, const Points& b, double tolerance = 1e-9)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!near(a[i], b[i], tolerance))
            return false;
    }
    return true;
}

// Writes the points as "(x, y)" pairs for failure messages.
QString describe(const Points& points)
{
    QStringList parts;
    for (const PagePoint& p : points)
        parts.append(QStringLiteral("(%1, %2)").arg(p.x).arg(p.y));
    return parts.join(u' ');
}

// The set is built once and kept in a static, so the returned reference stays valid for the whole
// run and repeated lookups see the same tool ids; an unknown name ends the run through qFatal,
// since there is no tool to return.
const SavedTool& architectural(const QString& name)
{
    static const ToolSet set = BuiltinToolSets::architecturalSet();
    for (const SavedTool& tool : set.tools) {
        if (tool.name == name)
            return tool;
    }
    qFatal("no stamp %s", qPrintable(name));
}

// The one-box tools share one markup shape: ink, opacity 1, a box centred on the origin.
void verifyBoxTool(const SavedTool& tool, MarkupKind kind, double w, double h, double lineWidth)
{
    QCOMPARE(tool.mode, ToolPlacementMode::stamp);
    QCOMPARE(tool.promptMarkupID, std::nullopt);
    QCOMPARE(tool.markups.size(), 1);
    const Markup& m = tool.markups.first();
    QCOMPARE(m.kind, kind);
    // The two points are the box's opposite corners, so w 96 and h 48 give (−48, −24) and (48,
    // 24).
    QVERIFY2(samePoints(m.points, {{-w / 2, -h / 2}, {w / 2, h / 2}}, 1e-9), qPrintable(describe(m.points)));
    QCOMPARE(m.style.color, kInk);
    QCOMPARE(m.style.lineWidth, lineWidth);
    QCOMPARE(m.style.opacity, 1.0);
    // Built-in markups are made at markup format 2, the format that migration in TestSavedTool
    // lifts older markups to.
    QCOMPARE(m.schemaVersion, 2);
    QCOMPARE(m.pageIndex, 0);
    // A one-markup stamp carries no group.
    QCOMPARE(m.groupID, std::nullopt);
}

} // namespace

// QTest runs each private slot as one test; a slot ending in _data fills the rows for the slot of
// the same name, which reads them with QFETCH.
class TestBuiltinToolSets : public QObject
{
    Q_OBJECT

private slots:
    void shippedSets();
    void withoutSymbolsThereAreNoSets();
    void connectionsOnly();
    void symbolStamp();
    void rebarStamps();
    void pickerTools();
    void sectionStamps_data();
    void sectionStamps();
    void architecturalStamps();
    void stampsAreCentredOnTheirBounds();
    void stampTexts();
    void buildingAgainRenewsIds();
    void previews_data();
    void previews();
};

void TestBuiltinToolSets::shippedSets()
{
    // all() hands out a reference, so the address check further down can show the sets are built
    // once and not per call.
    const QList<ToolSet>& sets = BuiltinToolSets::all();
    QCOMPARE(sets.size(), 6);
    const QStringList names{"Steel sections", "Steel connections",       "Rebar",
                            "Architectural",  "Standard steel profiles", "Timber standard profiles"};
    QSet<QUuid> ids;
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(sets[i].name, names[i]);
        // The id text is "000" followed by the set's number from 1, e.g. i = 2 gives fixed("0003")
        // for Rebar, so the order of the sets is checked as well as their ids.
        QCOMPARE(sets[i].id, fixed(QByteArray("000" + QByteArray::number(i + 1)).constData()));
        ids.insert(sets[i].id);
    }
    // setIDs must hold exactly these six ids, no more.
    QCOMPARE(BuiltinToolSets::setIDs(), ids);
    QCOMPARE(BuiltinToolSets::architecturalSetID(), fixed("0004"));

    QStringList profileNames;
    QStringList connectionNames;
    // Symbols split by group: profiles feed the first set, every other group the second, each in
    // the order BuiltinSymbols::all lists them.
    for (const BuiltinSymbol& symbol : BuiltinSymbols::all())
        (symbol.group == SymbolGroup::profile ? profileNames : connectionNames).append(symbol.name);
    const auto namesOf = [](const ToolSet& set) {
        QStringList result;
        for (const SavedTool& tool : set.tools)
            result.append(tool.name);
        return result;
    };
    QCOMPARE(namesOf(sets[0]), profileNames);
    QCOMPARE(namesOf(sets[1]), connectionNames);
    QCOMPARE(namesOf(sets[2]).size(), 12);
    QCOMPARE(namesOf(sets[2]).first(), QStringLiteral("S — Straight"));
    QCOMPARE(sets[3].tools.size(), 16);
    QCOMPARE(namesOf(sets[4]),
             (QStringList{"UB — Universal beam", "UC — Universal column", "WB — Welded beam", "WC — Welded column",
                          "TFB — Tapered flange beam", "PFC — Parallel flange channel", "UBP — Universal bearing pile",
                          "EA — Equal angle", "UA — Unequal angle", "M — Structural bolt"}));
    QCOMPARE(namesOf(sets[5]), (QStringList{"LVL — LVL", "IJ — Timber I-beam", "HW — Hardwood", "SW — Softwood"}));
    // Built once per run.
    QCOMPARE(&BuiltinToolSets::all(), &sets);
    // Tools keep their ids across calls to all(), unlike architecturalSet(), which
    // buildingAgainRenewsIds shows gives new tool ids each time.
    QCOMPARE(sets[0].tools.first().id, BuiltinToolSets::all()[0].tools.first().id);
}

void TestBuiltinToolSets::withoutSymbolsThereAreNoSets()
{
    // With no symbols make returns no sets at all, not six empty ones.
    QVERIFY(BuiltinToolSets::make({}).isEmpty());
}

void TestBuiltinToolSets::connectionsOnly()
{
    const QList<ToolSet> sets =
        BuiltinToolSets::make({symbolOf(SymbolGroup::connection, "bolt", QRectF(0, 0, 24, 24))});
    // One connection symbol is enough for all six sets to be made: the sections set is then empty
    // and the connections set holds just that symbol.
    QCOMPARE(sets.size(), 6);
    QCOMPARE(sets[0].id, BuiltinToolSets::sectionsSetID());
    QVERIFY(sets[0].tools.isEmpty());
    QCOMPARE(sets[1].tools.size(), 1);
    QCOMPARE(sets[1].tools.first().markups.first().symbolName, QStringLiteral("bolt"));
}

void TestBuiltinToolSets::symbolStamp()
{
    // The ink box is 24 × 12, so its longer side scales to 96 and the stamp is 96 × 48; the box's
    // offset of 6 does not move the stamp, which stays centred on the origin.
    const SavedTool tool = BuiltinToolSets::symbolTool(symbolOf(SymbolGroup::profile, "plate", QRectF(0, 6, 24, 12)));
    verifyBoxTool(tool, MarkupKind::symbol, 96, 48, 1);
    QCOMPARE(tool.name, QStringLiteral("PLATE"));
    QCOMPARE(tool.markups.first().symbolName, QStringLiteral("plate"));
}

void TestBuiltinToolSets::rebarStamps()
{
    // A straight bar's drawing is 1000 × 20 units: its stamp keeps the proportion at 120 long.
    const SavedTool straight = BuiltinToolSets::all()[2].tools.first();
    // 120 / 1000 is 0.12, so the bar's 20-unit thickness becomes 2.4; rebar stamps are drawn at
    // line width 1.5, symbols at 1.
    verifyBoxTool(straight, MarkupKind::rebar, 120, 2.4, 1.5);
    QCOMPARE(straight.markups.first().rebarShape, QStringLiteral("S"));
    // The stamp stores the shape code and no dimensions.
    QCOMPARE(straight.markups.first().rebarDims, std::nullopt);
    // No drawing: a square.
    verifyBoxTool(BuiltinToolSets::rebarTool("ZZ", "Unknown", std::nullopt), MarkupKind::rebar, 120, 120, 1.5);
    // Whatever the drawing's proportion, every rebar stamp's longer side is 120.
    for (const SavedTool& tool : BuiltinToolSets::all()[2].tools) {
        const PageRect box = tool.bounds();
        QVERIFY2(near(std::max(box.width, box.height), 120), qPrintable(tool.name));
    }
}

void TestBuiltinToolSets::pickerTools()
{
    const QList<ToolSet>& sets = BuiltinToolSets::all();
    // n numbers the picker tools across both sets, so the ids run 1001 to 1014 in order: the
    // first, the universal beam, is 1001 and the tenth, the structural bolt, is 1010.
    int n = 0;
    for (const ToolSet& set : {sets[4], sets[5]}) {
        for (const SavedTool& tool : set.tools) {
            ++n;
            QCOMPARE(tool.id, fixed(QByteArray::number(1000 + n).constData()));
            const std::optional<SteelProfiles::Family> family = BuiltinToolSets::profilePickerFamily(tool.id);
            QVERIFY(family);
            // Each picker draws its family's preview designation, so the family found from the
            // tool id and the drawn profile agree.
            QCOMPARE(tool.markups.first().profileDesignation, BuiltinToolSets::profilePreviewDesignation(*family));
            const PageRect box = tool.bounds();
            // The longer side is 96 whatever the profile's proportion; the box check then uses the
            // tool's own bounds, so it tests centring, style and kind rather than a fixed size.
            QVERIFY2(near(std::max(box.width, box.height), 96), qPrintable(tool.name));
            verifyBoxTool(tool, MarkupKind::steelProfile, box.width, box.height, 1);
        }
    }
    QCOMPARE(n, 14);
    QCOMPARE(BuiltinToolSets::profilePickerFamily(fixed("1010")), SteelProfiles::Family::structuralBolt);
    QCOMPARE(BuiltinToolSets::universalBeamToolID(), fixed("1001"));
    // Only picker tool ids map to a family: a section stamp, a random id and the set's own id all
    // give none.
    QCOMPARE(BuiltinToolSets::profilePickerFamily(sets[0].tools.first().id), std::nullopt);
    QCOMPARE(BuiltinToolSets::profilePickerFamily(QUuid::createUuid()), std::nullopt);
    QCOMPARE(BuiltinToolSets::profilePickerFamily(sets[4].id), std::nullopt);
}

void TestBuiltinToolSets::sectionStamps_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<double>("mmPerPoint");
    QTest::addColumn<bool>("made");
    // At 0.5 mm a point each millimetre of section is two points.
    QTest::newRow("310UB40.4 at 0.5") << "310UB40.4" << 0.5 << true;
    // Scales that are zero, negative, infinite or NaN give no tool.
    QTest::newRow("zero scale") << "310UB40.4" << 0.0 << false;
    QTest::newRow("negative scale") << "310UB40.4" << -1.0 << false;
    QTest::newRow("infinite scale") << "310UB40.4" << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("no scale") << "310UB40.4" << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("unknown designation") << "999UB9.9" << 0.5 << false;
    // Above 0 and finite, yet the box in points overflows.
    QTest::newRow("tiny scale") << "310UB40.4" << 1e-307 << false;
    // denorm_min is refused for the same reason.
    QTest::newRow("smallest scale") << "310UB40.4" << std::numeric_limits<double>::denorm_min() << false;
}

void TestBuiltinToolSets::sectionStamps()
{
    QFETCH(QString, designation);
    QFETCH(double, mmPerPoint);
    QFETCH(bool, made);
    // An empty optional stands for a refused scale or designation.
    const std::optional<SavedTool> tool = BuiltinToolSets::profileTool(designation, mmPerPoint);
    QCOMPARE(tool.has_value(), made);
    if (!made)
        return;
    // Dereferenced only after a tool was made, so the designation is known here.
    const SteelProfiles::Section section = *SteelProfiles::section(designation);
    QCOMPARE(tool->name, section.displayName);
    const QSizeF envelope = SteelProfiles::envelope(section.outline);
    // The stamp's box is the section envelope in millimetres divided by millimetres per point.
    verifyBoxTool(*tool, MarkupKind::steelProfile, envelope.width() / mmPerPoint, envelope.height() / mmPerPoint, 1);
    QCOMPARE(tool->markups.first().profileDesignation, designation);
    // Each call makes a new tool id, so two stamps of the same section stay distinct.
    QVERIFY(tool->id != BuiltinToolSets::profileTool(designation, mmPerPoint)->id);
    // A 310 UB is 304 deep and 165 wide: twice that in points at 0.5 mm a point.
    QVERIFY2(samePoints(tool->markups.first().points, {{-165, -304}, {165, 304}}, 0.01),
             qPrintable(describe(tool->markups.first().points)));
}

void TestBuiltinToolSets::architecturalStamps()
{
    // architecturalSet builds a new copy on each call.
    const ToolSet set = BuiltinToolSets::architecturalSet();
    QCOMPARE(set.id, BuiltinToolSets::architecturalSetID());
    QCOMPARE(set.name, QStringLiteral("Architectural"));
    struct Row
    {
        const char* name;
        int markups;
        int prompt; // markup number from 1; 0: none
        const char* text;
    };
    // One row for each stamp in the set's order: how many markups it has, which of them is the
    // prompt and the text that prompt starts with.
    const Row rows[] = {
        {"Section marker", 5, 3, "A"},       {"Elevation marker", 5, 3, "1"},
        {"Detail callout", 6, 5, "5"},       {"Drawing reference", 4, 3, "5"},
        {"View title", 8, 5, "DETAIL"},      {"Grid marker", 3, 2, "A"},
        {"Level marker", 4, 4, "RL 10.500"}, {"Spot level", 2, 2, "RL 10.500"},
        {"North arrow", 3, 0, ""},           {"Wall tag", 2, 2, "W1"},
        {"Door tag", 2, 2, "D01"},           {"Window tag", 2, 2, "W01"},
        {"Room tag", 2, 2, "ROOM 1"},        {"Keynote", 2, 2, "K1"},
        {"Revision tag", 2, 2, "1"},         {"Boundary line", 1, 0, ""},
    };
    QCOMPARE(set.tools.size(), 16);
    for (int i = 0; i < 16; ++i) {
        const SavedTool& tool = set.tools[i];
        const Row& row = rows[i];
        QCOMPARE(tool.name, QLatin1String(row.name));
        QCOMPARE(tool.markups.size(), row.markups);
        // Only the last tool, the boundary line, is placed as a style; every other one is a stamp.
        QCOMPARE(tool.mode, i == 15 ? ToolPlacementMode::style : ToolPlacementMode::stamp);
        if (row.prompt == 0) {
            QCOMPARE(tool.promptMarkupID, std::nullopt);
        } else {
            // The row's prompt counts from 1, hence the minus one.
            const Markup& prompted = tool.markups[row.prompt - 1];
            QCOMPARE(tool.promptMarkupID, std::optional<QUuid>(prompted.id));
            QCOMPARE(prompted.text, std::optional<QString>(QLatin1String(row.text)));
            // Placing it names the placed copy, whose text the canvas opens for typing.
            const SavedTool::Placement placement = tool.placed(PagePoint{100, 100}, 0, 1, 0);
            // Placement gives markups new ids, so the placed prompt must name the copy at the same
            // index, not the tool's own markup.
            QCOMPARE(placement.promptMarkupID, std::optional<QUuid>(placement.markups[row.prompt - 1].id));
        }
        for (const Markup& m : tool.markups) {
            QCOMPARE(m.style.color, kInk);
            QCOMPARE(m.groupID, std::nullopt);
            // Text is present exactly on markups of the text kind.
            QCOMPARE(m.text.has_value(), m.kind == MarkupKind::text);
        }
    }
}

void TestBuiltinToolSets::stampsAreCentredOnTheirBounds()
{
    // Section marker: bounds (−16, −16)–(16, 29), so every point moves by (0, −6.5).
    const SavedTool& section = architectural("Section marker");
    // x is symmetric already, so only y moves: the first markup's top at −16 becomes −22.5.
    QVERIFY2(samePoints(section.markups[0].points, {{-16, -22.5}, {16, 9.5}}),
             qPrintable(describe(section.markups[0].points)));
    // The fifth markup's third point sits on the lower bound 29 and lands at 22.5, i.e. 29 − 6.5.
    QVERIFY(near(section.markups[4].points[2], PagePoint{0, 22.5}));
    // Grid marker: symmetric already.
    const SavedTool& grid = architectural("Grid marker");
    QVERIFY2(samePoints(grid.markups[0].points, {{-12, 32}, {12, 56}}), qPrintable(describe(grid.markups[0].points)));
    // The third markup runs from y 32 to −56, untouched.
    QVERIFY(samePoints(grid.markups[2].points, {{0, 32}, {0, -56}}));
    // Level marker: the text boxes reach x −48, the line x 45, so everything moves by (1.5, 0).
    const SavedTool& level = architectural("Level marker");
    // The bounds −48 to 45 centre on −1.5, hence the shift: the line from −45 to 45 becomes −43.5
    // to 46.5.
    QVERIFY2(samePoints(level.markups[0].points, {{-43.5, 0}, {46.5, 0}}),
             qPrintable(describe(level.markups[0].points)));
    // Every architectural stamp's bounds are centred on the origin.
    for (const SavedTool& tool : BuiltinToolSets::architecturalSet().tools) {
        const PageRect b = tool.bounds();
        QVERIFY2(near(b.x + b.width / 2, 0) && near(b.y + b.height / 2, 0), qPrintable(tool.name));
    }
}

void TestBuiltinToolSets::stampTexts()
{
    // A one-letter text is 26 wide at every size used: the 20-point minimum and 3 a side.
    for (const char* name :
         {"Section marker", "Elevation marker", "Drawing reference", "Grid marker", "Revision tag"}) {
        const SavedTool& tool = architectural(QLatin1String(name));
        // The stamp's first text markup is the one measured.
        const Markup& text = *std::find_if(tool.markups.begin(), tool.markups.end(),
                                           [](const Markup& m) { return m.kind == MarkupKind::text; });
        QVERIFY2(near(text.geometryBounds().width, 26), name);
    }
    // Bold only where asked; a text not bold carries no bold field at all.
    for (const SavedTool& tool : BuiltinToolSets::architecturalSet().tools) {
        for (const Markup& m : tool.markups) {
            if (m.kind != MarkupKind::text)
                continue;
            // Only the texts "DETAIL" and "N" are bold.
            const bool bold = *m.text == QLatin1String("DETAIL") || *m.text == QLatin1String("N");
            // A text that is not bold must hold no value at all, not false.
            QCOMPARE(m.style.textBold, bold ? std::optional<bool>(true) : std::nullopt);
        }
    }
    const SavedTool& title = architectural("View title");
    // In the view title the third markup is centred while the fifth keeps the default alignment.
    QCOMPARE(title.markups[4].style.textAlignment, std::nullopt);
    QCOMPARE(title.markups[2].style.textAlignment, std::optional<MarkupTextAlignment>(MarkupTextAlignment::center));
}

void TestBuiltinToolSets::buildingAgainRenewsIds()
{
    const ToolSet a = BuiltinToolSets::architecturalSet();
    const ToolSet b = BuiltinToolSets::architecturalSet();
    // The set id is fixed, but each build gives tools and markups fresh ids.
    QCOMPARE(a.id, b.id);
    for (int i = 0; i < a.tools.size(); ++i) {
        QVERIFY(a.tools[i].id != b.tools[i].id);
        QCOMPARE(a.tools[i].markups.size(), b.tools[i].markups.size());
        for (int j = 0; j < a.tools[i].markups.size(); ++j) {
            Markup same = b.tools[i].markups[j];
            QVERIFY(same.id != a.tools[i].markups[j].id);
            // With the id copied over, everything else in each markup must equal the first
            // build's.
            same.id = a.tools[i].markups[j].id;
            QCOMPARE(same, a.tools[i].markups[j]);
        }
    }
}

void TestBuiltinToolSets::previews_data()
{
    QTest::addColumn<int>("setIndex");
    // Each data tag names the reference image its sheet is compared with; the number is the set's
    // index in all().
    QTest::newRow("architectural-previews") << 3;
    QTest::newRow("rebar-previews") << 2;
    QTest::newRow("steel-profile-previews") << 4;
    QTest::newRow("connection-previews") << 1;
}

void TestBuiltinToolSets::previews()
{
    // The tools of one set as the library shows them: cards of 96 × 64 points, four a row.
    QFETCH(int, setIndex);
    const QList<SavedTool>& tools = BuiltinToolSets::all()[setIndex].tools;
    const QSizeF card(96, 64);
    const int columns = 4;
    // Rows are rounded up: the 16 architectural tools make 4 rows, the 12 rebar tools 3.
    const int rows = int((tools.size() + columns - 1) / columns);
    // Each card takes 4 points more than its size, 2 a side, and the sheet counts pixels at twice
    // the points: four columns of 100 points give 800 pixels.
    QImage sheet(int(columns * (card.width() + 4) * 2), int(rows * (card.height() + 4) * 2),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    // The grey ground shows between the cards, so each preview's own edges stand out.
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < tools.size(); ++i) {
        // Each preview is rendered at device pixel ratio 2, so its size in points must equal the
        // card.
        const QImage preview = ToolPreview::image(tools[i], card, 2);
        QCOMPARE(preview.deviceIndependentSize(), card);
        // Tool i goes to column i % 4 and row i / 4, offset 2 into its slot: tool 5 lands at (102,
        // 70).
        painter.drawImage(QPointF((i % columns) * (card.width() + 4) + 2, (i / columns) * (card.height() + 4) + 2),
                          preview);
    }
    painter.end();
    // Compared pixel for pixel with the reference, which reads back at one pixel per unit.
    sheet.setDevicePixelRatio(1);
    QString why;
    // The data tag picks the reference; why receives the reason for a mismatch.
    QVERIFY2(rendertest::matchesReference(QLatin1String(QTest::currentDataTag()), sheet, &why), qPrintable(why));
}

QTEST_MAIN(TestBuiltinToolSets)
#include "TestBuiltinToolSets.moc"

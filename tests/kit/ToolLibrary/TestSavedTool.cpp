// Saved tools, tool sets and the library record: capture into tool space, placement on a
// sheet, combined bounds, the prompt markup, the active set, the JSON form and migration.
#include "ToolLibrary/SavedTool.h"
#include "ToolLibrary/ToolLibrary.h"
#include "ToolLibrary/ToolLibrarySchema.h"

#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/JsonError.h"

#include "Near.h"
#include "TestMarkups.h"

#include <QTest>

using Points = QList<PagePoint>;
using Markups = QList<Markup>;
// Registering the list types lets QTest hold them in data columns and QFETCH read them back.
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(Markups)

namespace {

// A markup of the given kind with optional quarter turns; a symbol also gets a symbol name, as
// symbol markups carry one.
Markup boxed(MarkupKind kind, const Points& points, std::optional<qint64> turns = std::nullopt)
{
    Markup markup = makeMarkup(kind, points, 2);
    markup.symbolTurns = turns;
    if (kind == MarkupKind::symbol)
        markup.symbolName = QStringLiteral("i-section");
    return markup;
}

// Counts must match first, then each pair within near's default tolerance.
bool sameSavedPoints(const Points& a, const Points& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!near(a[i], b[i]))
            return false;
    }
    return true;
}

QString describeSaved(const Points& points)
{
    QStringList parts;
    for (const PagePoint& p : points)
        parts.append(QStringLiteral("(%1, %2)").arg(p.x).arg(p.y));
    return parts.join(u' ');
}

Markup cloudWithNote(const QString& text)
{
    Markup cloud = makeMarkup(MarkupKind::cloud, {{0, 0}, {40, 0}, {40, 40}, {60, 60}, {90, 80}});
    // Setting cloudNoteStart is what lets the cloud's text count as a prompt; the cloud without it
    // in prompt_data gives none.
    cloud.cloudNoteStart = 3;
    cloud.text = text;
    return cloud;
}

} // namespace

class TestSavedTool : public QObject
{
    Q_OBJECT

private slots:
    void captureAndPlace_data();
    void captureAndPlace();
    void rotatedMarkupsCentreOnTheirTurnedBoxes();
    void placementMakesFreshMarkups();
    void emptyTool();
    void prompt_data();
    void prompt();
    void placedPrompt();
    void combinedBounds();
    void activeSet();
    void json();
    void jsonFailures_data();
    void jsonFailures();
    void migration_data();
    void migration();
};

void TestSavedTool::captureAndPlace_data()
{
    // Each row captures one markup on a sheet turned by captureRotation, checks the stored points
    // and turns, then places it at (500, 500) with scale 2 on a sheet turned by placeRotation.
    QTest::addColumn<Markup>("markup");
    QTest::addColumn<int>("captureRotation");
    QTest::addColumn<Points>("stored");
    QTest::addColumn<std::optional<qint64>>("storedTurns");
    QTest::addColumn<int>("placeRotation");
    QTest::addColumn<Points>("placed");
    QTest::addColumn<std::optional<qint64>>("placedTurns");
    using T = std::optional<qint64>;
    const Markup rectangle = makeMarkup(MarkupKind::rectangle, {{100, 100}, {300, 200}}, 2);
    // The rectangle's centre (200, 150) moves to the origin, giving (−100, −50)–(100, 50); placing
    // at (500, 500) with scale 2 doubles that to 400 × 200, from (300, 400) to (700, 600).
    QTest::newRow("rectangle, scale 2") << rectangle << 0 << Points{{-100, -50}, {100, 50}} << T() << 0
                                        << Points{{300, 400}, {700, 600}} << T();
    const Markup symbol = boxed(MarkupKind::symbol, {{100, 100}, {300, 200}});
    // A 90° sheet swaps the stored box to 100 × 200 and turns become (0 − 1) mod 4 = 3; placing on
    // another 90° sheet adds the turn back, 3 + 1 wraps to 0, stored as none, and the box is 400
    // wide again.
    QTest::newRow("symbol from a 90° sheet onto a 90° sheet")
        << symbol << 90 << Points{{-50, -100}, {50, 100}} << T(3) << 90 << Points{{300, 400}, {700, 600}} << T();
    // An upright sheet adds nothing, so turns stay 3 and the box stays tall, 200 × 400.
    QTest::newRow("symbol from a 90° sheet onto an upright one")
        << symbol << 90 << Points{{-50, -100}, {50, 100}} << T(3) << 0 << Points{{400, 300}, {600, 700}} << T(3);
    // Half a turn keeps the box's width and height and stores 2 turns.
    QTest::newRow("symbol from a 180° sheet keeps its box")
        << symbol << 180 << Points{{-100, -50}, {100, 50}} << T(2) << 0 << Points{{300, 400}, {700, 600}} << T(2);
    // The bar's own 3 turns less the sheet's 3 leave 0, stored as none, and the box is swapped;
    // placing on a 270° sheet adds 3 back.
    QTest::newRow("turns wrap from stored 3 on a 270° sheet")
        << boxed(MarkupKind::rebar, {{100, 100}, {300, 200}}, 3) << 270 << Points{{-50, -100}, {50, 100}} << T() << 270
        << Points{{300, 400}, {700, 600}} << T(3);
    // −90° acts as a 270° sheet: 0 − 3 wraps to 1 stored turn; the 45° sheet at placement adds no
    // turn here, so the box stays tall.
    QTest::newRow("a negative sheet rotation counts as its quarter turns")
        << boxed(MarkupKind::steelProfile, {{100, 100}, {300, 200}}) << -90 << Points{{-50, -100}, {50, 100}} << T(1)
        << 45 << Points{{400, 300}, {600, 700}} << T(1);
    // A line has no turns, so its points are only re-centred and neither sheet rotation swaps its
    // box.
    QTest::newRow("a line from a turned sheet is only re-centred")
        << makeMarkup(MarkupKind::line, {{100, 100}, {300, 200}}, 2) << 90 << Points{{-100, -50}, {100, 50}} << T()
        << 270 << Points{{300, 400}, {700, 600}} << T();
}

void TestSavedTool::captureAndPlace()
{
    QFETCH(Markup, markup);
    QFETCH(int, captureRotation);
    QFETCH(Points, stored);
    QFETCH(std::optional<qint64>, storedTurns);
    QFETCH(int, placeRotation);
    QFETCH(Points, placed);
    QFETCH(std::optional<qint64>, placedTurns);

    // capturing takes the name, the mode, the markups and the sheet rotation in degrees.
    const SavedTool tool =
        SavedTool::capturing(QStringLiteral("Tool"), ToolPlacementMode::stamp, {markup}, captureRotation);
    QCOMPARE(tool.markups.size(), 1);
    const Markup& kept = tool.markups.first();
    QVERIFY2(sameSavedPoints(kept.points, stored), qPrintable(describeSaved(kept.points)));
    QCOMPARE(kept.symbolTurns, storedTurns);
    // Captured markups move to page 0 but keep their ids.
    QCOMPARE(kept.pageIndex, 0);
    QCOMPARE(kept.id, markup.id);

    // The given point becomes the centre of the placed stamp on page 3.
    const SavedTool::Placement placement = tool.placed(PagePoint{500, 500}, 3, 2, placeRotation);
    QCOMPARE(placement.markups.size(), 1);
    const Markup& put = placement.markups.first();
    QVERIFY2(sameSavedPoints(put.points, placed), qPrintable(describeSaved(put.points)));
    QCOMPARE(put.symbolTurns, placedTurns);
    QCOMPARE(put.pageIndex, 3);
    // Placement gives each markup a new id and, for a lone markup, no group.
    QVERIFY(put.id != markup.id);
    QCOMPARE(put.groupID, std::nullopt);
    // Line widths scale with the placement scale, 2 here.
    QCOMPARE(put.style.lineWidth, markup.style.lineWidth * 2);
}

void TestSavedTool::rotatedMarkupsCentreOnTheirTurnedBoxes()
{
    Markup turned = makeMarkup(MarkupKind::rectangle, {{0, 0}, {200, 100}});
    turned.rotation = 90;
    const Markup upright = makeMarkup(MarkupKind::rectangle, {{300, 0}, {400, 100}});
    // The whole is centred on (225, 50), so the turned rectangle's points (0, 0)–(200, 100) become
    // (−225, −50)–(−25, 50) and the upright one's (75, −50)–(175, 50).
    const SavedTool tool = SavedTool::capturing(QStringLiteral("Pair"), ToolPlacementMode::stamp, {turned, upright}, 0);
    // The turned box reaches from x 50 to 150 and y −50 to 150; the whole spans 50…400, −50…150.
    QVERIFY2(sameSavedPoints(tool.markups[0].points, {{-225, -50}, {-25, 50}}),
             qPrintable(describeSaved(tool.markups[0].points)));
    QVERIFY2(sameSavedPoints(tool.markups[1].points, {{75, -50}, {175, 50}}), qPrintable(describeSaved(tool.markups[1].points)));
    // The rotation stays on the markup rather than being applied to its points.
    QCOMPARE(tool.markups[0].rotation, std::optional<double>(90));
}

void TestSavedTool::placementMakesFreshMarkups()
{
    Markup a = makeMarkup(MarkupKind::rectangle, {{0, 0}, {10, 10}});
    Markup b = makeMarkup(MarkupKind::ellipse, {{20, 0}, {30, 10}});
    const QUuid instance = QUuid::createUuid();
    for (Markup* m : {&a, &b}) {
        m->instanceID = instance;
        m->instanceMemberID = QUuid::createUuid();
        m->pinned = true;
        m->groupID = QUuid::createUuid();
        // An older format, which placement lifts to 2.
        m->schemaVersion = 1;
    }
    const SavedTool tool = SavedTool::capturing(QStringLiteral("Pair"), ToolPlacementMode::stamp, {a, b}, 0);
    QCOMPARE(tool.markups[0].instanceID, instance); // capture keeps everything else
    const SavedTool::Placement first = tool.placed(PagePoint{0, 0}, 1, 1, 0);
    const SavedTool::Placement second = tool.placed(PagePoint{0, 0}, 1, 1, 0);
    // The placed markups share one new group id, different from the captured one and from any
    // other placement's.
    QVERIFY(first.markups[0].groupID && first.markups[0].groupID == first.markups[1].groupID);
    QVERIFY(first.markups[0].groupID != a.groupID);
    QVERIFY(first.markups[0].groupID != second.markups[0].groupID);
    for (const Markup& m : first.markups) {
        // Placed copies drop instance links and pinning and are made at format 2.
        QCOMPARE(m.instanceID, std::nullopt);
        QCOMPARE(m.instanceMemberID, std::nullopt);
        QCOMPARE(m.pinned, std::nullopt);
        QCOMPARE(m.schemaVersion, 2);
    }
    // Each placement makes fresh markup ids.
    QVERIFY(first.markups[0].id != second.markups[0].id);
}

void TestSavedTool::emptyTool()
{
    const SavedTool tool = SavedTool::capturing(QStringLiteral("Nothing"), ToolPlacementMode::style, {}, 0);
    QVERIFY(tool.markups.isEmpty());
    QCOMPARE(tool.promptMarkupID, std::nullopt);
    // Every capture makes a new tool id, even for the same content.
    QVERIFY(tool.id != SavedTool::capturing(QStringLiteral("Nothing"), ToolPlacementMode::style, {}, 0).id);
    // Placing an empty tool gives an empty placement.
    QCOMPARE(tool.placed(PagePoint{1, 1}, 0, 1, 0), SavedTool::Placement());
}

void TestSavedTool::prompt_data()
{
    QTest::addColumn<Markups>("markups");
    QTest::addColumn<int>("promptIndex"); // −1: none
    const Markup text = textMarkup(0, PageRect{0, 0, 40, 20}, QStringLiteral("A"));
    const Markup callout = textMarkup(0, PageRect{0, 0, 40, 20}, QStringLiteral("Note"), MarkupKind::callout);
    const Markup line = makeMarkup(MarkupKind::line, {{0, 0}, {10, 10}});
    Markup empty = text;
    empty.text = QString();
    Markup spaces = text;
    spaces.text = QStringLiteral("  ");
    Markup cloudWithoutNote = makeMarkup(MarkupKind::cloud, {{0, 0}, {40, 0}, {40, 40}});
    cloudWithoutNote.text = QStringLiteral("Words");
    // By these rows, a prompt is found only when a single markup carries usable text: two texts
    // give none, an empty text none, a text of spaces counts, a callout counts, and a cloud's text
    // counts only as a note.
    QTest::newRow("two texts") << Markups{text, textMarkup(0, PageRect{50, 0, 40, 20}, QStringLiteral("B"))} << -1;
    QTest::newRow("an empty text") << Markups{empty} << -1;
    QTest::newRow("a text of spaces counts") << Markups{line, spaces} << 1;
    QTest::newRow("a callout and a line") << Markups{callout, line} << 0;
    QTest::newRow("a cloud with a note") << Markups{line, cloudWithNote(QStringLiteral("See"))} << 1;
    QTest::newRow("a cloud without a note") << Markups{cloudWithoutNote} << -1;
}

void TestSavedTool::prompt()
{
    QFETCH(Markups, markups);
    QFETCH(int, promptIndex);
    const SavedTool tool = SavedTool::capturing(QStringLiteral("T"), ToolPlacementMode::stamp, markups, 0);
    // Otherwise the prompt is that markup's own id, which capture keeps.
    QCOMPARE(tool.promptMarkupID, promptIndex < 0 ? std::nullopt : std::optional<QUuid>(markups[promptIndex].id));
}

void TestSavedTool::placedPrompt()
{
    const Markup text = textMarkup(0, PageRect{0, 0, 40, 20}, QStringLiteral("A"));
    const Markup line = makeMarkup(MarkupKind::line, {{0, 0}, {10, 10}});
    SavedTool tool = SavedTool::capturing(QStringLiteral("T"), ToolPlacementMode::stamp, {line, text}, 0);
    const SavedTool::Placement placement = tool.placed(PagePoint{0, 0}, 0, 1, 0);
    // The placed prompt names the placed copy at the prompt's index, the text at 1.
    QCOMPARE(placement.promptMarkupID, std::optional<QUuid>(placement.markups[1].id));
    // A prompt id matching none of the markups gives a placement with no prompt.
    tool.promptMarkupID = QUuid::createUuid();
    QCOMPARE(tool.placed(PagePoint{0, 0}, 0, 1, 0).promptMarkupID, std::nullopt);
}

void TestSavedTool::combinedBounds()
{
    const Markup a = makeMarkup(MarkupKind::rectangle, {{10, 10}, {20, 20}});
    const Markup none = makeMarkup(MarkupKind::polygon, {});
    // Unioned with a polygon of no points, the rectangle from 10 to 20 gives a box from 0 to 20.
    QCOMPARE(SavedTool::combinedBounds({a, none}), (PageRect{0, 0, 20, 20}));
    // No markups give the default rectangle.
    QCOMPARE(SavedTool::combinedBounds({}), PageRect());
}

void TestSavedTool::activeSet()
{
    ToolLibrary library;
    // An empty library has no active set.
    QCOMPARE(library.activeSet(), std::nullopt);
    const ToolSet first{QUuid::createUuid(), QStringLiteral("First"), {}};
    const ToolSet second{QUuid::createUuid(), QStringLiteral("Second"), {}};
    library.sets = {first, second};
    // With no active id the first set is active, and further down an id matching no set falls back
    // to the first as well.
    QCOMPARE(library.activeSet(), first);
    library.activeSetID = second.id;
    QCOMPARE(library.activeSet(), second);
    library.activeSetID = QUuid::createUuid();
    QCOMPARE(library.activeSet(), first);

    // makeDefault gives one empty set named General, already active, at library format 1.
    const ToolLibrary fresh = ToolLibrary::makeDefault();
    QCOMPARE(fresh.sets.size(), 1);
    QCOMPARE(fresh.sets.first().name, QStringLiteral("General"));
    QVERIFY(fresh.sets.first().tools.isEmpty());
    QCOMPARE(fresh.activeSetID, std::optional<QUuid>(fresh.sets.first().id));
    QCOMPARE(fresh.schemaVersion, 1);
}

void TestSavedTool::json()
{
    const Markup text = textMarkup(0, PageRect{0, 0, 40, 20}, QStringLiteral("A/B"));
    const SavedTool tool = SavedTool::capturing(QStringLiteral("Tag"), ToolPlacementMode::style, {text}, 0);
    // CanonicalJson writes keys in alphabetical order, so id comes first, then markups, mode, name
    // and promptMarkupID.
    const QByteArray written = CanonicalJson::write(tool.toJson());
    QVERIFY2(written.startsWith("{\"id\":\"" + CanonicalJson::uuidText(tool.id).toLatin1() + "\",\"markups\":[{"),
             written.constData());
    // The single text is the prompt, so promptMarkupID is written.
    QVERIFY(written.contains("],\"mode\":\"style\",\"name\":\"Tag\",\"promptMarkupID\":\""));
    // The slash is written unescaped.
    QVERIFY(written.contains("A/B"));
    QCOMPARE(SavedTool::fromJson(CanonicalJson::parseObject(written)), tool);
    // The read-back tool equals the original and hashes alike.
    QCOMPARE(qHash(SavedTool::fromJson(CanonicalJson::parseObject(written))), qHash(tool));

    // No prompt: no key; lower-case UUIDs read.
    QJsonObject object = tool.toJson();
    // Reading is lenient: a missing prompt means none, a lower-case id reads, and an unknown key
    // is ignored.
    object.remove(QStringLiteral("promptMarkupID"));
    object.insert(QStringLiteral("id"), CanonicalJson::uuidText(tool.id).toLower());
    object.insert(QStringLiteral("extra"), 5);
    const SavedTool read = SavedTool::fromJson(object);
    QCOMPARE(read.promptMarkupID, std::nullopt);
    QCOMPARE(read.id, tool.id);
    // A tool with no prompt writes no key for it.
    QVERIFY(!CanonicalJson::write(read.toJson()).contains("promptMarkupID"));
}

void TestSavedTool::jsonFailures_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: removed
    QTest::newRow("no mode") << "mode" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("mode in other letters") << "mode" << QJsonValue(QStringLiteral("Stamp"));
    QTest::newRow("no markups") << "markups" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("name not a string") << "name" << QJsonValue(3);
    QTest::newRow("malformed id") << "id" << QJsonValue(QStringLiteral("{not-a-uuid}"));
    QTest::newRow("malformed prompt id") << "promptMarkupID" << QJsonValue(QStringLiteral("x"));
}

void TestSavedTool::jsonFailures()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    // Starts from a valid tool's JSON and spoils one key per row.
    QJsonObject object = SavedTool::capturing(QStringLiteral("T"), ToolPlacementMode::stamp,
                                              {makeMarkup(MarkupKind::line, {{0, 0}, {1, 1}})}, 0)
                             .toJson();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    // Each spoiled object must throw JsonError; mode is matched with its case, so "Stamp" fails.
    QVERIFY_THROWS_EXCEPTION(JsonError, SavedTool::fromJson(object));
}

void TestSavedTool::migration_data()
{
    QTest::addColumn<qint64>("version");
    QTest::addColumn<bool>("reads");
    // Library formats up to 1 read, zero and negatives included; 2 is newer than this code reads.
    QTest::newRow("1") << qint64(1) << true;
    QTest::newRow("0") << qint64(0) << true;
    QTest::newRow("-3") << qint64(-3) << true;
    QTest::newRow("2") << qint64(2) << false;
}

void TestSavedTool::migration()
{
    QFETCH(qint64, version);
    QFETCH(bool, reads);
    // A format-1 callout gains the elbows of format 2 on the way.
    Markup callout = makeMarkup(MarkupKind::callout, {{0, 0}, {40, 20}, {80, 80}});
    callout.text = QStringLiteral("Note");
    callout.schemaVersion = 1;
    // makeDefault is at format 1; the row's version replaces it below.
    ToolLibrary library = ToolLibrary::makeDefault();
    library.sets.first().tools.append(
        SavedTool{QUuid::createUuid(), QStringLiteral("C"), ToolPlacementMode::stamp, {callout}, {}});
    library.schemaVersion = version;
    if (!reads) {
        try {
            // Migration must throw for a newer library; QFAIL fails the test if it returns.
            ToolLibrarySchema::migrate(library);
            QFAIL("migrated");
        } catch (const MarkupSchema::MigrationError& error) {
            // The message names the library's format and the highest format this code reads.
            QCOMPARE(error.description(),
                     QStringLiteral("This markup was saved by a newer version of Ambrelith (format 2; "
                                    "this version reads up to 1). Update Ambrelith to open it."));
        }
        return;
    }
    // migrate returns the migrated library, at format 1.
    const ToolLibrary migrated = ToolLibrarySchema::migrate(library);
    QCOMPARE(migrated.schemaVersion, 1);
    const Markup& read = migrated.sets.first().tools.first().markups.first();
    QCOMPARE(read.schemaVersion, 2);
    // The three-point callout comes back with four points.
    QCOMPARE(read.points.size(), 4);

    // A markup too new for this version ends the whole migration.
    library.sets.first().tools.first().markups.first().schemaVersion = 3;
    // Markup format 3 fails the migration even though the library's own format reads.
    QVERIFY_THROWS_EXCEPTION(MarkupSchema::MigrationError, ToolLibrarySchema::migrate(library));
}

QTEST_GUILESS_MAIN(TestSavedTool)
#include "TestSavedTool.moc"

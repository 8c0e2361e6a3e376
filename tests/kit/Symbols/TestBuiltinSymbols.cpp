// The built-in symbols: the shipped manifest and drawings, loading broken manifests from a
// folder, ink boxes, the choice of drawing by size, and how every shipped symbol looks.
#include "MarkupModel/Markup.h"
#include "Rendering/MarkupRenderer.h"
#include "Symbols/BuiltinSymbols.h"
#include "Symbols/SVGSymbolParser.h"

#include "Near.h"

#include "RenderTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList logged;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged.append(message);
}

// Runs load() on a folder, returning the symbols and collecting the lines it logs.
QList<BuiltinSymbol> loadLogged(const QString& folder, QStringList* lines)
{
    // Cleared before the handler goes in, so the captured lines hold only what this one load()
    // call logs and nothing from an earlier test.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const QList<BuiltinSymbol> symbols = BuiltinSymbols::load(folder);
    // The previous handler comes back before anything is compared, so later QTest output is no
    // longer swallowed into logged.
    qInstallMessageHandler(previous);
    *lines = logged;
    return symbols;
}

// The QFile closes when it leaves scope, so the bytes are on disk before load() reads the folder.
void write(const QDir& dir, const QString& name, const QByteArray& content)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A closed 20-unit square inside the 24-unit box: a valid drawing with ink, used for every file
// name that a manifest should load.
const QByteArray kSquare = "<svg><path d=\"M 2 2 L 22 2 L 22 22 L 2 22 Z\"/></svg>";

// Builds one manifest entry by plain concatenation with no escaping, so the arguments must not
// contain quotes or backslashes.
QByteArray entry(const QByteArray& name, const QByteArray& group, const QByteArray& id96, const QByteArray& id24)
{
    return "{\"name\":\"" + name + "\",\"group\":\"" + group + "\",\"id96\":\"" + id96 + "\",\"id24\":\"" + id24 +
           "\"}";
}

} // namespace

class TestBuiltinSymbols : public QObject
{
    Q_OBJECT

private slots:
    void shippedSymbolsAllLoad();
    void brokenManifests_data();
    void brokenManifests();
    void entries();
    void inkBoxes();
    void drawingBySize();
    void shippedSymbolsLook_data();
    void shippedSymbolsLook();
};

void TestBuiltinSymbols::shippedSymbolsAllLoad()
{
    // Every shipped entry loads from the resources, without a line in the log.
    logged.clear();
    // The handler is installed around all(), so anything all() logs on this call lands in logged.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const QList<BuiltinSymbol>& symbols = BuiltinSymbols::all();
    qInstallMessageHandler(previous);
    QVERIFY2(logged.isEmpty(), qPrintable(logged.join(u'\n')));

    QFile manifest(BuiltinSymbols::resourceFolder() + QStringLiteral("/symbols.json"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    // The entries are counted straight from the manifest, so any entry that was skipped while
    // loading makes the two sizes differ.
    const qsizetype entries = QJsonDocument::fromJson(manifest.readAll()).object().value("symbols").toArray().size();
    QCOMPARE(symbols.size(), entries);
    QVERIFY(symbols.size() >= 12);

    QSet<QString> keys;
    int profiles = 0;
    for (const BuiltinSymbol& symbol : symbols) {
        // Keys must be unique: a repeated key fails here and names the key.
        QVERIFY2(!keys.contains(symbol.key), qPrintable(symbol.key));
        keys.insert(symbol.key);
        profiles += symbol.group == SymbolGroup::profile;
        // Drawn inside the 24-unit box, strokes included.
        const QRectF box(0, 0, SymbolGeometry::boxSide, SymbolGeometry::boxSide);
        QVERIFY2(box.contains(symbol.inkBox), qPrintable(symbol.key));
        QVERIFY(symbol.inkBox.width() >= 10 && symbol.inkBox.height() >= 10);
        // Looking up each key must give back an equal copy of the same entry.
        QCOMPARE(BuiltinSymbols::symbol(symbol.key), std::optional<BuiltinSymbol>(symbol));
    }
    // Each side needs at least six: the profile entries, and every entry in any other group.
    QVERIFY(profiles >= 6 && symbols.size() - profiles >= 6);
    QCOMPARE(BuiltinSymbols::symbol(QStringLiteral("no-such-symbol")), std::nullopt);
    // Lookup is exact: an upper-cased key must not resolve.
    QCOMPARE(BuiltinSymbols::symbol(symbols.first().key.toUpper()), std::nullopt);
}

void TestBuiltinSymbols::brokenManifests_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("lines");
    // One line covers every failure of the manifest as a whole. Those rows expect no symbols at
    // all, rather than skipping single entries.
    const QString unavailable = "BuiltinSymbols: manifest missing or unreadable — built-in symbols unavailable";
    QTest::newRow("no manifest") << QByteArray() << QStringList() << QStringList{unavailable};
    QTest::newRow("not JSON") << QByteArray("{\"symbols\": [") << QStringList() << QStringList{unavailable};
    QTest::newRow("no symbols key") << QByteArray("{\"entries\": []}") << QStringList() << QStringList{unavailable};
    // A single entry with no id24 rejects the whole manifest, even though entry A would load on
    // its own.
    QTest::newRow("an entry without id24") << "{\"symbols\":[" + entry("A", "profile", "a96", "a96") +
                                                  ",{\"name\":\"B\",\"group\":\"profile\",\"id96\":\"a96\"}]}"
                                           << QStringList() << QStringList{unavailable};
    QTest::newRow("a box that is not numbers") << QByteArray("{\"symbols\":[{\"name\":\"A\",\"group\":\"profile\","
                                                             "\"id96\":\"a96\",\"id24\":\"a96\",\"box\":[\"x\"]}]}")
                                               << QStringList() << QStringList{unavailable};
    // Group names are matched with case: "Profile" is skipped with its own line, while Fine still
    // loads. Its key "b" comes from id96 "b96".
    QTest::newRow("group in other letters")
        << "{\"symbols\":[" + entry("Capital", "Profile", "a96", "a96") + "," +
               entry("Fine", "connection", "b96", "a96") + "]}"
        << QStringList{"b"} << QStringList{"BuiltinSymbols: failed to load Capital — symbol skipped"};
    // gone96.svg is never written and broken24.svg holds a curve path. Each is skipped with its
    // own line, in manifest order, and only Fine loads.
    QTest::newRow("missing and broken drawings")
        << "{\"symbols\":[" + entry("Gone", "profile", "gone96", "a96") + "," +
               entry("Broken", "profile", "a96", "broken24") + "," + entry("Fine", "profile", "a96", "a96") + "]}"
        << QStringList{"a"}
        << QStringList{"BuiltinSymbols: failed to load Gone — symbol skipped",
                       "BuiltinSymbols: failed to load Broken — symbol skipped"};
    // Second's id96 "a96" gives the key "a" again. The first entry keeps it and the second is
    // skipped.
    QTest::newRow("a second entry with one key")
        << "{\"symbols\":[" + entry("First", "profile", "a96", "a96") + "," +
               entry("Second", "connection", "a96", "b96") + "]}"
        << QStringList{"a"} << QStringList{"BuiltinSymbols: failed to load Second — symbol skipped"};
    // dot96.svg is a bare move with nothing drawn, which is a separate case with its own message.
    QTest::newRow("no ink") << "{\"symbols\":[" + entry("Dot", "profile", "dot96", "dot96") + "]}" << QStringList()
                            << QStringList{"BuiltinSymbols: Dot has no measurable ink — symbol skipped"};
    // A key is id96 with a trailing "96" dropped when present: "b" stays "b" and "a96" becomes
    // "a". Loaded symbols keep manifest order.
    QTest::newRow("keys from id96") << "{\"symbols\":[" + entry("Whole", "profile", "b", "a96") + "," +
                                           entry("Cut", "connection", "a96", "b") + "]}"
                                    << QStringList{"b", "a"} << QStringList();
}

void TestBuiltinSymbols::brokenManifests()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, lines);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // An empty manifest cell means no symbols.json is written at all, which is the "no manifest"
    // row.
    if (!manifest.isEmpty())
        write(dir, "symbols.json", manifest);
    // The same drawing files are written for every row, so only the manifest differs between rows.
    write(dir, "a96.svg", kSquare);
    write(dir, "b.svg", kSquare);
    write(dir, "b96.svg", kSquare);
    write(dir, "broken24.svg", "<svg><path d=\"M 0 0 C 1 1 2 2 3 3\"/></svg>");
    write(dir, "dot96.svg", "<svg><path d=\"M 5 5\"/></svg>");
    QStringList logLines;
    const QList<BuiltinSymbol> symbols = loadLogged(folder.path(), &logLines);
    QStringList loaded;
    for (const BuiltinSymbol& symbol : symbols)
        loaded.append(symbol.key);
    QCOMPARE(loaded, keys);
    QCOMPARE(logLines, lines);
}

void TestBuiltinSymbols::entries()
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    write(dir, "symbols.json",
          "{\"symbols\":[{\"name\":\"Plate\",\"group\":\"connection\",\"id96\":\"plate96\",\"id24\":\"plate24\","
          "\"box\":[0,0,24,12],\"note\":\"ignored\"}]}");
    write(dir, "plate96.svg", "<svg><path d=\"M 0 6 L 24 6 L 24 18 L 0 18 Z\" fill=\"none\"/></svg>");
    write(dir, "plate24.svg", "<svg><path d=\"M 2 12 L 22 12\" stroke=\"#000\" stroke-width=\"2\"/></svg>");
    QStringList lines;
    const QList<BuiltinSymbol> symbols = loadLogged(folder.path(), &lines);
    QVERIFY(lines.isEmpty());
    QCOMPARE(symbols.size(), 1);
    const BuiltinSymbol& plate = symbols.first();
    QCOMPARE(plate.key, QStringLiteral("plate"));
    QCOMPARE(plate.name, QStringLiteral("Plate"));
    QCOMPARE(plate.group, SymbolGroup::connection);
    // The manifest's "box" array comes through as referenceBox, in the same order.
    QCOMPARE(plate.referenceBox, std::optional<QList<double>>(QList<double>{0, 0, 24, 12}));
    // An invisible outline (no fill, no stroke) still measures: both drawings' ink together.
    QCOMPARE(plate.inkBox, QRectF(0, 6, 24, 12));
    // The detailed outline really is unfilled and has no stroke width, so its ink cannot come from
    // painting.
    QVERIFY(!plate.detail96.paths.first().isFilled && !plate.detail96.paths.first().strokeWidth);
}

void TestBuiltinSymbols::inkBoxes()
{
    // A horizontal line stroked 2 wide is 2 high; a circle's box is its curve's, not its
    // handles'.
    const SymbolGeometry line =
        SVGSymbolParser::parse("<path d=\"M 2 12 L 22 12\" stroke=\"#000\" stroke-width=\"2\"/>");
    // Stroke width 2 pads the line by 1 on every side: x 2..22 becomes 1..23, and y 12 becomes
    // 11..13.
    QCOMPARE(BuiltinSymbols::inkBounds(line), QRectF(1, 11, 22, 2));
    const SymbolGeometry circle =
        SVGSymbolParser::parse("<path d=\"M 22 12 A 10 10 0 0 1 2 12 A 10 10 0 0 1 22 12 Z\"/>");
    const QRectF box = BuiltinSymbols::inkBounds(circle);
    QVERIFY2(
        near(box.left(), 2, 1e-3) && near(box.top(), 2, 1e-3) && near(box.right(), 22, 1e-3) &&
            near(box.bottom(), 22, 1e-3),
        qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom())));
    // Empty geometry has no ink and gives a null rectangle.
    QVERIFY(BuiltinSymbols::inkBounds(SymbolGeometry()).isNull());
}

void TestBuiltinSymbols::drawingBySize()
{
    BuiltinSymbol symbol;
    SymbolPath path;
    // Only detail96 gets a path, so detail24 is empty yet must still be chosen at 32. The choice
    // goes by size, not by which drawing has content.
    path.segments = {SymbolSegment::move(0, 0)};
    symbol.detail96.paths = {path};
    // Sizes up to 32 take the simplified drawing, and 32.5 already takes the detailed one.
    QCOMPARE(&symbol.geometry(32), &symbol.detail24);
    QCOMPARE(&symbol.geometry(32.5), &symbol.detail96);
}

void TestBuiltinSymbols::shippedSymbolsLook_data()
{
    QTest::addColumn<double>("side");
    QTest::newRow("detailed") << 96.0;
    QTest::newRow("simplified") << 24.0;
}

void TestBuiltinSymbols::shippedSymbolsLook()
{
    // Each shipped symbol drawn by the renderer in a box of side points, four to a row.
    QFETCH(double, side);
    const QList<BuiltinSymbol>& symbols = BuiltinSymbols::all();
    // Each cell leaves an 8-point margin on every side of the symbol.
    const double cell = side + 16;
    const int columns = 4;
    // Rounds up, so a partly filled last row still gets space: 13 symbols make 4 rows.
    const int rows = int((symbols.size() + columns - 1) / columns);
    const QRectF page(0, 0, columns * cell, rows * cell);
    const QImage image = rendertest::raster(page, 0, [&](QPainter& painter) {
        for (qsizetype i = 0; i < symbols.size(); ++i) {
            const double x = (i % columns) * cell + 8;
            // Rows count from the page's bottom edge: row 0 takes the strip nearest y = page
            // height.
            const double y = page.height() - (i / columns + 1) * cell + 8;
            Markup markup;
            markup.kind = MarkupKind::symbol;
            markup.symbolName = symbols[i].key;
            // The two points are the opposite corners of the symbol's side-by-side box.
            markup.points = {PagePoint{x, y}, PagePoint{x + side, y + side}};
            markup.style.color = MarkupColor{0.11, 0.122, 0.137, 1};
            MarkupRenderer::draw(painter, markup, 0);
        }
    });
    QString why;
    // Each data row has its own reference image, "symbols-96" or "symbols-24".
    QVERIFY2(rendertest::matchesReference(QStringLiteral("symbols-%1").arg(int(side)), image, &why), qPrintable(why));
}

QTEST_MAIN(TestBuiltinSymbols)
#include "TestBuiltinSymbols.moc"

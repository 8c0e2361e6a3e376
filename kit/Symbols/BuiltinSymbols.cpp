/*
 * Builds the built-in symbol library. readManifest turns symbols.json into entries. load then
 * resolves each entry's group, parses its two SVG drawings through SVGSymbolParser with a per-load
 * cache, derives the key and a combined ink box, and drops any entry that fails a step, with a
 * warning. all() runs load once on the resource folder and keeps the result, and symbol() finds
 * keys through an index table built from that same unchanging list.
 */
#include "BuiltinSymbols.h"

#include "SVGSymbolParser.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtDebug>

namespace {

// One manifest record as read: the four required strings, and box only when it is present and is
// an array of numbers.
struct ManifestEntry
{
    QString name;
    QString group;
    QString id96;
    QString id24;
    std::optional<QList<double>> box;
};

// The manifest's entries; nothing when it is missing or any entry is malformed.
std::optional<QList<ManifestEntry>> readManifest(const QString& folder)
{
    // QFile opens resource paths (":/…") and plain file folders alike, so load works on either
    // kind.
    QFile file(QDir(folder).filePath(QStringLiteral("symbols.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue symbols = document.object().value(QStringLiteral("symbols"));
    if (!symbols.isArray())
        return std::nullopt;
    QList<ManifestEntry> entries;
    // An entry that is not an object, lacks one of the string fields, or has a non-numeric box
    // rejects the whole manifest, not just that entry.
    for (const QJsonValue& value : symbols.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        ManifestEntry entry;
        // The two arrays run in parallel: index i of keys names the JSON field that fills index i
        // of fields.
        QString* const fields[] = {&entry.name, &entry.group, &entry.id96, &entry.id24};
        const char* const keys[] = {"name", "group", "id96", "id24"};
        for (int i = 0; i < 4; ++i) {
            const QJsonValue field = object.value(QLatin1String(keys[i]));
            if (!field.isString())
                return std::nullopt;
            *fields[i] = field.toString();
        }
        const QJsonValue box = object.value(QStringLiteral("box"));
        // An absent or null box leaves entry.box empty; an empty array gives an empty list, which
        // is not the same as no box.
        if (!box.isUndefined() && !box.isNull()) {
            if (!box.isArray())
                return std::nullopt;
            QList<double> numbers;
            for (const QJsonValue& n : box.toArray()) {
                if (!n.isDouble())
                    return std::nullopt;
                numbers.append(n.toDouble());
            }
            entry.box = numbers;
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace

QString BuiltinSymbols::resourceFolder()
{
    return QStringLiteral(":/StructuralSymbols");
}

QRectF BuiltinSymbols::inkBounds(const SymbolGeometry& geometry)
{
    QRectF united;
    bool any = false;
    // Each path's outline bounds are grown by half the stroke width on every side. A width-2 line
    // from (2,12) to (22,12) has bounds (2,12)–(22,12) and becomes (1,11)–(23,13).
    for (const SymbolPath& path : geometry.paths) {
        QRectF bounds = path.painterPath().boundingRect();
        if (path.strokeWidth) {
            const double half = *path.strokeWidth / 2;
            bounds.adjust(-half, -half, half, half);
        }
        // A path of one point or a straight line has an empty box that still counts.
        if (!any) {
            united = bounds;
            any = true;
        } else {
            // The union is taken by min and max so boxes of zero width or height still widen it. A
            // line (0,5)–(10,5) joined with a dot at (3,20) reaches down to y 20.
            const double left = std::min(united.left(), bounds.left());
            const double top = std::min(united.top(), bounds.top());
            const double right = std::max(united.right(), bounds.right());
            const double bottom = std::max(united.bottom(), bounds.bottom());
            united = QRectF(left, top, right - left, bottom - top);
        }
    }
    // any stays false only when the drawing has no paths.
    return any ? united : QRectF();
}

QList<BuiltinSymbol> BuiltinSymbols::load(const QString& folder)
{
    const std::optional<QList<ManifestEntry>> manifest = readManifest(folder);
    // When the manifest fails, the whole library is empty rather than partial.
    if (!manifest) {
        qWarning().noquote() << "BuiltinSymbols: manifest missing or unreadable — built-in symbols unavailable";
        return {};
    }
    // Failures are cached too (as nullopt). An id shared by several entries is read and parsed at
    // most once and gives the same result for each.
    QHash<QString, std::optional<SymbolGeometry>> cache;
    const auto geometry = [&](const QString& id) -> std::optional<SymbolGeometry> {
        const auto cached = cache.constFind(id);
        if (cached != cache.constEnd())
            return *cached;
        std::optional<SymbolGeometry> result;
        QFile file(QDir(folder).filePath(id + QStringLiteral(".svg")));
        // A missing file and a ParseError both leave result empty, which later skips the entry
        // that uses it.
        if (file.open(QIODevice::ReadOnly)) {
            try {
                result = SVGSymbolParser::parse(QString::fromUtf8(file.readAll()));
            } catch (const SVGSymbolParser::ParseError&) {
                result.reset();
            }
        }
        cache.insert(id, result);
        return result;
    };

    QList<BuiltinSymbol> symbols;
    QSet<QString> keys;
    for (const ManifestEntry& entry : *manifest) {
        const std::optional<SymbolGroup> group = SymbolGroups::fromRawValue(entry.group);
        std::optional<SymbolGeometry> detail96;
        std::optional<SymbolGeometry> detail24;
        // detail24 is read only when the group is known and detail96 parsed.
        if (group) {
            detail96 = geometry(entry.id96);
            if (detail96)
                detail24 = geometry(entry.id24);
        }
        // The key is id96 without a trailing "96": "beam96" gives "beam", while an id without that
        // ending is used whole.
        const QString key = entry.id96.endsWith(QLatin1String("96")) ? entry.id96.chopped(2) : entry.id96;
        // A second entry under one key could never be found by it.
        if (!group || !detail96 || !detail24 || keys.contains(key)) {
            qWarning().noquote() << QStringLiteral("BuiltinSymbols: failed to load ") + entry.name +
                                        QStringLiteral(" — symbol skipped");
            continue;
        }
        // The ink box covers both drawings, so either level of detail fits inside it.
        const QRectF a = inkBounds(*detail96);
        const QRectF b = inkBounds(*detail24);
        // When one box is null the other stands alone. When both exist, the min/max union below
        // replaces this value.
        QRectF ink = a.isNull() ? b : (b.isNull() ? a : a.united(b));
        if (!a.isNull() && !b.isNull()) {
            // united() drops empty rectangles; a line's box must still count.
            const double left = std::min(a.left(), b.left());
            const double top = std::min(a.top(), b.top());
            ink = QRectF(left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top);
        }
        // The negated comparisons also reject NaN. A symbol whose combined ink is flat in either
        // direction is skipped.
        if (!(ink.width() > 0) || !(ink.height() > 0)) {
            qWarning().noquote() << QStringLiteral("BuiltinSymbols: ") + entry.name +
                                        QStringLiteral(" has no measurable ink — symbol skipped");
            continue;
        }
        // A key is recorded only once every check has passed, so a failed entry does not block a
        // later one with the same key.
        keys.insert(key);
        symbols.append(BuiltinSymbol{key, entry.name, *group, *detail96, *detail24, entry.box, ink});
    }
    return symbols;
}

const QList<BuiltinSymbol>& BuiltinSymbols::all()
{
    // Loaded once, by the first reader on any thread; never changed afterwards.
    static const QList<BuiltinSymbol> symbols = load(resourceFolder());
    return symbols;
}

std::optional<BuiltinSymbol> BuiltinSymbols::symbol(const QString& named)
{
    // Positions into all() stay valid because that list never changes. Keys are unique because
    // load skips repeats.
    static const QHash<QString, qsizetype> byKey = [] {
        QHash<QString, qsizetype> table;
        const QList<BuiltinSymbol>& symbols = all();
        for (qsizetype i = 0; i < symbols.size(); ++i)
            table.insert(symbols[i].key, i);
        return table;
    }();
    const auto it = byKey.constFind(named);
    if (it == byKey.constEnd())
        return std::nullopt;
    return all()[*it];
}

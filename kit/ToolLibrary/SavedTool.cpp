/*
 * Moves markups between sheet space and the tool library's own space and back, and stores and
 * hashes a tool. capturing shifts every point by the centre of the markups' combined bounds, puts
 * them on page 0 and, for box kinds, takes the sheet's quarter turns out of their turns. placed
 * undoes this: it scales about the origin, moves the points to the anchor and adds the target
 * sheet's turns back. It also gives fresh ids and one shared group. The prompt is recorded by the
 * stored markup's id, and placed maps it to that markup's new id.
 */
#include "SavedTool.h"

#include "MarkupModel/Hasher.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"

#include <QRectF>

#include <algorithm>

namespace {

// Whole quarter turns of a sheet rotation, truncated towards zero (45 gives 0, −90 gives −1).
int quarterTurns(int pageRotation)
{
    return pageRotation / 90;
}

// Maps any integer into 0..3, negatives included, because C++ % keeps the sign of the dividend: −1
// % 4 is −1, then (−1 + 4) % 4 gives 3.
int modulo4(qint64 value)
{
    return int(((value % 4) + 4) % 4);
}

// Zero turns are kept as absent, the same as a markup that was never turned.
std::optional<qint64> storedTurns(int turns)
{
    return turns == 0 ? std::nullopt : std::optional<qint64>(turns);
}

// The same centre with width and height exchanged: a box turned an odd number of quarter turns.
void swapBox(Markup& markup)
{
    // With fewer than two points there is no box to turn; otherwise the points become exactly two
    // opposite corners, and any further points are dropped.
    if (markup.points.size() < 2)
        return;
    const PageRect box = markup.geometryBounds();
    const double cx = box.x + box.width / 2;
    const double cy = box.y + box.height / 2;
    // Example: box x 0, y 0, width 10, height 4 has centre (5, 2); the new corners are (3, −3) and
    // (7, 7), a box 4 wide and 10 high around the same centre.
    markup.points = {PagePoint{cx - box.height / 2, cy - box.width / 2},
                     PagePoint{cx + box.height / 2, cy + box.width / 2}};
}

} // namespace

bool SavedTool::isQuarterTurnKind(MarkupKind kind)
{
    return kind == MarkupKind::snip || kind == MarkupKind::symbol || kind == MarkupKind::rebar ||
           kind == MarkupKind::steelProfile;
}

bool SavedTool::isPromptCandidate(const Markup& markup)
{
    const bool kind = markup.kind == MarkupKind::text || markup.kind == MarkupKind::callout ||
                      (markup.kind == MarkupKind::cloud && markup.cloudHasNote());
    return kind && markup.text && !markup.text->isEmpty();
}

SavedTool SavedTool::capturing(const QString& name, ToolPlacementMode mode, const QList<Markup>& markups,
                               int pageRotation)
{
    // The centre of the union of page-space bounds becomes the origin of tool space.
    const PageRect b = combinedBounds(markups);
    const double cx = b.x + b.width * 0.5;
    const double cy = b.y + b.height * 0.5;
    // Truncating division: 270 gives 3, −90 gives −1, and 45 gives 0, so a rotation that is not a
    // whole quarter turn counts only its whole quarters.
    const int q = quarterTurns(pageRotation);

    SavedTool tool;
    tool.name = name;
    tool.mode = mode;
    std::optional<QUuid> prompt;
    int candidates = 0;
    for (const Markup& source : markups) {
        Markup markup = source;
        for (PagePoint& p : markup.points)
            p = PagePoint{p.x - cx, p.y - cy};
        markup.pageIndex = 0;
        if (isQuarterTurnKind(markup.kind)) {
            // Turns relative to the sheet. Example: a symbol with 1 turn on a sheet at 270 degrees
            // (q 3) gives modulo4(1 − 3) = 2; placing it on a sheet at 90 degrees later gives
            // modulo4(2 + 1) = 3.
            markup.symbolTurns = storedTurns(modulo4(markup.symbolTurns.value_or(0) - modulo4(q)));
            // Also true for negative odd q, since −1 % 2 is −1, not 0.
            if (q % 2 != 0)
                swapBox(markup);
        }
        // Every candidate is counted, but only the last one's id is kept; it is used just when it
        // is the only one, so two or more candidates leave the tool without a prompt.
        if (isPromptCandidate(markup)) {
            ++candidates;
            prompt = markup.id;
        }
        tool.markups.append(markup);
    }
    if (candidates == 1)
        tool.promptMarkupID = prompt;
    return tool;
}

SavedTool::Placement SavedTool::placed(const PagePoint& at, qint64 pageIndex, double scale, int pageRotation) const
{
    Placement placement;
    // An empty tool gives an empty placement, and no group id is made.
    if (markups.isEmpty())
        return placement;
    // A lone markup gets no group; two or more share one id that is new on every call.
    const std::optional<QUuid> group = markups.size() >= 2 ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt;
    const int q = quarterTurns(pageRotation);
    for (const Markup& stored : markups) {
        Markup markup = stored;
        // Each placement is an independent copy: instance links and pin are cleared, and the id is
        // new. Placing the same tool twice therefore never gives two markups the same id.
        markup.instanceID.reset();
        markup.instanceMemberID.reset();
        markup.instanceFrame.reset();
        markup.id = QUuid::createUuid();
        markup.groupID = group;
        markup.pageIndex = pageIndex;
        markup.schemaVersion = MarkupSchema::current;
        markup.pinned.reset();
        const bool turns = isQuarterTurnKind(markup.kind);
        if (turns)
            markup.symbolTurns = storedTurns(modulo4(markup.symbolTurns.value_or(0) + modulo4(q)));
        for (PagePoint& p : markup.points)
            p = PagePoint{at.x + p.x * scale, at.y + p.y * scale};
        markup.applyUniformSizeScale(scale);
        if (turns && q % 2 != 0)
            swapBox(markup);
        // The prompt is found by the stored id that capturing kept, and is reported under the
        // fresh id.
        if (promptMarkupID && *promptMarkupID == stored.id)
            placement.promptMarkupID = markup.id;
        placement.markups.append(markup);
    }
    return placement;
}

PageRect SavedTool::combinedBounds(const QList<Markup>& markups)
{
    // No markups give the default rectangle.
    if (markups.isEmpty())
        return PageRect();
    QRectF united;
    bool first = true;
    for (const Markup& markup : markups) {
        // Degenerate rectangles (a line along an axis, a single point) still count.
        const PageRect b = markup.pageBounds(markup.geometryBounds());
        const QRectF r(b.x, b.y, b.width, b.height);
        // The first rectangle seeds the union, so no assumed starting box widens the result.
        if (first) {
            united = r;
            first = false;
            continue;
        }
        // The extremes are taken by hand so that a box of zero width or height still widens the
        // union. Example: (0, 0, 0, 0) and (10, 10, 5, 5) give (0, 0, 15, 15).
        const double left = std::min(united.left(), r.left());
        const double top = std::min(united.top(), r.top());
        const double right = std::max(united.right(), r.right());
        const double bottom = std::max(united.bottom(), r.bottom());
        united = QRectF(left, top, right - left, bottom - top);
    }
    return PageRect::fromQRectF(united);
}

QJsonObject SavedTool::toJson() const
{
    // The same five fields that fromJson reads back, with the same keys.
    return JsonObjectWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("mode"), mode)
        .set(QStringLiteral("markups"), markups)
        .set(QStringLiteral("promptMarkupID"), promptMarkupID)
        .object();
}

// Only promptMarkupID may be absent, which leaves the tool without a prompt. Stored markups keep
// whatever schema version they were written with.
SavedTool SavedTool::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    SavedTool tool;
    tool.id = reader.required<QUuid>(QStringLiteral("id"));
    tool.name = reader.required<QString>(QStringLiteral("name"));
    tool.mode = reader.required<ToolPlacementMode>(QStringLiteral("mode"));
    tool.markups = reader.required<QList<Markup>>(QStringLiteral("markups"));
    tool.promptMarkupID = reader.optional<QUuid>(QStringLiteral("promptMarkupID"));
    return tool;
}

// Hashes the same five fields that the defaulted == compares, so equal tools hash alike.
size_t qHash(const SavedTool& tool, size_t seed) noexcept
{
    return Hasher(seed).add(tool.id).add(tool.name).add(tool.mode).add(tool.markups).add(tool.promptMarkupID).value();
}

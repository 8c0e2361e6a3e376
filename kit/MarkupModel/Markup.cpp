/*
 * Implements Markup's coding: its JSON object form in both directions, byte encoding and decoding
 * built on that form, and a hash over the same fields in the same order. It also has small helpers
 * that build a group frame title and normalise symbol quarter turns and rotation angles. decode
 * parses the bytes, reads the record, and passes it through MarkupSchema::migrate before returning
 * it.
 */
#include "Markup.h"

#include "CanonicalJson.h"
#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"
#include "Measurement/PageCalibration.h"

#include <QStringList>

#include <cmath>

std::optional<QString> Markup::groupFrameTitle() const
{
    // Joins the group name and the calibration's scale label with an em dash, skipping whichever
    // is absent or empty. A name with a non-empty scale gives "name — scale"; with neither, the
    // result is nullopt.
    QStringList parts;
    if (groupName && !groupName->isEmpty())
        parts.append(*groupName);
    if (groupMMPerPoint) {
        const QString scale = PageCalibration{*groupMMPerPoint}.scaleLabel();
        if (!scale.isEmpty())
            parts.append(scale);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u2014 "));
}

std::optional<qint64> Markup::normalizedSymbolTurns(qint64 turns)
{
    // C++ % takes the dividend's sign, so the second modulo keeps the remainder in 0..3: -1 gives
    // (-1+4)%4 = 3, and 5 gives (1+4)%4 = 1. Whole turns such as -8 give 0 and read as absent.
    const qint64 r = ((turns % 4) + 4) % 4;
    if (r == 0)
        return std::nullopt;
    return r;
}

std::optional<double> Markup::normalizedRotation(double degrees)
{
    // NaN and infinity read as absent, and so does any angle within a millionth of a degree of a
    // full turn. For example, -90 gives an fmod of -90, and adding 360 gives 270. 720.0000001
    // leaves about 0.0000001, which is below the threshold, so it reads as nullopt.
    if (!std::isfinite(degrees))
        return std::nullopt;
    double r = std::fmod(degrees, 360.0); // takes the sign of degrees
    if (r < 0)
        r += 360;
    if (r < 0.000001 || r > 359.999999)
        return std::nullopt;
    return r;
}

QByteArray Markup::encodedJSON() const
{
    // Encodes through CanonicalJson::write, which decides key order, so the bytes do not depend on
    // the order of the set calls in toJson.
    return CanonicalJson::write(toJson());
}

Markup Markup::decode(const QByteArray& json)
{
    const QJsonObject object = CanonicalJson::parseObject(json);
    Markup decoded;
    try {
        // The first attempt runs while an UntrackedPaths guard is alive, which by the retry's
        // comment leaves paths untracked. A failure is therefore read again outside the guard, so
        // the error that escapes names where reading failed.
        CanonicalJson::UntrackedPaths fast;
        decoded = fromJson(object);
    } catch (const JsonError&) {
        decoded = fromJson(object); // again, for the error that names where it failed
    }
    // Callers get the record after MarkupSchema::migrate has run on it, not exactly as it was
    // read.
    return MarkupSchema::migrate(decoded);
}

QJsonObject Markup::toJson() const
{
    // An absent optional field leaves no key at all, never a null. Key order is the canonical
    // writer's business, not the order of these calls.
    return JsonObjectWriter()
        .set(QStringLiteral("schemaVersion"), schemaVersion)
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("groupID"), groupID)
        .set(QStringLiteral("pageIndex"), pageIndex)
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("points"), points)
        .set(QStringLiteral("style"), style)
        .set(QStringLiteral("text"), text)
        .set(QStringLiteral("label"), label)
        .set(QStringLiteral("fontSize"), fontSize)
        .set(QStringLiteral("number"), number)
        .set(QStringLiteral("pinned"), pinned)
        .set(QStringLiteral("measurement"), measurement)
        .set(QStringLiteral("symbolName"), symbolName)
        .set(QStringLiteral("symbolTurns"), symbolTurns)
        .set(QStringLiteral("symbolFlipped"), symbolFlipped)
        .set(QStringLiteral("rotation"), rotation)
        .set(QStringLiteral("snipData"), snipData)
        .set(QStringLiteral("snipSourcePageIndex"), snipSourcePageIndex)
        .set(QStringLiteral("snipSourceRect"), snipSourceRect)
        .set(QStringLiteral("snipSourcePolygon"), snipSourcePolygon)
        .set(QStringLiteral("snipRemovesBackground"), snipRemovesBackground)
        .set(QStringLiteral("snipTint"), snipTint)
        .set(QStringLiteral("rebarShape"), rebarShape)
        .set(QStringLiteral("profileDesignation"), profileDesignation)
        .set(QStringLiteral("cloudNoteStart"), cloudNoteStart)
        .set(QStringLiteral("table"), table)
        .set(QStringLiteral("triangle"), triangle)
        .set(QStringLiteral("rebarDims"), rebarDims)
        .set(QStringLiteral("snipSourceMMPerPoint"), snipSourceMMPerPoint)
        .set(QStringLiteral("groupName"), groupName)
        .set(QStringLiteral("groupMMPerPoint"), groupMMPerPoint)
        .set(QStringLiteral("groupFramed"), groupFramed)
        .set(QStringLiteral("instanceID"), instanceID)
        .set(QStringLiteral("instanceMemberID"), instanceMemberID)
        .set(QStringLiteral("instanceFrame"), instanceFrame)
        .object();
}

Markup Markup::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    Markup m;
    // Only schemaVersion, id, pageIndex, kind, points and style are required. Every other key may
    // be missing or null and reads as absent, and keys not asked for here are ignored.
    m.schemaVersion = reader.required<qint64>(QStringLiteral("schemaVersion"));
    m.id = reader.required<QUuid>(QStringLiteral("id"));
    m.groupID = reader.optional<QUuid>(QStringLiteral("groupID"));
    m.pageIndex = reader.required<qint64>(QStringLiteral("pageIndex"));
    m.kind = reader.required<MarkupKind>(QStringLiteral("kind"));
    m.points = reader.required<QList<PagePoint>>(QStringLiteral("points"));
    m.style = reader.required<MarkupStyle>(QStringLiteral("style"));
    m.text = reader.optional<QString>(QStringLiteral("text"));
    m.label = reader.optional<QString>(QStringLiteral("label"));
    m.fontSize = reader.optional<double>(QStringLiteral("fontSize"));
    m.number = reader.optional<qint64>(QStringLiteral("number"));
    m.pinned = reader.optional<bool>(QStringLiteral("pinned"));
    m.measurement = reader.optional<MeasurementInfo>(QStringLiteral("measurement"));
    m.symbolName = reader.optional<QString>(QStringLiteral("symbolName"));
    m.symbolTurns = reader.optional<qint64>(QStringLiteral("symbolTurns"));
    m.symbolFlipped = reader.optional<bool>(QStringLiteral("symbolFlipped"));
    m.rotation = reader.optional<double>(QStringLiteral("rotation"));
    m.snipData = reader.optional<QByteArray>(QStringLiteral("snipData"));
    m.snipSourcePageIndex = reader.optional<qint64>(QStringLiteral("snipSourcePageIndex"));
    m.snipSourceRect = reader.optional<PageRect>(QStringLiteral("snipSourceRect"));
    m.snipSourcePolygon = reader.optional<QList<PagePoint>>(QStringLiteral("snipSourcePolygon"));
    m.snipRemovesBackground = reader.optional<bool>(QStringLiteral("snipRemovesBackground"));
    m.snipTint = reader.optional<MarkupColor>(QStringLiteral("snipTint"));
    m.rebarShape = reader.optional<QString>(QStringLiteral("rebarShape"));
    m.profileDesignation = reader.optional<QString>(QStringLiteral("profileDesignation"));
    m.cloudNoteStart = reader.optional<qint64>(QStringLiteral("cloudNoteStart"));
    m.table = reader.optional<TableGrid>(QStringLiteral("table"));
    m.triangle = reader.optional<TriangleSpec>(QStringLiteral("triangle"));
    m.rebarDims = reader.optional<QMap<QString, double>>(QStringLiteral("rebarDims"));
    m.snipSourceMMPerPoint = reader.optional<double>(QStringLiteral("snipSourceMMPerPoint"));
    m.groupName = reader.optional<QString>(QStringLiteral("groupName"));
    m.groupMMPerPoint = reader.optional<double>(QStringLiteral("groupMMPerPoint"));
    m.groupFramed = reader.optional<bool>(QStringLiteral("groupFramed"));
    m.instanceID = reader.optional<QUuid>(QStringLiteral("instanceID"));
    m.instanceMemberID = reader.optional<QUuid>(QStringLiteral("instanceMemberID"));
    m.instanceFrame = reader.optional<InstanceFrame>(QStringLiteral("instanceFrame"));
    return m;
}

size_t qHash(const Markup& m, size_t seed) noexcept
{
    // Feeds each field toJson writes, in the same order, so values equal field by field hash
    // alike. Each optional adds a presence mark first, so an absent field and one holding a
    // default value hash differently.
    return Hasher(seed)
        .add(m.schemaVersion)
        .add(m.id)
        .add(m.groupID)
        .add(m.pageIndex)
        .add(m.kind)
        .add(m.points)
        .add(m.style)
        .add(m.text)
        .add(m.label)
        .add(m.fontSize)
        .add(m.number)
        .add(m.pinned)
        .add(m.measurement)
        .add(m.symbolName)
        .add(m.symbolTurns)
        .add(m.symbolFlipped)
        .add(m.rotation)
        .add(m.snipData)
        .add(m.snipSourcePageIndex)
        .add(m.snipSourceRect)
        .add(m.snipSourcePolygon)
        .add(m.snipRemovesBackground)
        .add(m.snipTint)
        .add(m.rebarShape)
        .add(m.profileDesignation)
        .add(m.cloudNoteStart)
        .add(m.table)
        .add(m.triangle)
        .add(m.rebarDims)
        .add(m.snipSourceMMPerPoint)
        .add(m.groupName)
        .add(m.groupMMPerPoint)
        .add(m.groupFramed)
        .add(m.instanceID)
        .add(m.instanceMemberID)
        .add(m.instanceFrame)
        .value();
}

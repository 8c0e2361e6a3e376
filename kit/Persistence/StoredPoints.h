#pragma once

#include "MarkupModel/PagePoint.h"

#include <QByteArray>
#include <QList>

#include <optional>

// A stored markup's points read straight from its record's text, without the parsed form of
// the whole record, which takes many times the points' own memory: a stroke of a million
// points is a list of a million JSON objects. Only the plain form every writer produces is
// read here ({"x": number, "y": number} in either order, white space anywhere JSON allows
// it); anything else (another key, an escape in a key, a number out of range) gives
// nothing, and the record is read whole as before.
class StoredPoints
{
public:
    StoredPoints() = delete;

    // The record with its top-level "points" list read out and replaced by an empty one.
    struct Split
    {
        QByteArray rest;
        QList<PagePoint> points;
    };
    // Nothing when the record is not a JSON object with one top-level "points" list in the
    // plain form; rest is then not checked here (it is parsed as any record is).
    static std::optional<Split> split(const QByteArray& json);
};

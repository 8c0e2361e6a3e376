#pragma once

#include <cstddef>

// One step of a built-in symbol's path, in symbol units (y down): a move or line to (x, y),
// an arc about (centerX, centerY) of radius from startAngle to endAngle (radians,
// increasing angles when sweepsPositive), or the close of the current subpath.
struct SymbolSegment
{
    enum class Kind {
        move,
        line,
        arc,
        close,
    };

    Kind kind = Kind::move;
    double x = 0;
    double y = 0;
    double centerX = 0;
    double centerY = 0;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool sweepsPositive = true;

    static SymbolSegment move(double x, double y) { return {Kind::move, x, y}; }
    static SymbolSegment line(double x, double y) { return {Kind::line, x, y}; }
    static SymbolSegment arc(double centerX, double centerY, double radius, double startAngle, double endAngle,
                             bool sweepsPositive)
    {
        return {Kind::arc, 0, 0, centerX, centerY, radius, startAngle, endAngle, sweepsPositive};
    }
    static SymbolSegment close() { return {Kind::close}; }

    bool operator==(const SymbolSegment&) const = default;
};

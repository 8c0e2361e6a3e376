/*
 * Builds a reproducible list of markups over a given sheet from a fixed seed, so every call with
 * the same arguments returns the same list. mixedMarkups picks each markup's case by i % 20, and
 * the case sets the kind, points and style variants. mixedMarkupColour and every other random
 * value draw from the one generator in a fixed order, so changing the order of draws changes the
 * whole list.
 */
#pragma once

// A reproducible mix of every markup kind over a sheet, for the benchmarks of drawing.

#include "MarkupModel/Markup.h"

#include <QList>
#include <QRectF>

#include <random>

// Takes one draw from rng, so calling it shifts every later random value in mixedMarkups.
inline MarkupColor mixedMarkupColour(std::mt19937& rng)
{
    static const MarkupColor palette[] = {{0.85, 0.1, 0.1, 1}, {0.1, 0.25, 0.75, 1}, {0.1, 0.55, 0.2, 1},
                                          {0.1, 0.1, 0.1, 1},  {0.9, 0.5, 0.0, 1},   {0.5, 0.1, 0.6, 1}};
    return palette[rng() % std::size(palette)];
}

inline QList<Markup> mixedMarkups(int count, const QRectF& sheet, qint64 pageIndex = 0)
{
    // Fixed seed on a local generator: separate calls don't disturb each other, and each repeats
    // exactly.
    std::mt19937 rng(20240611);
    // Anchors stay 40 points inside the top and left edges and 200 inside the right and bottom,
    // leaving room for b, which lies at most 160 right of and 96 below a. The sheet must be wider
    // and taller than 240 points for these ranges to be valid.
    std::uniform_real_distribution<double> x(sheet.left() + 40, sheet.right() - 200);
    std::uniform_real_distribution<double> y(sheet.top() + 40, sheet.bottom() - 200);
    std::uniform_real_distribution<double> size(20, 160);
    std::uniform_real_distribution<double> unit(0, 1);
    QList<Markup> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Markup m;
        m.pageIndex = pageIndex;
        // Colour and width are drawn for every markup, and some cases then overwrite them.
        m.style.color = mixedMarkupColour(rng);
        m.style.lineWidth = 0.5 + 2.5 * unit(rng);
        const PagePoint a{x(rng), y(rng)};
        const PagePoint b{a.x + size(rng), a.y + size(rng) * 0.6};
        // Each block of 20 markups repeats the same mix; for example, i = 47 gives case 7, an
        // ellipse, and i = 23 gives case 3, an arrow.
        switch (i % 20) {
        case 0:
        case 1: {
            // Even i (case 0) gives a highlighter, whose colour and width are replaced by a
            // half-opaque yellow 12-point stroke; odd i (case 1) gives a pen.
            m.kind = i % 2 ? MarkupKind::pen : MarkupKind::highlighter;
            if (m.kind == MarkupKind::highlighter) {
                m.style.color = {1, 0.85, 0, 1};
                m.style.lineWidth = 12;
                m.style.opacity = 0.5;
            }
            PagePoint p = a;
            // 30 points, each step moving 0 to 4 points right and up to 4 points up or down.
            for (int k = 0; k < 30; ++k) {
                m.points.append(p);
                p = {p.x + 4 * unit(rng), p.y + 8 * (unit(rng) - 0.5)};
            }
            break;
        }
        case 2:
        case 3:
            m.kind = i % 2 ? MarkupKind::arrow : MarkupKind::line;
            m.points = {a, b};
            // Only lines have i % 40 == 2 (i = 2, 42, 82, …), so every other line gets text; only
            // arrows have i % 60 == 3 (3, 63, …), so every third arrow is dashed.
            if (i % 40 == 2)
                m.style.lineText = LineText{QStringLiteral("GAS"), 0, 8};
            if (i % 60 == 3)
                m.style.linePattern = LinePattern::dashed;
            break;
        case 4:
        case 5:
        case 6:
            m.kind = MarkupKind::rectangle;
            m.points = {a, b};
            // The rules stack. For i = 24, the i % 3 fill is replaced at i % 6 by the stroke
            // colour with hatch kind 24 / 20 % 20 = 1. i = 36 also meets i % 9 and gets an 8-point
            // fillet.
            if (i % 3 == 0)
                m.style.fill = MarkupColor{0.85, 0.9, 1, 1};
            if (i % 6 == 0) {
                m.style.fill = m.style.color;
                m.style.hatch = Hatch{HatchKind(i / 20 % 20), 4, std::nullopt};
            }
            if (i % 9 == 0)
                m.style.corner = CornerStyle{CornerTreatment::fillet, 8};
            break;
        case 7:
            m.kind = MarkupKind::ellipse;
            m.points = {a, b};
            m.style.fill = MarkupColor{1, 0.9, 0.8, 1};
            break;
        case 8:
        case 9:
            m.kind = i % 2 ? MarkupKind::polygon : MarkupKind::polyline;
            // Four corners, with the last shifted 10 points right of a.
            m.points = {a, {b.x, a.y}, b, {a.x + 10, b.y}};
            if (m.kind == MarkupKind::polygon) {
                m.style.fill = m.style.color;
                m.style.hatch = Hatch{HatchKind::diagonal, 5, std::nullopt};
            } else {
                m.style.endEnding = LineEnding{LineEndingShape::closedArrow, 9};
            }
            break;
        case 10:
            m.kind = MarkupKind::textHighlight;
            m.style.color = {1, 0.9, 0.1, 1};
            m.points = {a, {b.x, a.y + 10}, {a.x, a.y - 14}, {b.x - 30, a.y - 4}};
            break;
        case 11:
        case 12:
            m.kind = i % 2 ? MarkupKind::callout : MarkupKind::text;
            m.points = {a, b};
            if (m.kind == MarkupKind::callout)
                m.points += {PagePoint{a.x - 60, a.y - 40}, PagePoint{a.x - 20, a.y - 20}};
            m.text = QStringLiteral("Check the bearing of this beam on site");
            m.style.borderColor = m.style.color;
            m.style.fill = MarkupColor{1, 1, 1, 1};
            break;
        case 13:
            m.kind = MarkupKind::cloud;
            m.points = {a, {b.x, a.y}, b, {a.x, b.y}};
            break;
        case 14:
        case 15: {
            m.kind = MarkupKind::measurement;
            MeasurementInfo info;
            info.mmPerPoint = 17.64;
            info.type = i % 2 ? MeasurementType::area : MeasurementType::length;
            m.measurement = info;
            // Area measurements get three points and length measurements two.
            m.points = i % 2 ? QList<PagePoint>{a, {b.x, a.y}, b} : QList<PagePoint>{a, b};
            break;
        }
        case 16:
            m.kind = MarkupKind::table;
            m.points = {a, {a.x + 150, a.y + 80}};
            break;
        case 17:
            m.kind = MarkupKind::triangle;
            m.points = {a, {b.x, a.y}, {b.x, b.y}};
            break;
        case 18:
            m.kind = MarkupKind::groupFrame;
            m.groupName = QStringLiteral("Stair 2");
            m.points = {a, b};
            break;
        // Only case 19 lands here: a count measurement with three points.
        default: {
            m.kind = MarkupKind::measurement;
            MeasurementInfo info;
            info.type = MeasurementType::count;
            m.measurement = info;
            m.points = {a, {a.x + 30, a.y}, {a.x + 60, a.y + 10}};
            break;
        }
        }
        list.append(m);
    }
    return list;
}

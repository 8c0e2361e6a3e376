/*
 * Holds named paper sizes in millimetres, converts them to whole page points, and picks the ISO
 * size nearest a page's long side. Both lists are function-local statics built on first call and
 * handed out by reference. blankTemplates copies iso() before appending, so it starts with the
 * same five A sizes.
 */
#include "SheetSize.h"

#include "MarkupModel/Hasher.h"
#include "PageCalibration.h"

#include <algorithm>
#include <cmath>

namespace {

double toPoints(double mm)
{
    // Example: A4's 297 mm / (25.4 / 72) = 841.89 gives 842 points, and 210 mm gives 595.28, so
    // 595.
    return std::round(mm / PageCalibration::paperMMPerPoint); // halves away from zero
}

} // namespace

QSizeF SheetSize::landscapePointSize() const
{
    return QSizeF(toPoints(longEdgeMM), toPoints(shortEdgeMM));
}

QSizeF SheetSize::portraitPointSize() const
{
    return QSizeF(toPoints(shortEdgeMM), toPoints(longEdgeMM));
}

const QList<SheetSize>& SheetSize::iso()
{
    static const QList<SheetSize> sizes{
        {QStringLiteral("A0"), 1189, 841}, {QStringLiteral("A1"), 841, 594}, {QStringLiteral("A2"), 594, 420},
        {QStringLiteral("A3"), 420, 297},  {QStringLiteral("A4"), 297, 210},
    };
    return sizes;
}

const QList<SheetSize>& SheetSize::blankTemplates()
{
    static const QList<SheetSize> sizes = [] {
        QList<SheetSize> all = iso();
        all.append({
            {QStringLiteral("A5"), 210, 148},
            {QStringLiteral("B0"), 1414, 1000},
            {QStringLiteral("B1"), 1000, 707},
            {QStringLiteral("B2"), 707, 500},
            {QStringLiteral("B3"), 500, 353},
            {QStringLiteral("B4"), 353, 250},
            {QStringLiteral("B5"), 250, 176},
        });
        return all;
    }();
    return sizes;
}

std::optional<SheetSize> SheetSize::bestMatch(const QSizeF& pageSizePoints)
{
    const QList<SheetSize>& sizes = iso();
    if (sizes.isEmpty())
        return std::nullopt;
    // Only the longer side is turned back into millimetres, so portrait and landscape pages of one
    // paper size match the same entry.
    const double longSide = std::max(pageSizePoints.width(), pageSizePoints.height());
    const double lengthMM = longSide * PageCalibration::paperMMPerPoint;
    const SheetSize* best = &sizes.first();
    double bestDifference = std::abs(best->longEdgeMM - lengthMM);
    for (const SheetSize& size : sizes) {
        const double difference = std::abs(size.longEdgeMM - lengthMM);
        // A strict < keeps the earlier entry on a tie, and iso() lists the largest size first.
        if (difference < bestDifference) {
            best = &size;
            bestDifference = difference;
        }
    }
    return *best;
}

size_t qHash(const SheetSize& size, size_t seed) noexcept
{
    return Hasher(seed).add(size.name).add(size.longEdgeMM).add(size.shortEdgeMM).value();
}

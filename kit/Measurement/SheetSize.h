#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <optional>

// A named paper size. Its identity is its name; equality compares all three fields.
struct SheetSize
{
    QString name;        // "A1"
    double longEdgeMM = 0;
    double shortEdgeMM = 0;

    QString id() const { return name; }

    // The size in page points with the long edge as width (landscape) or as height
    // (portrait), each edge rounded to the nearest whole point: A4 landscape is 842 × 595.
    QSizeF landscapePointSize() const;
    QSizeF portraitPointSize() const;
    QSizeF pointSize(bool portrait) const { return portrait ? portraitPointSize() : landscapePointSize(); }

    // A0 to A4, largest first: the sizes calibration offers.
    static const QList<SheetSize>& iso();
    // The sizes offered for new blank sheets: the ISO sizes, then A5 and B0 to B5.
    static const QList<SheetSize>& blankTemplates();
    // The ISO size whose long edge is nearest to the page's longer side; on a tie the
    // larger sheet. Orientation and the short side play no part.
    static std::optional<SheetSize> bestMatch(const QSizeF& pageSizePoints);

    bool operator==(const SheetSize&) const = default;
};

size_t qHash(const SheetSize& size, size_t seed = 0) noexcept;

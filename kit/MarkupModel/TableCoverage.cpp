/*
 * Answers lookups on a resolved coverage. Each lookup turns a slot into its row-major index
 * through slotIndex, reads the anchor slot recorded there in anchorIndex, and then finds or
 * compares anchors by that index. A slot outside anchorIndex yields nothing rather than an
 * out-of-range read.
 */
#include "TableCoverage.h"

#include "Hasher.h"

namespace {

std::optional<qint64> slotIndex(const TableCoverage& coverage, qint64 row, qint64 column)
{
    // Only the flat index is bounded, so a column past the last lands in the next row. With 3
    // columns, (0, 4) reads slot 4, which is (1, 1).
    const qint64 slot = row * coverage.columnCount + column;
    if (slot < 0 || slot >= coverage.anchorIndex.size())
        return std::nullopt;
    return slot;
}

} // namespace

std::optional<TableCoverage::Anchor> TableCoverage::anchor(qint64 row, qint64 column) const
{
    const auto slot = slotIndex(*this, row, column);
    if (!slot)
        return std::nullopt;
    const qint64 index = anchorIndex[*slot];
    // A linear scan that matches on the slot index that anchorIndex stores for each anchor.
    for (const Anchor& candidate : anchors) {
        if (candidate.index == index)
            return candidate;
    }
    return std::nullopt;
}

TableCellRef TableCoverage::anchorRef(qint64 row, qint64 column) const
{
    const auto found = anchor(row, column);
    return found ? found->ref() : TableCellRef{row, column};
}

bool TableCoverage::sameBlock(qint64 row1, qint64 column1, qint64 row2, qint64 column2) const
{
    const auto first = slotIndex(*this, row1, column1);
    const auto second = slotIndex(*this, row2, column2);
    return first && second && anchorIndex[*first] == anchorIndex[*second];
}

size_t qHash(const TableCoverage::Anchor& anchor, size_t seed) noexcept
{
    return Hasher(seed)
        .add(anchor.row)
        .add(anchor.column)
        .add(anchor.rowSpan)
        .add(anchor.columnSpan)
        .add(anchor.index)
        .value();
}

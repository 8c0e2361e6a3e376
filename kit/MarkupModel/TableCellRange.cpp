/*
 * Hashes a cell range by its anchor first, then its focus.
 */
#include "TableCellRange.h"

#include "Hasher.h"

size_t qHash(const TableCellRange& range, size_t seed) noexcept
{
    return Hasher(seed).add(range.anchor).add(range.focus).value();
}

#include "PdfFaults.h"

#include <atomic>

namespace {

// -1: off (or spent). Otherwise the number of operations that succeed before one fails.
std::atomic<int> remaining{-1};

} // namespace

void PdfFaults::failAfter(int operations)
{
    remaining = operations < 0 ? 0 : operations;
}

void PdfFaults::clear()
{
    remaining = -1;
}

bool PdfFaults::armed()
{
    return remaining.load() >= 0;
}

bool PdfFaults::nextFails()
{
    int value = remaining.load();
    while (value >= 0) {
        if (remaining.compare_exchange_weak(value, value - 1))
            return value == 0;
    }
    return false;
}

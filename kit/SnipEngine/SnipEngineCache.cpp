// The page cache: payloads parsed once per thread while the cache keeps them.
#include "SnipEngine.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"

#include <list>
#include <mutex>
#include <thread>

namespace {

// One parsed payload: the thread that parsed it (the only thread it is handed back to), the bytes
// it matches, and the document.
struct CachedPayload
{
    std::thread::id thread;
    QByteArray bytes;
    PdfDocument document;
};

// Most recently used first, across all threads.
constexpr std::size_t cacheEntries = 48;
constexpr qsizetype cacheBytes = 256 * 1024 * 1024;

std::mutex g_cacheLock;

std::list<CachedPayload>& cache()
{
    static std::list<CachedPayload> entries;
    return entries;
}

// Equal data pointers settle a match without comparing contents.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Copies of one markup share their bytes: compare the pointers before the contents.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

PdfPage firstPage(const PdfDocument& document)
{
    try {
        return document.page(0);
    } catch (const PdfError&) {
        return {};
    }
}

} // namespace

PdfPage SnipEngine::page(const QByteArray& payload)
{
    if (payload.isEmpty())
        return {};
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard lock(g_cacheLock);
        std::list<CachedPayload>& entries = cache();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // Only this thread's entries match; a hit moves to the front, and its document is
            // copied while the lock is held.
            if (it->thread != self || !sameBytes(it->bytes, payload))
                continue;
            entries.splice(entries.begin(), entries, it);
            const PdfDocument document = entries.front().document;
            return firstPage(document);
        }
    }
    // Parsed outside the lock, on this thread's own context.
    PdfDocument document;
    try {
        document = PdfDocument::openBytes(payload, QStringLiteral("snip"));
    } catch (const PdfError&) {
        return {};
    }
    const PdfPage first = firstPage(document);
    if (first.isNull())
        return {};
    // Evicted entries are destroyed on return, after the lock is released.
    std::list<CachedPayload> evicted; // dropped after the lock is released
    {
        std::lock_guard lock(g_cacheLock);
        std::list<CachedPayload>& entries = cache();
        entries.push_front({self, payload, document});
        qsizetype total = 0;
        std::size_t count = 0;
        for (auto it = entries.begin(); it != entries.end();) {
            total += it->bytes.size();
            ++count;
            // count > 1 always keeps the newest entry, even one larger than cacheBytes. Because
            // total only grows down the list, once it passes cacheBytes every later entry goes
            // too: a 300 MiB newest entry evicts all older ones.
            if (count > 1 && (count > cacheEntries || total > cacheBytes)) {
                auto next = std::next(it);
                evicted.splice(evicted.end(), entries, it);
                it = next;
            } else {
                ++it;
            }
        }
    }
    return first;
}

void SnipEngine::clearPageCache()
{
    // Declared before the guard, so the entries are destroyed after the lock is released.
    std::list<CachedPayload> dropped;
    std::lock_guard lock(g_cacheLock);
    dropped.splice(dropped.end(), cache());
}

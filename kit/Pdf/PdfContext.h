#pragma once

#include <cstddef>
#include <functional>
#include <memory>

struct fz_context;

// Owner of one MuPDF context. The process has one main context (for the open documents,
// used on the main thread only); a worker thread clones it and works on its own clone,
// never on the open documents' objects. MuPDF's locks live in the main context's owner.
class PdfContext
{
public:
    // The main thread's context, created on first use (the thread that first asks for it
    // counts as the main thread).
    static PdfContext& main();
    // The context of the calling thread: the main context on the main thread, elsewhere a
    // clone made on the thread's first call and dropped when the thread ends. The layer's
    // classes work through it, so a document opened on a worker (its own copy, from bytes)
    // is read and rendered there with that worker's context. A document still belongs to
    // the thread that opened it.
    static PdfContext& current();

    // A fresh context sharing the main one's store and fonts, for one worker thread.
    std::unique_ptr<PdfContext> clone() const;
    // A context sharing nothing with the others: its own store (of at most storeBytes) and
    // fonts, and no lock between it and them. MuPDF takes one process-wide lock for every
    // allocation of every context cloned from the main one, so threads working on clones
    // wait for each other on dense sheets; one that reads only a document of its own
    // (opened from bytes under it) runs unhindered on such a context. It may move between
    // threads, but is used by one thread at a time.
    static std::unique_ptr<PdfContext> independent(std::size_t storeBytes);
    // Runs work with context as the calling thread's current() (then restores the one
    // before): what it opens belongs to that context, and is dropped under it too.
    static void withContext(PdfContext& context, const std::function<void()>& work);

    ~PdfContext();
    PdfContext(const PdfContext&) = delete;
    PdfContext& operator=(const PdfContext&) = delete;

    fz_context* raw() const { return m_ctx; }

private:
    explicit PdfContext(fz_context* ctx) : m_ctx(ctx) {}
    fz_context* m_ctx;
};

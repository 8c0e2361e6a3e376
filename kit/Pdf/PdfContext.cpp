/*
 * Sets up MuPDF contexts. A lazily made main context shares its mutex-backed locks with clones.
 * Independent contexts have their own store and no locks. current() picks, in this order: the
 * context that withContext installed for this thread, the main context on the thread that first
 * made it, or a thread-local clone of the main context. withContext installs a context for one
 * callable and restores the previous one even if the callable throws.
 */
#include "PdfContext.h"

#include <mupdf/fitz.h>

#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// There is one mutex per MuPDF lock index. The main context and its clones share the store, and
// these locks serialise access to it.
std::mutex g_locks[FZ_LOCK_MAX];

void lockFn(void*, int lock) { g_locks[lock].lock(); }
void unlockFn(void*, int lock) { g_locks[lock].unlock(); }

fz_locks_context g_lockContext = {nullptr, lockFn, unlockFn};

std::thread::id g_mainThread;

// The context withContext() set for this thread, if any.
thread_local PdfContext* t_override = nullptr;

} // namespace

PdfContext& PdfContext::main()
{
    static PdfContext* instance = [] {
        fz_context* ctx = fz_new_context(nullptr, &g_lockContext, FZ_STORE_DEFAULT);
        if (!ctx)
            throw std::runtime_error("Could not start the PDF engine.");
        // A failure to register the document handlers is ignored, and the context is still
        // returned.
        fz_try(ctx) { fz_register_document_handlers(ctx); }
        fz_catch(ctx) {}
        // MuPDF prints warnings about repaired files to stderr; the layer reports errors itself.
        fz_set_warning_callback(ctx, [](void*, const char*) {}, nullptr);
        fz_set_error_callback(ctx, [](void*, const char*) {}, nullptr);
        // The thread recorded here is whichever thread first calls main() or independent(), not
        // necessarily the program's first thread.
        g_mainThread = std::this_thread::get_id();
        return new PdfContext(ctx);
    }();
    return *instance;
}

PdfContext& PdfContext::current()
{
    if (t_override)
        return *t_override;
    PdfContext& mainContext = main();
    if (std::this_thread::get_id() == g_mainThread)
        return mainContext;
    // Made on the first call from each other thread and dropped when that thread ends.
    thread_local std::unique_ptr<PdfContext> own = mainContext.clone();
    return *own;
}

std::unique_ptr<PdfContext> PdfContext::clone() const
{
    fz_context* ctx = fz_clone_context(m_ctx);
    if (!ctx)
        throw std::runtime_error("Could not clone the PDF engine's context.");
    return std::unique_ptr<PdfContext>(new PdfContext(ctx));
}

std::unique_ptr<PdfContext> PdfContext::independent(std::size_t storeBytes)
{
    main(); // the main thread is known before any worker asks
    // Passes no lock functions and uses its own store of storeBytes, so it shares nothing with the
    // main context.
    fz_context* ctx = fz_new_context(nullptr, nullptr, storeBytes);
    if (!ctx)
        throw std::runtime_error("Could not start a PDF engine of its own.");
    fz_try(ctx) { fz_register_document_handlers(ctx); }
    fz_catch(ctx) {}
    // As the main context: MuPDF's warnings stay off stderr.
    fz_set_warning_callback(ctx, [](void*, const char*) {}, nullptr);
    fz_set_error_callback(ctx, [](void*, const char*) {}, nullptr);
    return std::unique_ptr<PdfContext>(new PdfContext(ctx));
}

void PdfContext::withContext(PdfContext& context, const std::function<void()>& work)
{
    struct Restore
    {
        PdfContext* previous;
        // Restores the previous override on normal return and on exception, so nested withContext
        // calls unwind in order.
        ~Restore() { t_override = previous; }
    } restore{t_override};
    t_override = &context;
    work();
}

PdfContext::~PdfContext()
{
    fz_drop_context(m_ctx);
}

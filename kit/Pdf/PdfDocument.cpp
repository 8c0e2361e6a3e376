#include "PdfDocument.h"

#include "PdfContext.h"
#include "PdfGuard.h"
#include "PdfPage.h"

#include <mupdf/pdf.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// A named namespace, not an anonymous one: the document's own state holds a stamp, and that
// state has linkage of its own.
namespace pdfdocumentfile {

// What tells one state of a file from another without reading it: where it lives, its
// size and its modification time to the nanosecond.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }

    static std::optional<FileStamp> of(const QString& path)
    {
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return std::nullopt;
        return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }

    // The file a path names, through symbolic links; the absolute path when it does not exist.
    static QString canonical(const QString& path)
    {
        const QFileInfo info(path);
        const QString resolved = info.canonicalFilePath();
        return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
    }
};

} // namespace pdfdocumentfile

using pdfdocumentfile::FileStamp;

struct PdfDocument::Impl
{
    pdf_document* doc = nullptr;
    QByteArray bytes; // keeps the memory of a document opened from bytes alive
    QString path;
    QString name;
    bool divergedFromDisk = false;
    quint64 annotationListsStamp = 0;
    int droppedAnnotationEntries = 0;
    std::optional<QByteArray> contentSnapshot; // until the page structure changes
    // Whether the pages are still those of bytes: the snapshot is then bytes themselves.
    bool pagesAsRead = true;
    // The file the document was read from or last written to, and how it looked then.
    QString stampedPath;
    std::optional<FileStamp> stamp;

    ~Impl() { pdf_drop_document(PdfContext::current().raw(), doc); }
};

namespace {

using pdfguard::ctx;

// Opening steps shared by files and bytes; checks that the result is usable.
void checkOpened(pdf_document* doc, const QString& name)
{
    bool needsPassword = false;
    int pages = -1;
    pdfguard::attempt(ctx(), [&] {
        needsPassword = pdf_needs_password(ctx(), doc);
        if (!needsPassword)
            pages = pdf_count_pages(ctx(), doc);
    });
    if (needsPassword) {
        pdf_drop_document(ctx(), doc);
        throw PdfError(PdfError::Kind::NeedsPassword,
                       QStringLiteral("%1 is protected by a password.").arg(name));
    }
    if (pages <= 0) {
        pdf_drop_document(ctx(), doc);
        throw PdfError(PdfError::Kind::Damaged,
                       pages < 0 ? QStringLiteral("%1 could not be read as a PDF: its page tree is damaged.").arg(name)
                                 : QStringLiteral("%1 could not be read as a PDF: it has no pages.").arg(name));
    }
}

// MuPDF repairs a damaged file the first time it meets an object it cannot read, by reading
// the file's bytes again into a new table of objects: after an edit, that drops every change
// made in memory since the drawing opened (the markups drawn, the annotation lists they
// joined), and a save would write the drawing without them. Every object is read once as
// the drawing opens, so that such a repair happens before the first change, or never.
// True when that repaired the file.
bool readEveryObject(pdf_document* doc)
{
    if (pdf_was_repaired(ctx(), doc))
        return false;
    for (int num = 1; num < pdf_xref_len(ctx(), doc) && !pdf_was_repaired(ctx(), doc); ++num) {
        pdfguard::attempt(ctx(), [&] { pdf_drop_obj(ctx(), pdf_load_object(ctx(), doc, num)); });
    }
    return pdf_was_repaired(ctx(), doc);
}

// A new empty page of the size MuPDF shows for a page it cannot read, under parent.
pdf_obj* newEmptyPage(fz_context* c, pdf_document* doc, pdf_obj* parent)
{
    pdf_obj* page = pdf_new_dict(c, doc, 4);
    fz_try(c)
    {
        pdf_dict_put(c, page, PDF_NAME(Type), PDF_NAME(Page));
        pdf_dict_put_rect(c, page, PDF_NAME(MediaBox), fz_make_rect(0, 0, 612, 792));
        pdf_dict_put(c, page, PDF_NAME(Parent), parent);
    }
    fz_catch(c)
    {
        pdf_drop_obj(c, page);
        fz_rethrow(c);
    }
    return page;
}

// Puts an empty page in the place of entry i of kids (node's), which cannot be read: under
// the entry's own number when it has one, so that whatever names it finds the page.
void replaceUnreadableKid(fz_context* c, pdf_document* doc, pdf_obj* node, pdf_obj* kids, int i)
{
    pdf_obj* kid = pdf_array_get(c, kids, i);
    pdf_obj* page = newEmptyPage(c, doc, node);
    fz_try(c)
    {
        const int num = pdf_is_indirect(c, kid) ? pdf_to_num(c, kid) : 0;
        if (num > 0 && num < pdf_xref_len(c, doc))
            pdf_update_object(c, doc, num, page);
        else
            pdf_array_put_drop(c, kids, i, pdf_add_object(c, doc, page));
    }
    fz_always(c) pdf_drop_obj(c, page);
    fz_catch(c) fz_rethrow(c);
}

// Gives every page of the tree under node that cannot be read (a reference to nothing, or
// to something that is no dictionary: MuPDF shows it as an empty sheet) an empty page in its
// place, so that the sheet can take markups and every reader finds a page there. A Kids
// entry that is no dictionary counts as a page, as MuPDF counts it.
void mendUnreadablePages(fz_context* c, pdf_document* doc, pdf_obj* node, int depth)
{
    pdf_obj* kids = pdf_dict_get(c, node, PDF_NAME(Kids));
    if (depth > 64 || pdf_mark_obj(c, node))
        return;
    fz_try(c)
    {
        for (int i = 0, n = pdf_array_len(c, kids); i < n; ++i) {
            pdf_obj* kid = pdf_array_get(c, kids, i);
            if (pdf_is_dict(c, kid)) {
                pdf_obj* type = pdf_dict_get(c, kid, PDF_NAME(Type));
                if (type ? pdf_name_eq(c, type, PDF_NAME(Pages))
                         : pdf_dict_get(c, kid, PDF_NAME(Kids)) && !pdf_dict_get(c, kid, PDF_NAME(MediaBox)))
                    mendUnreadablePages(c, doc, kid, depth + 1);
                continue;
            }
            replaceUnreadableKid(c, doc, node, kids, i);
        }
    }
    fz_always(c) pdf_unmark_obj(c, node);
    fz_catch(c) fz_rethrow(c);
}

// The pages under node in their order, as a tolerant walk finds them (a Kids that is no
// array holds none, a node met twice is left).
void collectPages(fz_context* c, pdf_obj* node, int depth, QList<pdf_obj*>& pages)
{
    if (depth > 64 || pdf_mark_obj(c, node))
        return;
    fz_try(c)
    {
        pdf_obj* kids = pdf_dict_get(c, node, PDF_NAME(Kids));
        for (int i = 0, n = pdf_array_len(c, kids); i < n; ++i) {
            pdf_obj* kid = pdf_array_get(c, kids, i);
            pdf_obj* type = pdf_dict_get(c, kid, PDF_NAME(Type));
            if (type ? pdf_name_eq(c, type, PDF_NAME(Pages))
                     : pdf_dict_get(c, kid, PDF_NAME(Kids)) && !pdf_dict_get(c, kid, PDF_NAME(MediaBox)))
                collectPages(c, kid, depth + 1, pages);
            else if (pdf_is_dict(c, kid))
                pages.append(kid);
        }
    }
    fz_always(c) pdf_unmark_obj(c, node);
    fz_catch(c) fz_rethrow(c);
}

// When some sheet the page tree counts cannot be found in it (counts that disagree with the
// kids, a Kids that is no array): every page found is put straight under the root, in its
// order and with what it inherited, and empty pages make up the count, so that every sheet
// shown can be read, by MuPDF and every other reader.
void mendPageTree(fz_context* c, pdf_document* doc)
{
    const int count = pdf_count_pages(c, doc);
    bool sound = true;
    for (int i = 0; i < count && sound; ++i) {
        fz_try(c) pdf_lookup_page_obj(c, doc, i);
        fz_catch(c) sound = false;
    }
    if (sound)
        return;
    pdf_obj* root = pdf_dict_getp(c, pdf_trailer(c, doc), "Root/Pages");
    QList<pdf_obj*> pages;
    collectPages(c, root, 0, pages);
    pdf_obj* kids = pdf_new_array(c, doc, std::max(count, 1));
    fz_try(c)
    {
        for (pdf_obj* page : std::as_const(pages)) {
            pdf_flatten_inheritable_page_items(c, page);
            pdf_array_push(c, kids, page);
        }
        for (pdf_obj* page : std::as_const(pages))
            pdf_dict_put(c, page, PDF_NAME(Parent), root);
        while (pdf_array_len(c, kids) < count) {
            pdf_obj* page = newEmptyPage(c, doc, root);
            pdf_array_push_drop(c, kids, pdf_add_object_drop(c, doc, page));
        }
        pdf_dict_put(c, root, PDF_NAME(Kids), kids);
        pdf_dict_put_int(c, root, PDF_NAME(Count), pdf_array_len(c, kids));
    }
    fz_always(c) pdf_drop_obj(c, kids);
    fz_catch(c) fz_rethrow(c);
}

PdfError::Kind kindOfOpenError(const QByteArray& head)
{
    return head.contains("%PDF-") ? PdfError::Kind::Damaged : PdfError::Kind::NotPdf;
}

} // namespace

PdfDocument PdfDocument::open(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PdfError(PdfError::Kind::Io, QStringLiteral("%1 could not be opened: %2").arg(name, file.errorString()));
    // The whole file is read now: MuPDF reads objects lazily, and a file that another
    // program rewrites while the drawing is open must not leak into it (a save would
    // write the new file's objects under the old structure).
    const std::optional<FileStamp> stamp = FileStamp::of(path);
    const QByteArray bytes = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (readFailed)
        throw PdfError(PdfError::Kind::Io, QStringLiteral("%1 could not be read: %2").arg(name, readError));
    if (bytes.isEmpty())
        throw PdfError(PdfError::Kind::NotPdf,
                       QStringLiteral("%1 could not be read as a PDF: the file is empty.").arg(name));
    PdfDocument document = openBytes(bytes, name);
    document.m_impl->path = path;
    document.m_impl->stampedPath = FileStamp::canonical(path);
    document.m_impl->stamp = stamp;
    return document;
}

PdfDocument PdfDocument::openBytes(const QByteArray& bytes, const QString& name)
{
    if (bytes.isEmpty())
        throw PdfError(PdfError::Kind::NotPdf, QStringLiteral("%1 could not be read as a PDF: it is empty.").arg(name));
    auto impl = std::make_shared<Impl>();
    impl->bytes = bytes;
    impl->name = name;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(impl->bytes.constData());
    const size_t size = size_t(impl->bytes.size());
    const auto openDocument = [&] {
        pdf_document* opened = nullptr;
        fz_stream* stream = nullptr;
        pdfguard::run(ctx(), kindOfOpenError(bytes.left(1024)),
                      QStringLiteral("%1 could not be read as a PDF.").arg(name), [&] {
                          stream = fz_open_memory(ctx(), data, size);
                          fz_try(ctx())
                          {
                              opened = pdf_open_document_with_stream(ctx(), stream);
                          }
                          fz_always(ctx())
                          {
                              fz_drop_stream(ctx(), stream);
                          }
                          fz_catch(ctx())
                          {
                              fz_rethrow(ctx());
                          }
                      });
        checkOpened(opened, name);
        return opened;
    };
    pdf_document* doc = openDocument();
    int pages = 1;
    if (readEveryObject(doc) && !pdfguard::attempt(ctx(), [&] { pages = pdf_count_pages(ctx(), doc); }))
        pages = 0;
    if (pages <= 0) {
        // The repair found no page where the damaged table names some: the drawing opens as
        // the table names it, and is never repaired later (which would drop what was
        // changed in memory); what cannot be read shows empty.
        pdf_drop_document(ctx(), doc);
        doc = openDocument();
        doc->repair_attempted = 1;
    }
    pdfguard::attempt(ctx(), [&] {
        mendUnreadablePages(ctx(), doc, pdf_dict_getp(ctx(), pdf_trailer(ctx(), doc), "Root/Pages"), 0);
    });
    pdfguard::attempt(ctx(), [&] { mendPageTree(ctx(), doc); });
    impl->doc = doc;
    return PdfDocument(impl);
}

PdfDocument PdfDocument::create()
{
    pdf_document* doc = nullptr;
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not create a PDF document."),
                  [&] { doc = pdf_create_document(ctx()); });
    auto impl = std::make_shared<Impl>();
    impl->doc = doc;
    impl->name = QStringLiteral("Untitled.pdf");
    return PdfDocument(impl);
}

QString PdfDocument::path() const { return m_impl ? m_impl->path : QString(); }
QString PdfDocument::displayName() const { return m_impl ? m_impl->name : QString(); }

int PdfDocument::pageCount() const
{
    if (!m_impl)
        return 0;
    int n = 0;
    pdfguard::attempt(ctx(), [&] { n = pdf_count_pages(ctx(), m_impl->doc); });
    return n;
}

PdfPage PdfDocument::page(int index) const
{
    if (!m_impl || index < 0 || index >= pageCount())
        throw PdfError(PdfError::Kind::Other, QStringLiteral("There is no page %1 in %2.").arg(index + 1).arg(displayName()));
    pdf_obj* obj = nullptr;
    pdfguard::run(ctx(), PdfError::Kind::Damaged,
                  QStringLiteral("Page %1 of %2 could not be read.").arg(index + 1).arg(displayName()),
                  [&] { obj = pdf_lookup_page_obj(ctx(), m_impl->doc, index); });
    return PdfPage(m_impl, PdfObject::keep(obj));
}

QList<PdfPage> PdfDocument::pages() const
{
    QList<PdfPage> result;
    const int n = pageCount();
    result.reserve(n);
    for (int i = 0; i < n; ++i)
        result.append(page(i));
    return result;
}

PdfObject PdfDocument::catalog() const
{
    if (!m_impl)
        return {};
    pdf_obj* obj = nullptr;
    pdfguard::attempt(ctx(), [&] { obj = pdf_dict_get(ctx(), pdf_trailer(ctx(), m_impl->doc), PDF_NAME(Root)); });
    return PdfObject::keep(obj);
}

PdfObject PdfDocument::trailer() const
{
    return m_impl ? PdfObject::keep(pdf_trailer(ctx(), m_impl->doc)) : PdfObject();
}

PdfObject PdfDocument::addDictionary() const
{
    pdf_obj* obj = nullptr;
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not add a PDF object."),
                  [&] { obj = pdf_add_new_dict(ctx(), m_impl->doc, 8); });
    return PdfObject::adopt(obj);
}

PdfObject PdfDocument::addObject(const PdfObject& object) const
{
    pdf_obj* obj = nullptr;
    pdf_obj* raw = object.raw();
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not add a PDF object."),
                  [&] { obj = pdf_add_object(ctx(), m_impl->doc, raw); });
    return PdfObject::adopt(obj);
}

PdfObject PdfDocument::newDictionary() const
{
    pdf_obj* obj = nullptr;
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not make a PDF object."),
                  [&] { obj = pdf_new_dict(ctx(), m_impl->doc, 4); });
    return PdfObject::adopt(obj);
}

PdfObject PdfDocument::newArray() const
{
    pdf_obj* obj = nullptr;
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not make a PDF object."),
                  [&] { obj = pdf_new_array(ctx(), m_impl->doc, 4); });
    return PdfObject::adopt(obj);
}

PdfObject PdfDocument::resolve(const PdfObject& object) const
{
    return PdfObject::keep(pdf_resolve_indirect(ctx(), object.raw()));
}

namespace {

pdf_write_options toMupdf(const PdfDocument::WriteOptions& options)
{
    pdf_write_options o;
    std::memset(&o, 0, sizeof o);
    o.do_incremental = 0;
    o.do_garbage = options.garbage;
    o.do_compress = options.compress ? 1 : 0;
    o.do_compress_images = options.compress ? 1 : 0;
    o.do_compress_fonts = options.compress ? 1 : 0;
    return o;
}

// An output onto a file the caller holds open; it stays open when the output is dropped.
struct DescriptorOutput
{
    int fd;
};

void descriptorWrite(fz_context* ctx, void* state, const void* data, size_t size)
{
    const int fd = static_cast<DescriptorOutput*>(state)->fd;
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write: %s", std::strerror(errno));
        }
        at += written;
        size -= size_t(written);
    }
}

void descriptorSeek(fz_context* ctx, void* state, int64_t offset, int whence)
{
    if (::lseek(static_cast<DescriptorOutput*>(state)->fd, off_t(offset), whence) < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(errno));
}

int64_t descriptorTell(fz_context* ctx, void* state)
{
    const off_t at = ::lseek(static_cast<DescriptorOutput*>(state)->fd, 0, SEEK_CUR);
    if (at < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot tell: %s", std::strerror(errno));
    return int64_t(at);
}

} // namespace

void PdfDocument::writeTo(int fileDescriptor, const WriteOptions& options) const
{
    const pdf_write_options o = toMupdf(options);
    DescriptorOutput state{fileDescriptor};
    pdfguard::run(ctx(), PdfError::Kind::Io, QStringLiteral("Could not write %1.").arg(displayName()), [&] {
        fz_output* out = fz_new_output(ctx(), 1 << 16, &state, descriptorWrite, nullptr, nullptr);
        out->seek = descriptorSeek;
        out->tell = descriptorTell;
        fz_try(ctx())
        {
            pdf_write_document(ctx(), m_impl->doc, out, &o);
            fz_close_output(ctx(), out);
        }
        fz_always(ctx()) { fz_drop_output(ctx(), out); }
        fz_catch(ctx()) { fz_rethrow(ctx()); }
    });
}

void PdfDocument::save(const QString& path, const WriteOptions& options) const
{
    const QByteArray encoded = QFile::encodeName(path);
    const char* cpath = encoded.constData();
    const pdf_write_options o = toMupdf(options);
    pdfguard::run(ctx(), PdfError::Kind::Io,
                  QStringLiteral("Could not write the PDF to %1.").arg(QFileInfo(path).fileName()),
                  [&] { pdf_save_document(ctx(), m_impl->doc, cpath, &o); });
}

QByteArray PdfDocument::toBytes(const WriteOptions& options) const
{
    if (PdfFaults::nextFails())
        throw PdfError(PdfError::Kind::Other,
                       QStringLiteral("Could not write %1 (injected failure).").arg(displayName()));
    const pdf_write_options o = toMupdf(options);
    fz_buffer* buffer = nullptr;
    fz_output* out = nullptr;
    fz_var(buffer);
    fz_var(out);
    unsigned char* data = nullptr;
    size_t size = 0;
    volatile bool failed = false;
    fz_try(ctx())
    {
        buffer = fz_new_buffer(ctx(), 1 << 16);
        out = fz_new_output_with_buffer(ctx(), buffer);
        pdf_write_document(ctx(), m_impl->doc, out, &o);
        fz_close_output(ctx(), out);
        size = fz_buffer_storage(ctx(), buffer, &data);
    }
    fz_always(ctx()) { fz_drop_output(ctx(), out); }
    fz_catch(ctx()) { failed = true; }
    QByteArray result;
    if (!failed)
        result = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    fz_drop_buffer(ctx(), buffer);
    if (failed)
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not write %1.").arg(displayName()));
    return result;
}

bool PdfDocument::fileChangedOnDisk(const QString& path) const
{
    if (!m_impl || !m_impl->stamp || FileStamp::canonical(path) != m_impl->stampedPath)
        return false;
    return FileStamp::of(m_impl->stampedPath) != m_impl->stamp;
}

void PdfDocument::noteWrittenTo(const QString& path) const
{
    if (!m_impl)
        return;
    m_impl->stampedPath = FileStamp::canonical(path);
    m_impl->stamp = FileStamp::of(m_impl->stampedPath);
}

bool PdfDocument::hasDivergedFromDisk() const { return m_impl && m_impl->divergedFromDisk; }

void PdfDocument::setDivergedFromDisk(bool diverged) const
{
    if (!m_impl)
        return;
    m_impl->divergedFromDisk = diverged;
    if (diverged) {
        m_impl->contentSnapshot.reset();
        m_impl->pagesAsRead = false;
    }
}

quint64 PdfDocument::annotationListsStamp() const
{
    return m_impl ? m_impl->annotationListsStamp : 0;
}

int PdfDocument::droppedAnnotationEntries() const
{
    return m_impl ? m_impl->droppedAnnotationEntries : 0;
}

void PdfDocument::noteUnreadableAnnotationEntries(int count) const
{
    if (m_impl)
        m_impl->droppedAnnotationEntries += count;
}

void PdfDocument::noteAnnotationListsChanged() const
{
    if (m_impl)
        ++m_impl->annotationListsStamp;
}

QByteArray PdfDocument::contentSnapshot() const
{
    if (!m_impl)
        return {};
    if (!m_impl->contentSnapshot && m_impl->pagesAsRead && !m_impl->bytes.isEmpty()) {
        // Pages as they were read need not be written out again: the bytes read are them
        // (shared, not copied), however many sheets the set holds.
        m_impl->contentSnapshot = m_impl->bytes;
    } else if (!m_impl->contentSnapshot) {
        WriteOptions options;
        options.compress = false;
        m_impl->contentSnapshot = toBytes(options);
    }
    return *m_impl->contentSnapshot;
}

pdf_document* PdfDocument::raw() const { return m_impl ? m_impl->doc : nullptr; }

// --- Page structure ---

int PdfDocument::objectCount() const
{
    if (!m_impl)
        return 0;
    int n = 0;
    pdf_document* doc = m_impl->doc;
    pdfguard::attempt(ctx(), [&] { n = pdf_xref_len(ctx(), doc); });
    return n;
}

int PdfDocument::unusedObjectCount() const
{
    if (!m_impl)
        return 0;
    int n = 0;
    pdf_document* doc = m_impl->doc;
    pdfguard::attempt(ctx(), [&] {
        const int length = pdf_xref_len(ctx(), doc);
        for (int i = 1; i < length; ++i) {
            const char type = pdf_get_xref_entry_no_null(ctx(), doc, i)->type;
            if (type != 'n' && type != 'o')
                ++n;
        }
    });
    return n;
}

void PdfDocument::flattenInheritedPageAttributes() const
{
    if (!m_impl)
        return;
    const int n = pageCount();
    pdf_document* doc = m_impl->doc;
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not prepare the pages of %1.").arg(displayName()),
                  [&] {
                      for (int i = 0; i < n; ++i)
                          pdf_flatten_inheritable_page_items(ctx(), pdf_lookup_page_obj(ctx(), doc, i));
                  });
}

void PdfDocument::removePage(int index) const
{
    if (!m_impl || index < 0 || index >= pageCount())
        throw PdfError(PdfError::Kind::Other, QStringLiteral("There is no page %1 in %2.").arg(index + 1).arg(displayName()));
    m_impl->contentSnapshot.reset();
    m_impl->pagesAsRead = false;
    ++m_impl->annotationListsStamp;
    pdf_document* doc = m_impl->doc;
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not remove a page of %1.").arg(displayName()),
                  [&] { pdf_delete_page(ctx(), doc, index); });
}

void PdfDocument::insertPage(int index, const PdfPage& page) const
{
    if (!m_impl || page.m_doc != m_impl || index < 0 || index > pageCount())
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not insert a page into %1.").arg(displayName()));
    m_impl->contentSnapshot.reset();
    m_impl->pagesAsRead = false;
    ++m_impl->annotationListsStamp;
    pdf_document* doc = m_impl->doc;
    pdf_obj* obj = page.object().raw();
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not insert a page into %1.").arg(displayName()),
                  [&] { pdf_insert_page(ctx(), doc, index, obj); });
}

namespace {

// An annotation's keys that point into its page tree: a copy elsewhere drops or relinks them.
pdf_obj* const droppedAnnotKeys[] = {PDF_NAME(P), PDF_NAME(Popup), PDF_NAME(Parent), PDF_NAME(IRT)};

bool isRecoverable(fz_context* c)
{
    const int code = fz_caught(c);
    return code != FZ_ERROR_TRYLATER && code != FZ_ERROR_MEMORY && code != FZ_ERROR_ABORT;
}

// Whether a page entry has the type a reader needs: a damaged file may hold anything.
bool hasUsableType(fz_context* c, pdf_obj* key, pdf_obj* value)
{
    if (key == PDF_NAME(Contents)) {
        if (pdf_is_stream(c, value))
            return true;
        if (!pdf_is_array(c, value))
            return false;
        for (int i = 0, n = pdf_array_len(c, value); i < n; ++i) {
            if (!pdf_is_stream(c, pdf_array_get(c, value, i)))
                return false;
        }
        return true;
    }
    if (key == PDF_NAME(Resources) || key == PDF_NAME(Group))
        return pdf_is_dict(c, value);
    if (key == PDF_NAME(Rotate) || key == PDF_NAME(UserUnit))
        return pdf_is_number(c, value);
    // The boxes.
    if (!pdf_is_array(c, value) || pdf_array_len(c, value) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const float v = pdf_to_real(c, pdf_array_get(c, value, i));
        if (!pdf_is_number(c, pdf_array_get(c, value, i)) || !std::isfinite(v) || std::abs(v) > 1e6f)
            return false;
    }
    return true;
}

// Copies the page entry key (inherited or its own) of from into to. When salvaging, an
// entry that cannot be read is left out and false returned; otherwise the failure goes on.
bool graftEntry(fz_context* c, pdf_graft_map* map, pdf_obj* from, pdf_obj* to, pdf_obj* key, bool salvaging)
{
    volatile bool ok = true;
    fz_try(c)
    {
        pdf_obj* value = pdf_dict_get_inheritable(c, from, key);
        if (value && salvaging && !hasUsableType(c, key, value))
            ok = false;
        else if (value)
            pdf_dict_put_drop(c, to, key, pdf_graft_mapped_object(c, map, value));
    }
    fz_catch(c)
    {
        if (!salvaging || !isRecoverable(c))
            fz_rethrow(c);
        ok = false;
    }
    return ok;
}

// A copy of an annotation without the keys that point into the source's page tree, grafted
// with the page's map so that shared resources stay shared. When salvaging, null for an
// annotation that cannot be read; otherwise the failure goes on.
pdf_obj* graftAnnotation(fz_context* c, pdf_graft_map* map, pdf_obj* annot, bool salvaging)
{
    pdf_obj* copy = nullptr;
    pdf_obj* grafted = nullptr;
    fz_var(copy);
    fz_var(grafted);
    fz_try(c)
    {
        copy = pdf_copy_dict(c, annot);
        for (pdf_obj* key : droppedAnnotKeys)
            pdf_dict_del(c, copy, key);
        grafted = pdf_graft_mapped_object(c, map, copy);
    }
    fz_always(c)
    {
        pdf_drop_obj(c, copy);
    }
    fz_catch(c)
    {
        if (!salvaging || !isRecoverable(c))
            fz_rethrow(c);
        grafted = nullptr;
    }
    return grafted;
}

} // namespace

PdfPage PdfDocument::graftPage(const PdfPage& source) const
{
    return copyPage(source, nullptr);
}

PdfPage PdfDocument::salvagePage(const PdfPage& source, GraftLosses& losses) const
{
    losses = GraftLosses();
    return copyPage(source, &losses);
}

PdfPage PdfDocument::copyPage(const PdfPage& source, GraftLosses* losses) const
{
    if (!m_impl || source.isNull())
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not copy a page into %1.").arg(displayName()));
    pdf_document* dst = m_impl->doc;
    pdf_obj* srcPage = source.object().raw();
    pdf_obj* result = nullptr;
    pdf_graft_map* map = nullptr;
    pdf_obj* page = nullptr;
    pdf_obj* sources = nullptr;
    fz_var(sources);
    fz_var(map);
    fz_var(page);
    fz_var(result);
    static pdf_obj* const pageKeys[] = {PDF_NAME(Contents), PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox),
                                        PDF_NAME(BleedBox), PDF_NAME(TrimBox),   PDF_NAME(ArtBox),   PDF_NAME(Rotate),
                                        PDF_NAME(UserUnit), PDF_NAME(Group)};
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not copy a page into %1.").arg(displayName()),
                  [&] {
                      fz_try(ctx())
                      {
                          map = pdf_new_graft_map(ctx(), dst);
                          sources = pdf_new_array(ctx(), pdf_get_bound_document(ctx(), srcPage), 8);
                          page = pdf_new_dict(ctx(), dst, 8);
                          pdf_dict_put(ctx(), page, PDF_NAME(Type), PDF_NAME(Page));
                          for (pdf_obj* key : pageKeys) {
                              if (!graftEntry(ctx(), map, srcPage, page, key, losses != nullptr) &&
                                  (key == PDF_NAME(Contents) || key == PDF_NAME(Resources)))
                                  losses->content = true;
                          }
                          if (losses) {
                              // A page without a readable media box still needs one to be a page.
                              fz_rect box = pdf_to_rect(ctx(), pdf_dict_get(ctx(), page, PDF_NAME(MediaBox)));
                              if (fz_is_empty_rect(box) || !std::isfinite(box.x0) || !std::isfinite(box.y0) ||
                                  !std::isfinite(box.x1) || !std::isfinite(box.y1)) {
                                  pdf_dict_put_rect(ctx(), page, PDF_NAME(MediaBox), fz_make_rect(0, 0, 612, 792));
                              }
                          }
                          result = pdf_add_object(ctx(), dst, page);
                          pdf_obj* annots = pdf_dict_get(ctx(), srcPage, PDF_NAME(Annots));
                          const int n = pdf_array_len(ctx(), annots);
                          if (n > 0) {
                              pdf_obj* newAnnots = pdf_dict_put_array(ctx(), result, PDF_NAME(Annots), n);
                              for (int i = 0; i < n; ++i) {
                                  pdf_obj* annot = pdf_array_get(ctx(), annots, i);
                                  if (!pdf_is_dict(ctx(), annot)) {
                                      // An explicit null is nothing; anything else was meant
                                      // to be an annotation and is lost.
                                      if (losses && (pdf_is_indirect(ctx(), annot) || !pdf_is_null(ctx(), annot)))
                                          losses->annotations.append(PdfObject::keep(annot));
                                      continue;
                                  }
                                  // A shallow copy without the keys that point into the source's page
                                  // tree, grafted with the page's map so that shared resources stay shared.
                                  pdf_obj* grafted = graftAnnotation(ctx(), map, annot, losses != nullptr);
                                  if (!grafted) {
                                      losses->annotations.append(PdfObject::keep(annot));
                                      continue;
                                  }
                                  pdf_obj* indirect = pdf_add_object(ctx(), dst, grafted);
                                  pdf_drop_obj(ctx(), grafted);
                                  pdf_dict_put(ctx(), indirect, PDF_NAME(P), result);
                                  pdf_array_push_drop(ctx(), newAnnots, indirect);
                                  pdf_array_push(ctx(), sources, annot);
                              }
                              // The links between the copied annotations (a popup and its parent, a reply
                              // and the note it answers) point at the copies.
                              const int copied = pdf_array_len(ctx(), newAnnots);
                              for (int k = 0; k < copied; ++k) {
                                  pdf_obj* from = pdf_array_get(ctx(), sources, k);
                                  for (pdf_obj* key : droppedAnnotKeys) {
                                      if (key == PDF_NAME(P))
                                          continue;
                                      pdf_obj* target = pdf_dict_get(ctx(), from, key);
                                      if (!pdf_is_indirect(ctx(), target))
                                          continue;
                                      for (int j = 0; j < copied; ++j) {
                                          pdf_obj* candidate = pdf_array_get(ctx(), sources, j);
                                          if (pdf_is_indirect(ctx(), candidate) &&
                                              pdf_to_num(ctx(), candidate) == pdf_to_num(ctx(), target)) {
                                              pdf_dict_put(ctx(), pdf_array_get(ctx(), newAnnots, k), key,
                                                           pdf_array_get(ctx(), newAnnots, j));
                                              break;
                                          }
                                      }
                                  }
                              }
                          }
                      }
                      fz_always(ctx())
                      {
                          pdf_drop_obj(ctx(), page);
                          pdf_drop_obj(ctx(), sources);
                          pdf_drop_graft_map(ctx(), map);
                      }
                      fz_catch(ctx())
                      {
                          pdf_drop_obj(ctx(), result);
                          result = nullptr;
                          fz_rethrow(ctx());
                      }
                  });
    return PdfPage(m_impl, PdfObject::adopt(result));
}

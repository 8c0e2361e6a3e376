#pragma once

#include "PdfObject.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct pdf_document;
class PdfPage;

// One open PDF document, used on the thread that opened it (through that thread's
// PdfContext::current()). Copies share the same document.
class PdfDocument
{
public:
    struct WriteOptions
    {
        // 0 none, 1 drop unused objects, 2 renumber, 3 deduplicate. Levels 2 and up
        // renumber objects, which breaks every reference held into a live document:
        // use them only on a throwaway copy.
        int garbage = 0;
        bool compress = true;
    };

    PdfDocument() = default;

    // Opens a file, reading it whole into memory. Throws PdfError whose message names the file when it cannot be read
    // as a PDF, is damaged beyond repair, or needs a password.
    static PdfDocument open(const QString& path);
    // Opens from bytes, which the document keeps alive. name is used in error messages.
    static PdfDocument openBytes(const QByteArray& bytes, const QString& name);
    // A new document without pages.
    static PdfDocument create();

    bool isNull() const { return !m_impl; }
    QString path() const;
    // The file name shown in messages ("Plan.pdf").
    QString displayName() const;

    int pageCount() const;
    // Throws PdfError for an index outside the document.
    PdfPage page(int index) const;
    QList<PdfPage> pages() const;

    PdfObject catalog() const;
    PdfObject trailer() const;
    // A new dictionary stored as an indirect object of this document.
    PdfObject addDictionary() const;
    // Stores a direct object as a new indirect object and returns the reference.
    PdfObject addObject(const PdfObject& object) const;
    // New direct objects of this document, to fill and then put into another object.
    PdfObject newDictionary() const;
    PdfObject newArray() const;
    // Resolves a reference; a direct object comes back as it is.
    PdfObject resolve(const PdfObject& object) const;

    // The number of entries in the cross-reference table (objects, used or not).
    int objectCount() const;
    // The number of those entries that hold no object (numbers freed and never used again).
    int unusedObjectCount() const;

    // --- Page structure ---
    // Copies every inheritable attribute (MediaBox, CropBox, Rotate, Resources) into each
    // page itself, so that a page keeps its look when it is moved in the page tree.
    void flattenInheritedPageAttributes() const;
    // Takes the page at index out of the page tree. The page object and its annotations
    // stay in the document and can be inserted again. Throws PdfError.
    void removePage(int index) const;
    // Puts a page of this document that is in no page tree (one removed earlier, or made by
    // graftPage) before the page at index (0 to pageCount). Throws PdfError.
    void insertPage(int index, const PdfPage& page) const;
    // A copy of a page of another document in this one, not yet in the page tree: its
    // content, resources, boxes and rotation (inherited ones included), and its annotations,
    // whose /Popup, /Parent and /IRT point at the copies of the annotations they named (and
    // go when those are not on the page), so that nothing drags the source's page tree
    // along; the copied annotations point at the copy. Throws PdfError.
    PdfPage graftPage(const PdfPage& source) const;
    // What a salvaging graft left out of a damaged page.
    struct GraftLosses
    {
        bool content = false;         // its contents or resources could not be read
        QList<PdfObject> annotations; // entries of the source's annotation list that could not be
                                      // read or copied (a reference to nothing, a value that is
                                      // no annotation, an annotation whose copy failed)
    };
    // graftPage for a damaged source: an entry of the page or an annotation that cannot be
    // read is left out (and listed in losses) instead of failing the whole copy. Throws
    // PdfError only when not even the bare page can be made.
    PdfPage salvagePage(const PdfPage& source, GraftLosses& losses) const;

    // Writes the whole document (never incrementally). Throws PdfError naming the file.
    void save(const QString& path, const WriteOptions& options) const;
    // Writes the whole document into a file the caller has open for writing, from its
    // current offset; the file stays open and is written through no other name (so that a
    // lock the caller holds on it covers every byte). Throws PdfError.
    void writeTo(int fileDescriptor, const WriteOptions& options) const;
    QByteArray toBytes(const WriteOptions& options) const;
    // The document as bytes for a worker that reads its sheets' content (linework, text)
    // from a copy of its own: the bytes it was read from while its pages are as read, else
    // written once without compressing streams anew; shared by every caller until the page
    // structure changes (setDivergedFromDisk(true)). Markup edits do not renew it: they
    // change no sheet's content. Throws PdfError.
    QByteArray contentSnapshot() const;

    // Whether the file at path is the one the document was read from or last written to
    // (noteWrittenTo), and another program has changed it since. The document never reads
    // its file again after opening: it holds the file's bytes.
    bool fileChangedOnDisk(const QString& path) const;
    // After the document was written to path: that file is now the one it stands for.
    void noteWrittenTo(const QString& path) const;

    // Whether the page structure (order, set or rotation of pages) was changed in memory
    // since the document was read or last written, so that the file no longer shows the
    // same pages. Kept with the document itself, shared by its copies; false when opened.
    bool hasDivergedFromDisk() const;
    void setDivergedFromDisk(bool diverged) const;

    // A number that changes whenever the annotation list of a page may have changed: an
    // annotation put into or taken out of a page's /Annots, a page put into or taken out of
    // the page tree. Lists read from the pages under another number may be stale. Shared
    // by the document's copies; 0 when null.
    quint64 annotationListsStamp() const;
    // The entries of annotation lists that could not be read (references to nothing, values
    // that are no annotation) and were taken out when a markup was added to their page.
    int droppedAnnotationEntries() const;

    bool operator==(const PdfDocument& other) const { return m_impl == other.m_impl; }
    bool operator!=(const PdfDocument& other) const { return m_impl != other.m_impl; }

    // For the PDF layer's own classes.
    pdf_document* raw() const;

    struct Impl;

private:
    // Raises annotationListsStamp; PdfPage calls it whenever it changes /Annots.
    void noteAnnotationListsChanged() const;
    void noteUnreadableAnnotationEntries(int count) const;
    explicit PdfDocument(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
    PdfPage copyPage(const PdfPage& source, GraftLosses* losses) const;
    std::shared_ptr<Impl> m_impl;
    friend class PdfPage;
};

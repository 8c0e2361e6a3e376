#pragma once

#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfObject.h"
#include "Pdf/PdfPage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <stdexcept>

// Gets a drawing onto disk and makes self-contained copies of it. No state.
//
// Writing (save, saveSmallest) first gives every markup and watermark annotation an
// appearance stream drawn by the kit's renderer, so that other readers show and print
// them, and the page metadata annotation an empty one. The whole document is then written
// (never incrementally) to a scratch file ".ambrelith-save-<UUID>.pdf" beside the
// destination, which then takes the destination's place with rename(2), so that a failed
// save leaves the destination as it was (ScratchFile: locked while written, flushed to disk
// before the rename, the folder flushed after it). A save holds its folder's SaveLock from
// before its first look at the file it replaces until after the rename, and checks once more
// just before the rename that nobody changed that file: two copies of the program saving one
// drawing never silently replace each other's file. The live document is written with garbage
// collection level 1 at most: higher levels renumber objects in memory and would break
// every reference the live model holds.
class MarkupStore
{
public:
    MarkupStore() = delete;

    // What a repaired save leaves out of a damaged drawing (see saveRepaired).
    struct RepairReport
    {
        QList<int> lostSheets;           // sheet indices that could not be copied at all
        QList<int> sheetsWithoutDrawing; // sheets kept with their markups, their drawing unreadable
                                         // (an unreadable page is kept as an empty sheet)
        int lostMarkups = 0;             // markups that could not be read
        int lostAnnotations = 0;         // other programs' annotations that could not be read
        QStringList lostDocumentParts;   // "bookmarks", "layers", "form fields"

        bool losesNothing() const;
        // One sentence naming what is left out, for the question before a repaired save.
        QString leftOutText() const;
        bool operator==(const RepairReport&) const = default;
    };

    class SaveError : public std::runtime_error
    {
    public:
        enum class Kind {
            writeFailed,   // the PDF could not be written next to the destination
            notHeld,       // the written file, read back, did not show the same sheets and markups
            replaceFailed, // the written file could not take the destination's place
            changedOnDisk, // another program, or another copy of this one, changed the
                           // destination since it was read or written
        };
        SaveError(Kind kind, const QString& destination, const QString& description);
        Kind kind() const { return m_kind; }
        QString destination() const { return m_destination; }
        // "Could not write the PDF to Plan.pdf." for a failed write.
        QString description() const { return m_description; }
        // Set when the drawing could not be written as it is (writeFailed, notHeld) but a
        // repaired drawing can be: what saveRepaired would leave out.
        const std::optional<RepairReport>& repair() const { return m_repair; }
        void setRepair(const RepairReport& repair) { m_repair = repair; }

    private:
        Kind m_kind;
        std::optional<RepairReport> m_repair;
        QString m_destination;
        QString m_description;
    };

    struct SaveOptions
    {
        // Write over the file the document was read from or last written to even when
        // another program changed it since (the user said so). False in SaveOptions{}.
        bool overwriteChangedFile;
    };

    // Writes document to destination through a scratch file, which is read back before it
    // takes the destination's place: it must show the same sheets (boxes, rotation) with the
    // same annotations, ours by their records and other programs' by their subtypes, in
    // the same order. Refuses (changedOnDisk) to write over the document's own file when
    // another program changed it since it was read or last written, unless told to. Throws
    // SaveError; the destination is then as it was and no scratch file is left.
    static void save(const PdfDocument& document, const QString& destination, const SaveOptions& options = {});
    // The document save: writes like save, then, unless the document holds other programs'
    // annotations or is encrypted, a compacted copy of what was written (unused objects
    // dropped, duplicate objects merged, though never pages or annotations, streams
    // compressed; catalog, outline, page labels and layers kept). A large document, whose
    // objects are not merged, is compacted only once the numbers freed by earlier saves
    // are a twentieth of its table. The strictly smaller file takes the destination's place
    // when it too reads back the same; equal sizes keep the direct write. Throws SaveError.
    static void saveSmallest(const PdfDocument& document, const QString& destination, const SaveOptions& options = {});
    // For a damaged drawing that save and saveSmallest cannot write as it is (their
    // SaveError carries a repair()): writes a repaired drawing instead, every sheet copied
    // into a new PDF with its markups and other programs' annotations, leaving out only
    // what cannot be read (and the document-wide parts: bookmarks, layers, form fields).
    // Read back and checked like save. Returns what was left out; throws SaveError.
    static RepairReport saveRepaired(const PdfDocument& document, const QString& destination,
                                     const SaveOptions& options = {});

    // A new document holding the kept pages of the PDF data (all when none are given;
    // indices outside the document are ignored, order and repeats do not matter), with
    // their markups renumbered to the new page indices, snip sources on dropped pages
    // cleared, and PDF page labels kept as sheet labels (and written as the copy's PDF page
    // labels). Pages keep their boxes and markups their points. None when the data is not
    // a PDF or no page is kept.
    static std::optional<PdfDocument> editableCopy(const QByteArray& data,
                                                   const std::optional<QList<int>>& keepingPages = std::nullopt);

    // Markups read straight from the annotations, pageIndex as stored; undecodable ones
    // are skipped.
    static QList<Markup> markups(const PdfDocument& document);
    static QList<Markup> markups(const PdfPage& page);
    // The annotation carrying the markup with that id; null when none does.
    static PdfObject annotation(const QUuid& id, const PdfDocument& document);

    // Gives every markup and watermark annotation of the document an appearance stream
    // drawn by the kit's renderer and sets their Print flag; the page metadata annotations
    // get an empty appearance and no border. An appearance records what it was drawn from
    // (a digest of the record's stored JSON, the annotation's rectangle, the page's rotation,
    // a watermark's media box, and MarkupRenderer::appearanceVersion) and is kept while
    // that is unchanged, so only what changed since, or what has none, is drawn. Done by
    // save and saveSmallest; callers that write a document by other means (its bytes for
    // the clipboard) call it first.
    static void writeAppearances(const PdfDocument& document);

    // Whether destination (through a symbolic link, the file it points to) is an existing
    // file its user may not write, which Save must not replace without a word although the
    // folder would let it: a file of the user's without the owner's write bit; for root,
    // whom permissions do not stop, a file without any write bit; for anyone else, a file
    // the effective user may not write (access(2), ACLs included).
    static bool isReadOnly(const QString& destination);

    // The folder a save to destination writes in and locks (SaveLock): the destination's, or,
    // through a symbolic link, that of the file it points to. A caller that must not block
    // takes it with SaveLock::tryLock before it saves; the save then shares that lock.
    static QString saveFolder(const QString& destination);

    // Removes the scratch files that saves killed before they finished left where a save
    // of the drawing at that path writes its own (ScratchFile::removeAbandoned); saves do
    // so themselves, and a drawing being opened asks for it. Silent.
    static void removeAbandonedScratchFiles(const QString& drawing);

private:
    // The repaired drawing saveRepaired writes, built in memory; none when not one sheet
    // could be copied. sheets, when given, gets each sheet's index in the copy (-1: lost).
    static std::optional<PdfDocument> repairedCopy(const PdfDocument& document, RepairReport& report,
                                                   QList<int>* sheets = nullptr);
    // writeAppearances; true when the document holds annotations of other programs.
    static bool drawAppearances(const PdfDocument& document);
};

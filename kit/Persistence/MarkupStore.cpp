#include "MarkupStore.h"

#include "AnnotationJson.h"
#include "MarkupAnnotation.h"
#include "MarkupCarrier.h"
#include "MarkupCollection.h"
#include "PageMetadataAnnotation.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPageBuilder.h"
#include "Pdf/PdfPageLabels.h"
#include "Pdf/PdfPaintDevice.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/WatermarkRenderer.h"
#include "SaveLock.h"
#include "ScratchFile.h"
#include "WatermarkAnnotation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int printFlag = 4;

// MuPDF merges duplicate objects by comparing every pair: beyond this many objects that
// alone takes seconds (a sheet set with thousands of markups), so larger documents are
// compacted without it (unused objects dropped, numbers packed, streams compressed).
constexpr int dedupeObjectLimit = 3000;

QString writeFailedText(const QString& destination)
{
    return QStringLiteral("Could not write the PDF to %1.").arg(QFileInfo(destination).fileName());
}

// The file a save writes: the destination, or the file a symbolic link there points to,
// so that the link stays a link.
QString resolvedDestination(const QString& destination)
{
    QFileInfo info(destination);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link to a file that does not exist yet: the save creates the target.
    return QFileInfo(info.symLinkTarget()).absoluteFilePath();
}

// Writes document to a new scratch file beside destination, flushed to disk; or throws
// SaveError, the scratch file gone.
ScratchFile writeScratch(const PdfDocument& document, const QString& destination, int garbage)
{
    ScratchFile scratch(QFileInfo(destination).absolutePath());
    bool written = false;
    try {
        if (scratch.isOpen()) {
            document.writeTo(scratch.fileDescriptor(), PdfDocument::WriteOptions{garbage, true});
            written = scratch.flush();
        }
    } catch (const PdfError&) {
        written = false;
    }
    if (!written)
        throw MarkupStore::SaveError(MarkupStore::SaveError::Kind::writeFailed, destination,
                                     writeFailedText(destination));
    return scratch;
}

qint64 sizeOf(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::numeric_limits<qint64>::max();
    return qint64(info.st_size);
}

void refuseChangedFile(const PdfDocument& document, const QString& target, const QString& destination,
                       const MarkupStore::SaveOptions& options);

// Puts scratch in target's place (ScratchFile::replace) and notes that the document stands
// for the file there. Throws when the file could not take the place (the scratch file is
// then gone), or when it did but its folder could not be flushed: the drawing is then not
// reported saved, as a power cut could still take the new file away.
// The check that nobody changed the file is made again just before the rename, under the
// save's lock: another program may have written it while this save wrote its own.
void replace(ScratchFile& scratch, const QString& target, const QString& destination, const PdfDocument& document,
             const MarkupStore::SaveOptions& options)
{
    refuseChangedFile(document, target, destination, options);
    const ScratchFile::Replacement replacement = scratch.replace(target);
    const QString reason = QString::fromLocal8Bit(std::strerror(replacement.error));
    if (!replacement.replaced)
        throw MarkupStore::SaveError(
            MarkupStore::SaveError::Kind::replaceFailed, destination,
            QStringLiteral("Could not replace %1 (%2).").arg(QFileInfo(destination).fileName(), reason));
    document.noteWrittenTo(target);
    if (replacement.error != 0)
        throw MarkupStore::SaveError(
            MarkupStore::SaveError::Kind::writeFailed, destination,
            QStringLiteral("Could not flush %1 to disk (%2).").arg(QFileInfo(destination).fileName(), reason));
}

void setPrintFlag(PdfObject annotation)
{
    const int flags = int(annotation.number("F").value_or(0));
    if ((flags & printFlag) == 0)
        annotation.putInt("F", flags | printFlag);
}

// The entry of an appearance form that records what it was drawn from.
constexpr const char* drawnFromKey = "AmbrelithDrawnFrom";

// What an appearance is drawn from, as a digest: the renderer's version, the record's stored
// JSON, the annotation's rectangle, the page's rotation and, for a watermark, the page's
// media box. Equal digests draw equal appearances.
QByteArray drawnFrom(const char* what, const QByteArray& json, const QRectF& rect, int rotation,
                     const QRectF& mediaBox = QRectF())
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto number = [&](double v) { hash.addData(QByteArray::number(v, 'g', 12) + ' '); };
    hash.addData(QByteArrayView(what));
    number(MarkupRenderer::appearanceVersion);
    number(rotation);
    for (const QRectF& box : {rect, mediaBox}) {
        number(box.left());
        number(box.top());
        number(box.width());
        number(box.height());
    }
    hash.addData(json);
    return hash.result().toHex();
}

// Whether the annotation's normal appearance was drawn from exactly this.
bool hasAppearanceFrom(const PdfObject& annotation, const QByteArray& digest)
{
    const PdfObject form = annotation.get("AP").get("N");
    return form.isDict() && form.get(drawnFromKey).toBytes() == digest;
}

void putAppearance(const PdfDocument& document, PdfObject annotation, PdfObject form, const QByteArray& digest)
{
    form.putString(drawnFromKey, digest);
    PdfObject ap = document.newDictionary();
    ap.put("N", form);
    annotation.put("AP", ap);
}

// Draws into a new form XObject over box and makes it the annotation's normal appearance,
// recording what it was drawn from.
template <typename Draw>
void drawAppearance(const PdfDocument& document, const PdfObject& annotation, const QRectF& box,
                    const QByteArray& digest, Draw&& draw)
{
    if (!(box.width() > 0) || !(box.height() > 0))
        return;
    std::unique_ptr<PdfPaintDevice> device = PdfPaintDevice::forFormXObject(document, box);
    QPainter painter;
    if (!painter.begin(device.get()))
        return;
    draw(painter);
    if (painter.end())
        putAppearance(document, annotation, device->object(), digest);
}

// How far beyond the page an appearance is still drawn, in points.
constexpr double appearanceMargin = 2;

// A markup's appearance, kept or drawn anew; false when the annotation carries no markup.
bool appearMarkup(const PdfDocument& document, const PdfPage& page, const PdfObject& annotation, const QRectF& rect,
                  int rotation)
{
    const std::optional<QByteArray> json = AnnotationJson::read(annotation, MarkupCarrier::markupDataAnnotationKey);
    if (!json)
        return false;
    const QByteArray digest = drawnFrom("markup", *json, rect, rotation);
    if (hasAppearanceFrom(annotation, digest))
        return true;
    const std::optional<MarkupCarrier::StoredMarkup> stored = MarkupCarrier::decodeStored(*json);
    if (!stored)
        return false;
    const Markup& markup = stored->markup;
    drawAppearance(document, annotation, rect, digest, [&](QPainter& painter) {
        if (MarkupAnnotation::drawDebugEnabled()) {
            const QString line = MarkupAnnotation::drawDebugLine(markup.kind, painter.transform(), rect, rect);
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        }
        // No reader shows an annotation beyond its page: a markup reaching far past the
        // sheet (a cloud round a square ten million points wide) is drawn as far as the sheet
        // shows, its drawing bounded like the canvas's by what can be seen.
        const QRectF sheet =
            page.mediaBox().adjusted(-appearanceMargin, -appearanceMargin, appearanceMargin, appearanceMargin);
        if (sheet.isValid() && !sheet.contains(rect))
            painter.setClipRect(sheet);
        MarkupRenderer::draw(painter, markup, rotation, page, true);
    });
    return true;
}

// A watermark's appearance, kept or drawn anew; false when the annotation carries none.
bool appearWatermark(const PdfDocument& document, const PdfPage& page, const PdfObject& annotation, const QRectF& rect,
                     int rotation)
{
    const std::optional<QByteArray> json =
        AnnotationJson::read(annotation, WatermarkAnnotation::watermarkAnnotationKey);
    if (!json)
        return false;
    const QRectF box = page.mediaBox();
    const QByteArray digest = drawnFrom("watermark", *json, rect, rotation, box);
    if (hasAppearanceFrom(annotation, digest))
        return true;
    const std::optional<WatermarkSpec> spec = WatermarkAnnotation::specFrom(annotation);
    if (!spec)
        return false;
    drawAppearance(document, annotation, rect, digest,
                   [&](QPainter& painter) { WatermarkRenderer::draw(painter, *spec, rotation, box); });
    return true;
}

} // namespace

MarkupStore::SaveError::SaveError(Kind kind, const QString& destination, const QString& description)
    : std::runtime_error(description.toStdString()), m_kind(kind), m_destination(destination),
      m_description(description)
{
}

bool MarkupStore::isReadOnly(const QString& destination)
{
    const QByteArray target = QFile::encodeName(resolvedDestination(destination));
    struct stat info;
    if (::stat(target.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const uid_t user = ::geteuid();
    if (info.st_uid == user)
        return (info.st_mode & S_IWUSR) == 0;
    if (user == 0)
        return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

QString MarkupStore::saveFolder(const QString& destination)
{
    return QFileInfo(resolvedDestination(destination)).absolutePath();
}

void MarkupStore::removeAbandonedScratchFiles(const QString& drawing)
{
    ScratchFile::removeAbandoned(saveFolder(drawing));
}

bool MarkupStore::drawAppearances(const PdfDocument& document)
{
    bool foreign = false;
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        PdfPage page;
        try {
            page = document.page(i);
        } catch (const PdfError&) {
            continue;
        }
        const int rotation = page.rotation();
        for (PdfObject annotation : page.annotations()) {
            try {
                const QRectF rect = annotation.rect("Rect").value_or(QRectF()).normalized();
                // An appearance drawn from the same record is kept: only what changed since,
                // or what has none, is decoded and drawn.
                if (appearMarkup(document, page, annotation, rect, rotation) ||
                    appearWatermark(document, page, annotation, rect, rotation)) {
                    setPrintFlag(annotation);
                } else if (PageMetadataAnnotation::metadataFrom(annotation)) {
                    // Nothing to see: an empty appearance and no border, so that no reader
                    // draws a box of its own for it.
                    const QByteArray digest = drawnFrom("sheet", QByteArray(), QRectF(0, 0, 1, 1), 0);
                    if (hasAppearanceFrom(annotation, digest))
                        continue;
                    drawAppearance(document, annotation, QRectF(0, 0, 1, 1), digest, [](QPainter&) {});
                    PdfObject border = document.newArray();
                    border.appendNumber(0);
                    border.appendNumber(0);
                    border.appendNumber(0);
                    annotation.put("Border", border);
                    annotation.put("C", document.newArray());
                } else {
                    foreign = true;
                }
            } catch (const PdfError&) {
                // An annotation whose appearance cannot be made is written without one.
            }
        }
    }
    return foreign;
}

void MarkupStore::writeAppearances(const PdfDocument& document)
{
    drawAppearances(document);
}

namespace {

// What a reader of the file sees of one page: its boxes and rotation, and each entry of its
// annotation list, ours by the record it carries (as the reader reads it back) and another
// program's by its subtype.
struct PageContent
{
    QList<double> geometry;
    QList<QByteArray> annotations;
    bool operator==(const PageContent&) const = default;
};

QList<double> rounded(const QRectF& box)
{
    const auto round = [](double v) { return std::round(v * 100) / 100; };
    return {round(box.left()), round(box.top()), round(box.width()), round(box.height())};
}

QList<PageContent> contentOf(const PdfDocument& document)
{
    QList<PageContent> pages;
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        PageContent content;
        PdfPage page;
        try {
            page = document.page(i);
        } catch (const PdfError&) {
            content.annotations.append(QByteArrayLiteral("unreadable page"));
            pages.append(content);
            continue;
        }
        content.geometry = rounded(page.mediaBox()) + rounded(page.cropBox());
        content.geometry.append(page.rotation());
        for (const PdfObject& annotation : page.annotations()) {
            if (std::optional<QByteArray> json =
                    AnnotationJson::read(annotation, MarkupCarrier::markupDataAnnotationKey))
                content.annotations.append("markup " + *json);
            else if (std::optional<QByteArray> json =
                         AnnotationJson::read(annotation, PageMetadataAnnotation::pageMetadataAnnotationKey))
                content.annotations.append("sheet " + *json);
            else if (std::optional<QByteArray> json =
                         AnnotationJson::read(annotation, WatermarkAnnotation::watermarkAnnotationKey))
                content.annotations.append("watermark " + *json);
            else
                content.annotations.append("other " + annotation.name("Subtype").value_or(QByteArray()));
        }
        pages.append(content);
    }
    return pages;
}

// Whether every page and annotation of the document is an object of its own. A damaged
// file that MuPDF repaired can hand out numbers it already used, so that a new markup
// shares its number with a page or another markup: written out, one of them is lost.
bool objectsAreDistinct(const PdfDocument& document)
{
    QSet<int> seen;
    const auto distinct = [&](const PdfObject& object) {
        const int number = object.isIndirect() ? object.objectNumber() : 0;
        if (number <= 0)
            return true;
        if (seen.contains(number))
            return false;
        seen.insert(number);
        return true;
    };
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        try {
            const PdfPage page = document.page(i);
            if (!distinct(page.object()))
                return false;
            for (const PdfObject& annotation : page.annotations()) {
                if (!distinct(annotation))
                    return false;
            }
        } catch (const PdfError&) {
        }
    }
    return true;
}

// The file at path read back, when it shows what the document shows.
std::optional<PdfDocument> readBack(const QString& path, const QList<PageContent>& expected)
{
    try {
        PdfDocument written = PdfDocument::open(path);
        if (objectsAreDistinct(written) && contentOf(written) == expected)
            return written;
    } catch (const PdfError&) {
    }
    return std::nullopt;
}

bool holdsTheSame(const QString& path, const QList<PageContent>& expected)
{
    return readBack(path, expected).has_value();
}

QString notHeldText(const QString& destination)
{
    return QStringLiteral("Could not write the PDF to %1: the written file did not hold every sheet and markup.")
        .arg(QFileInfo(destination).fileName());
}

bool isEncrypted(const PdfDocument& document)
{
    return !document.trailer().get("Encrypt").isNull();
}

// The marker that keeps pages and annotations apart while duplicates are merged.
constexpr const char* distinctKey = "AmbrelithDistinct";

// Whether compacting a written document can make it noticeably smaller. What was written
// holds no unused objects and compressed streams already: what is left is merging duplicates
// (documents small enough) and packing the numbers freed by earlier saves, worth a second
// write once they are a twentieth of the table. Each save frees the numbers of the
// appearances it drew again, so this bounds the growth.
bool worthCompacting(const PdfDocument& written)
{
    const int count = written.objectCount();
    return count <= dedupeObjectLimit || written.unusedObjectCount() * 20 > count;
}

// The written document (a throwaway copy read from its file) compacted into a new scratch
// file: unused objects dropped, numbers packed, streams compressed and, for documents small
// enough, duplicate objects merged. Pages and annotations are never merged (three blank
// sheets stay three sheets): each gets a number of its own while duplicates are merged,
// taken away again afterwards. None when it could not be made.
std::optional<ScratchFile> writeCompacted(PdfDocument copy, const QString& folder)
{
    ScratchFile second(folder);
    if (!second.isOpen())
        return std::nullopt;
    try {
        if (copy.objectCount() <= dedupeObjectLimit) {
            int serial = 0;
            const QList<PdfPage> pages = copy.pages();
            for (const PdfPage& page : pages) {
                PdfObject object = page.object();
                object.putInt(distinctKey, ++serial);
                for (PdfObject annotation : page.annotations())
                    annotation.putInt(distinctKey, ++serial);
            }
            copy = PdfDocument::openBytes(copy.toBytes(PdfDocument::WriteOptions{4, false}), copy.displayName());
            for (const PdfPage& page : copy.pages()) {
                PdfObject object = page.object();
                object.remove(distinctKey);
                for (PdfObject annotation : page.annotations())
                    annotation.remove(distinctKey);
            }
        }
        copy.writeTo(second.fileDescriptor(), PdfDocument::WriteOptions{2, true});
        if (second.flush())
            return second;
    } catch (const PdfError&) {
    }
    return std::nullopt;
}

void refuseChangedFile(const PdfDocument& document, const QString& target, const QString& destination,
                       const MarkupStore::SaveOptions& options)
{
    if (options.overwriteChangedFile || !document.fileChangedOnDisk(target))
        return;
    throw MarkupStore::SaveError(MarkupStore::SaveError::Kind::changedOnDisk, destination,
                                 QStringLiteral("%1 was changed by another program since it was opened or last saved.")
                                     .arg(QFileInfo(destination).fileName()));
}

// What every save does before it writes: it takes its folder's lock, held until the new file
// stands in place so that no other copy of the program replaces the file between this
// save's check and its rename; clears the scratch files killed saves left; and refuses a
// file another program changed.
struct SaveStart
{
    SaveStart(const PdfDocument& document, const QString& destination, const MarkupStore::SaveOptions& options)
        : target(resolvedDestination(destination)), lock(QFileInfo(target).absolutePath())
    {
        ScratchFile::removeAbandoned(QFileInfo(target).absolutePath());
        refuseChangedFile(document, target, destination, options);
    }

    const QString target;
    const SaveLock lock;
};

} // namespace

namespace {

// The document written to a scratch file beside target and read back; or SaveError
// (writeFailed, notHeld) with the scratch file removed.
ScratchFile writeChecked(const PdfDocument& document, const QString& target, const QString& destination,
                         const QList<PageContent>& expected, int garbage)
{
    ScratchFile scratch = writeScratch(document, target, garbage);
    if (!holdsTheSame(scratch.path(), expected))
        throw MarkupStore::SaveError(MarkupStore::SaveError::Kind::notHeld, destination, notHeldText(destination));
    return scratch;
}

// Whether a failed write lies with the drawing rather than with the disk (full, gone,
// read-only): a drawing that can be written into memory was refused only by the file.
bool liesWithTheDrawing(const MarkupStore::SaveError& error, const PdfDocument& document)
{
    if (error.kind() == MarkupStore::SaveError::Kind::notHeld)
        return true;
    try {
        document.toBytes(PdfDocument::WriteOptions{1, true});
        return false;
    } catch (const PdfError&) {
        return true;
    }
}

QString sheetList(const QList<int>& indices)
{
    QStringList numbers;
    for (const int index : indices)
        numbers.append(QString::number(index + 1));
    return (indices.size() == 1 ? QStringLiteral("sheet ") : QStringLiteral("sheets ")) +
           numbers.join(QStringLiteral(", "));
}

QString countOf(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

bool MarkupStore::RepairReport::losesNothing() const
{
    return lostSheets.isEmpty() && sheetsWithoutDrawing.isEmpty() && lostMarkups == 0 && lostAnnotations == 0 &&
           lostDocumentParts.isEmpty();
}

QString MarkupStore::RepairReport::leftOutText() const
{
    QStringList parts;
    if (!lostSheets.isEmpty())
        parts.append(QStringLiteral("%1 (unreadable)").arg(sheetList(lostSheets)));
    if (!sheetsWithoutDrawing.isEmpty())
        parts.append(QStringLiteral("the unreadable drawing of %1 (%2 markups are kept)")
                         .arg(sheetList(sheetsWithoutDrawing),
                              sheetsWithoutDrawing.size() == 1 ? QStringLiteral("its") : QStringLiteral("their")));
    if (lostMarkups > 0)
        parts.append(countOf(lostMarkups, "unreadable markup", "unreadable markups"));
    if (lostAnnotations > 0)
        parts.append(countOf(lostAnnotations, "unreadable annotation of another program",
                             "unreadable annotations of other programs"));
    for (const QString& part : lostDocumentParts)
        parts.append(QStringLiteral("the document's %1").arg(part));
    if (parts.isEmpty())
        return QStringLiteral("Every sheet and markup is kept.");
    return QStringLiteral("Left out: %1.").arg(parts.join(QStringLiteral("; ")));
}

std::optional<PdfDocument> MarkupStore::repairedCopy(const PdfDocument& document, RepairReport& report,
                                                     QList<int>* sheets)
{
    report = RepairReport();
    PdfDocument result;
    try {
        result = PdfDocument::create();
    } catch (const PdfError&) {
        return std::nullopt;
    }
    try {
        const PdfObject catalog = document.catalog();
        const std::pair<const char*, const char*> documentParts[] = {
            {"Outlines", "bookmarks"}, {"OCProperties", "layers"}, {"AcroForm", "form fields"}};
        for (const auto& [key, part] : documentParts) {
            if (!catalog.get(key).isNull())
                report.lostDocumentParts.append(QString::fromLatin1(part));
        }
    } catch (const PdfError&) {
        // A catalog that cannot be read has no parts to keep.
    }
    const int count = document.pageCount();
    QList<int> newIndex(count, -1);
    QList<std::optional<QString>> labels;
    // The markups of sheets kept as empty sheets, to put back once the copy is made.
    QList<Markup> carried;
    // Entries taken out of annotation lists earlier (when a markup was added) are not in
    // the file either.
    report.lostAnnotations += document.droppedAnnotationEntries();
    for (int i = 0; i < count; ++i) {
        PdfPage source;
        PdfDocument::GraftLosses losses;
        try {
            source = document.page(i);
            const PdfPage copy = result.salvagePage(source, losses);
            result.insertPage(result.pageCount(), copy);
        } catch (const PdfError&) {
            // The page cannot be copied (MuPDF shows such a sheet empty): an empty sheet of
            // its size keeps the sheets in order, and takes the markups that can be read.
            try {
                const QRectF box = source.isNull() ? QRectF() : source.mediaBox();
                PdfPageBuilder::addPage(result, box.isValid() ? box : QRectF(0, 0, 612, 792), QByteArray());
                losses = PdfDocument::GraftLosses{true, {}};
                if (!source.isNull()) {
                    for (const PdfObject& annotation : source.annotations()) {
                        if (std::optional<Markup> markup = MarkupCarrier::markupFrom(annotation)) {
                            markup->pageIndex = result.pageCount() - 1;
                            carried.append(*markup);
                        } else {
                            losses.annotations.append(annotation);
                        }
                    }
                }
            } catch (const PdfError&) {
                report.lostSheets.append(i);
                continue;
            }
        }
        newIndex[i] = result.pageCount() - 1;
        if (losses.content)
            report.sheetsWithoutDrawing.append(i);
        for (const PdfObject& annotation : std::as_const(losses.annotations)) {
            const bool ours = !annotation.get(MarkupCarrier::markupDataAnnotationKey).isNull() ||
                              !annotation.get(PageMetadataAnnotation::pageMetadataAnnotationKey).isNull() ||
                              !annotation.get(WatermarkAnnotation::watermarkAnnotationKey).isNull();
            ++(ours ? report.lostMarkups : report.lostAnnotations);
        }
        std::optional<QString> label;
        try {
            label = PdfPageLabels::label(document, i);
        } catch (const PdfError&) {
        }
        labels.append(label);
    }
    if (result.pageCount() == 0)
        return std::nullopt;
    try {
        MarkupCollection collection(result);
        for (const Markup& markup : std::as_const(carried)) {
            const qsizetype before = collection.all().size();
            collection.add(markup, QString());
            if (collection.all().size() == before)
                ++report.lostMarkups;
        }
        for (int page = 0; page < result.pageCount(); ++page) {
            // Sheet labels stored with the sheets name them for other readers too.
            if (const std::optional<QString> stored = collection.metadata(page).sheetLabel)
                labels[page] = stored;
            if (report.lostSheets.isEmpty())
                continue;
            // Markups follow their sheets to their new places; a snip whose source sheet is
            // gone keeps its picture but not its source.
            for (MarkupCarrier* carrier : collection.markupAnnotationsInDrawOrder(page)) {
                const Markup before = carrier->markup();
                Markup after = before;
                after.pageIndex = page;
                if (before.snipSourcePageIndex) {
                    const qint64 s = *before.snipSourcePageIndex;
                    if (s >= 0 && s < count && newIndex[int(s)] >= 0) {
                        after.snipSourcePageIndex = newIndex[int(s)];
                    } else {
                        after.snipSourcePageIndex.reset();
                        after.snipSourceRect.reset();
                        after.snipSourcePolygon.reset();
                    }
                }
                if (!(after == before))
                    carrier->setMarkup(after);
            }
        }
        PdfPageLabels::write(result, labels);
    } catch (const PdfError&) {
        return std::nullopt;
    }
    if (sheets)
        *sheets = newIndex;
    return result;
}

MarkupStore::RepairReport MarkupStore::saveRepaired(const PdfDocument& document, const QString& destination,
                                                    const SaveOptions& options)
{
    const SaveStart start(document, destination, options);
    const QString& target = start.target;
    writeAppearances(document);
    // The markups the user has, sheet by sheet, as the drawing shows them.
    QList<QList<QUuid>> drawn;
    for (int i = 0, count = document.pageCount(); i < count; ++i) {
        drawn.append(QList<QUuid>());
        try {
            for (const Markup& markup : markups(document.page(i)))
                drawn.last().append(markup.id);
        } catch (const PdfError&) {
        }
    }
    RepairReport report;
    QList<int> sheets;
    const std::optional<PdfDocument> repaired = repairedCopy(document, report, &sheets);
    if (!repaired)
        throw SaveError(SaveError::Kind::writeFailed, destination, writeFailedText(destination));
    // A throwaway document: renumbering is safe, and drops what the damaged file left over.
    ScratchFile scratch = writeScratch(*repaired, target, 2);
    const std::optional<PdfDocument> written = readBack(scratch.path(), contentOf(*repaired));
    // Every markup the user has is on its sheet in the file, but for those the question
    // named: a loss is never reported as a save.
    int missing = 0;
    for (qsizetype i = 0; written && i < drawn.size(); ++i) {
        QSet<QUuid> held;
        if (i < sheets.size() && sheets[i] >= 0) {
            try {
                for (const Markup& markup : markups(written->page(sheets[i])))
                    held.insert(markup.id);
            } catch (const PdfError&) {
            }
        }
        for (const QUuid& id : std::as_const(drawn[i]))
            missing += held.contains(id) ? 0 : 1;
    }
    if (!written || missing > report.lostMarkups)
        throw SaveError(SaveError::Kind::notHeld, destination, notHeldText(destination));
    replace(scratch, target, destination, document, options);
    return report;
}

void MarkupStore::save(const PdfDocument& document, const QString& destination, const SaveOptions& options)
{
    const SaveStart start(document, destination, options);
    const QString& target = start.target;
    writeAppearances(document);
    const QList<PageContent> expected = contentOf(document);
    std::optional<ScratchFile> scratch;
    try {
        scratch = writeChecked(document, target, destination, expected, 1);
    } catch (SaveError& error) {
        // The drawing cannot be written as it is: say what a repaired save would leave out.
        RepairReport report;
        if (liesWithTheDrawing(error, document) && repairedCopy(document, report))
            error.setRepair(report);
        throw;
    }
    replace(*scratch, target, destination, document, options);
}

void MarkupStore::saveSmallest(const PdfDocument& document, const QString& destination, const SaveOptions& options)
{
    const SaveStart start(document, destination, options);
    const QString& target = start.target;
    const bool foreign = drawAppearances(document);
    const QList<PageContent> expected = contentOf(document);
    std::optional<ScratchFile> chosen;
    std::optional<PdfDocument> written;
    try {
        chosen = writeScratch(document, target, 1);
        written = readBack(chosen->path(), expected);
        if (!written)
            throw SaveError(SaveError::Kind::notHeld, destination, notHeldText(destination));
    } catch (SaveError& error) {
        // The drawing cannot be written as it is: say what a repaired save would leave out.
        RepairReport report;
        if (liesWithTheDrawing(error, document) && repairedCopy(document, report))
            error.setRepair(report);
        throw;
    }
    // Compacting renumbers objects, which an encrypted file's key is bound to, and merging
    // could touch other programs' annotations: both are written as they are.
    if (!foreign && !isEncrypted(document) && worthCompacting(*written)) {
        // A throwaway copy read from what was just written, so that renumbering and merging
        // objects cannot touch the live document. The catalog (outline, page labels, layers,
        // metadata) and every page stay as they are.
        // A second that is not taken is removed as it goes.
        std::optional<ScratchFile> second = writeCompacted(std::move(*written), QFileInfo(target).absolutePath());
        if (second && sizeOf(second->path()) < sizeOf(chosen->path()) && holdsTheSame(second->path(), expected))
            chosen = std::move(second);
    }
    replace(*chosen, target, destination, document, options);
}

std::optional<PdfDocument> MarkupStore::editableCopy(const QByteArray& data,
                                                     const std::optional<QList<int>>& keepingPages)
{
    PdfDocument opened;
    try {
        opened = PdfDocument::openBytes(data, QStringLiteral("copy.pdf"));
    } catch (const PdfError&) {
        return std::nullopt;
    }
    const int count = opened.pageCount();
    QSet<int> kept;
    if (keepingPages) {
        for (const int index : *keepingPages) {
            if (index >= 0 && index < count)
                kept.insert(index);
        }
    } else {
        for (int i = 0; i < count; ++i)
            kept.insert(i);
    }
    if (kept.isEmpty())
        return std::nullopt;
    QList<int> ascending(kept.begin(), kept.end());
    std::sort(ascending.begin(), ascending.end());

    try {
        MarkupCollection collection(opened);

        // Sheet names: a PDF page label that is not just the page's number becomes the
        // sheet label where none is stored.
        for (const int index : std::as_const(ascending)) {
            const std::optional<QString> pdfLabel = PdfPageLabels::label(opened, index);
            if (!pdfLabel)
                continue;
            const QString label = pdfLabel->trimmed();
            if (label.isEmpty() || label == QString::number(index + 1))
                continue;
            PageMetadata metadata = collection.metadata(index);
            if (metadata.sheetLabel)
                continue;
            metadata.sheetLabel = label;
            collection.performSetMetadata(metadata, index);
        }

        // Markups keep their points: the copied pages keep their boxes, origins included.
        const auto newIndex = [&](qint64 old) { return qint64(ascending.indexOf(int(old))); };
        for (const int index : std::as_const(ascending)) {
            for (MarkupCarrier* carrier : collection.markupAnnotationsInDrawOrder(index)) {
                const Markup before = carrier->markup();
                Markup after = before;
                after.pageIndex = newIndex(index);
                if (before.snipSourcePageIndex) {
                    const qint64 s = *before.snipSourcePageIndex;
                    if (s >= 0 && s < count && kept.contains(int(s))) {
                        after.snipSourcePageIndex = newIndex(s);
                    } else {
                        after.snipSourcePageIndex.reset();
                        after.snipSourceRect.reset();
                        after.snipSourcePolygon.reset();
                    }
                }
                if (!(after == before))
                    carrier->setMarkup(after);
            }
        }

        PdfDocument result = PdfDocument::create();
        for (const int index : std::as_const(ascending)) {
            const PdfPage copy = result.graftPage(opened.page(index));
            result.insertPage(result.pageCount(), copy);
        }
        if (result.pageCount() == 0)
            return std::nullopt;
        // Other readers show the sheet labels too.
        QList<std::optional<QString>> labels;
        for (const PdfPage& page : result.pages()) {
            std::optional<QString> label;
            for (const PdfObject& annotation : page.annotations()) {
                if (const std::optional<PageMetadata> metadata = PageMetadataAnnotation::metadataFrom(annotation))
                    label = metadata->sheetLabel;
            }
            labels.append(label);
        }
        PdfPageLabels::write(result, labels);
        return result;
    } catch (const PdfError&) {
        return std::nullopt;
    }
}

QList<Markup> MarkupStore::markups(const PdfPage& page)
{
    QList<Markup> result;
    for (const PdfObject& annotation : page.annotations()) {
        if (std::optional<Markup> markup = MarkupCarrier::markupFrom(annotation))
            result.append(std::move(*markup));
    }
    return result;
}

QList<Markup> MarkupStore::markups(const PdfDocument& document)
{
    QList<Markup> result;
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        try {
            result.append(markups(document.page(i)));
        } catch (const PdfError&) {
        }
    }
    return result;
}

PdfObject MarkupStore::annotation(const QUuid& id, const PdfDocument& document)
{
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        try {
            for (const PdfObject& annotation : document.page(i).annotations()) {
                const std::optional<Markup> markup = MarkupCarrier::markupFrom(annotation);
                if (markup && markup->id == id)
                    return annotation;
            }
        } catch (const PdfError&) {
        }
    }
    return {};
}

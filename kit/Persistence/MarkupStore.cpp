#include "MarkupStore.h"

#include "MarkupAnnotation.h"
#include "MarkupCarrier.h"
#include "MarkupCollection.h"
#include "PageMetadataAnnotation.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPageLabels.h"
#include "Pdf/PdfPaintDevice.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/WatermarkRenderer.h"
#include "WatermarkAnnotation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cerrno>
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

void removeQuietly(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// The data reaches the disk before it replaces anything: a full disk shows here at the latest.
bool flushToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Writes document to a new scratch file beside destination; its path, or SaveError.
QString writeScratch(const PdfDocument& document, const QString& destination, int garbage)
{
    const QString scratch = MarkupStore::scratchPath(QFileInfo(destination).absolutePath());
    bool written = false;
    try {
        document.save(scratch, PdfDocument::WriteOptions{garbage, true});
        written = flushToDisk(scratch);
    } catch (const PdfError&) {
        written = false;
    }
    if (!written) {
        removeQuietly(scratch);
        throw MarkupStore::SaveError(MarkupStore::SaveError::Kind::writeFailed, destination,
                                     writeFailedText(destination));
    }
    return scratch;
}

qint64 sizeOf(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::numeric_limits<qint64>::max();
    return qint64(info.st_size);
}

// Puts scratch in target's place: the old file's permission bits first, then rename(2),
// which replaces the old file in one step. Removes scratch and throws when that fails.
void replace(const QString& scratch, const QString& target, const QString& destination)
{
    const QByteArray scratchName = QFile::encodeName(scratch);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat info;
    if (::stat(targetName.constData(), &info) == 0)
        ::chmod(scratchName.constData(), info.st_mode & 07777);
    if (::rename(scratchName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        removeQuietly(scratch);
        throw MarkupStore::SaveError(
            MarkupStore::SaveError::Kind::replaceFailed, destination,
            QStringLiteral("Could not replace %1 (%2).")
                .arg(QFileInfo(destination).fileName(), QString::fromLocal8Bit(std::strerror(error))));
    }
}

void setPrintFlag(PdfObject annotation)
{
    const int flags = int(annotation.number("F").value_or(0));
    if ((flags & printFlag) == 0)
        annotation.putInt("F", flags | printFlag);
}

void putAppearance(const PdfDocument& document, PdfObject annotation, const PdfObject& form)
{
    PdfObject ap = document.newDictionary();
    ap.put("N", form);
    annotation.put("AP", ap);
}

// Draws into a new form XObject over box and makes it the annotation's normal appearance.
template <typename Draw>
void drawAppearance(const PdfDocument& document, const PdfObject& annotation, const QRectF& box, Draw&& draw)
{
    if (!(box.width() > 0) || !(box.height() > 0))
        return;
    std::unique_ptr<PdfPaintDevice> device = PdfPaintDevice::forFormXObject(document, box);
    QPainter painter;
    if (!painter.begin(device.get()))
        return;
    draw(painter);
    if (painter.end())
        putAppearance(document, annotation, device->object());
}

} // namespace

MarkupStore::SaveError::SaveError(Kind kind, const QString& destination, const QString& description)
    : std::runtime_error(description.toStdString()), m_kind(kind), m_destination(destination),
      m_description(description)
{
}

QString MarkupStore::scratchPath(const QString& folder)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QDir(folder).filePath(QStringLiteral(".ambrelith-save-") + uuid + QStringLiteral(".pdf"));
}

void MarkupStore::writeAppearances(const PdfDocument& document)
{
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
                if (const std::optional<Markup> markup = MarkupCarrier::markupFrom(annotation)) {
                    drawAppearance(document, annotation, rect, [&](QPainter& painter) {
                        if (MarkupAnnotation::drawDebugEnabled()) {
                            const QString line =
                                MarkupAnnotation::drawDebugLine(markup->kind, painter.transform(), rect, rect);
                            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
                        }
                        MarkupRenderer::draw(painter, *markup, rotation, page, true);
                    });
                    setPrintFlag(annotation);
                } else if (const std::optional<WatermarkSpec> spec = WatermarkAnnotation::specFrom(annotation)) {
                    const QRectF box = page.mediaBox();
                    drawAppearance(document, annotation, rect,
                                   [&](QPainter& painter) { WatermarkRenderer::draw(painter, *spec, rotation, box); });
                    setPrintFlag(annotation);
                } else if (PageMetadataAnnotation::metadataFrom(annotation)) {
                    // Nothing to see: an empty appearance and no border, so that no reader
                    // draws a box of its own for it.
                    drawAppearance(document, annotation, QRectF(0, 0, 1, 1), [](QPainter&) {});
                    PdfObject border = document.newArray();
                    border.appendNumber(0);
                    border.appendNumber(0);
                    border.appendNumber(0);
                    annotation.put("Border", border);
                    annotation.put("C", document.newArray());
                }
            } catch (const PdfError&) {
                // An annotation whose appearance cannot be made is written without one.
            }
        }
    }
}

void MarkupStore::save(const PdfDocument& document, const QString& destination)
{
    const QString target = resolvedDestination(destination);
    writeAppearances(document);
    const QString scratch = writeScratch(document, target, 1);
    replace(scratch, target, destination);
}

void MarkupStore::saveSmallest(const PdfDocument& document, const QString& destination)
{
    const QString target = resolvedDestination(destination);
    writeAppearances(document);
    QString chosen = writeScratch(document, target, 1);
    if (!containsForeignAnnotations(document)) {
        // The same document compacted: a throwaway copy read from what was just written, so
        // that renumbering and merging objects cannot touch the live document. The catalog
        // (outline, page labels, layers, metadata) and every page stay as they are.
        const QString second = scratchPath(QFileInfo(target).absolutePath());
        bool written = false;
        try {
            const PdfDocument copy = PdfDocument::open(chosen);
            const int level = copy.objectCount() <= dedupeObjectLimit ? 4 : 2;
            copy.save(second, PdfDocument::WriteOptions{level, true});
            written = flushToDisk(second);
        } catch (const PdfError&) {
            written = false;
        }
        if (written && sizeOf(second) < sizeOf(chosen)) {
            removeQuietly(chosen);
            chosen = second;
        } else {
            removeQuietly(second);
        }
    }
    replace(chosen, target, destination);
}

bool MarkupStore::containsForeignAnnotations(const PdfDocument& document)
{
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        try {
            for (const PdfObject& annotation : document.page(i).annotations()) {
                if (!MarkupCarrier::markupFrom(annotation) && !PageMetadataAnnotation::metadataFrom(annotation) &&
                    !WatermarkAnnotation::specFrom(annotation))
                    return true;
            }
        } catch (const PdfError&) {
        }
    }
    return false;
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

        QList<QPointF> origins;
        for (int i = 0; i < count; ++i) {
            try {
                origins.append(opened.page(i).mediaBox().topLeft());
            } catch (const PdfError&) {
                origins.append(QPointF(0, 0));
            }
        }
        const auto newIndex = [&](qint64 old) { return qint64(ascending.indexOf(int(old))); };

        for (const int index : std::as_const(ascending)) {
            const QPointF o = origins[index];
            const bool shifted = !o.isNull();
            for (MarkupCarrier* carrier : collection.markupAnnotationsInDrawOrder(index)) {
                const Markup before = carrier->markup();
                Markup after = before;
                if (shifted) {
                    for (PagePoint& point : after.points) {
                        point.x -= o.x();
                        point.y -= o.y();
                    }
                }
                after.pageIndex = newIndex(index);
                if (before.snipSourcePageIndex) {
                    const qint64 s = *before.snipSourcePageIndex;
                    if (s >= 0 && s < count && kept.contains(int(s))) {
                        const QPointF os = origins[int(s)];
                        if (!os.isNull()) {
                            if (after.snipSourceRect) {
                                after.snipSourceRect->x -= os.x();
                                after.snipSourceRect->y -= os.y();
                            }
                            if (after.snipSourcePolygon) {
                                for (PagePoint& point : *after.snipSourcePolygon) {
                                    point.x -= os.x();
                                    point.y -= os.y();
                                }
                            }
                        }
                        after.snipSourcePageIndex = newIndex(s);
                    } else {
                        after.snipSourcePageIndex.reset();
                        after.snipSourceRect.reset();
                        after.snipSourcePolygon.reset();
                    }
                }
                if (!(after == before)) {
                    carrier->setMarkup(after);
                    if (shifted)
                        carrier->setBounds(carrier->bounds().translated(o));
                }
            }
        }

        PdfDocument result = PdfDocument::create();
        for (const int index : std::as_const(ascending)) {
            const PdfPage copy = result.graftPage(opened.page(index));
            result.insertPage(result.pageCount(), copy);
        }
        if (result.pageCount() == 0)
            return std::nullopt;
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

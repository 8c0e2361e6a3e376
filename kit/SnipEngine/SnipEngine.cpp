#include "SnipEngine.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"

#include <QList>

namespace {

struct CachedSnip
{
    QByteArray bytes;
    PdfDocument document; // null when the bytes are not a readable PDF
};

// Most recently used first. Snips on one sheet are few; a handful of documents is plenty.
constexpr qsizetype cacheSize = 24;

QList<CachedSnip>& cache()
{
    static QList<CachedSnip> entries;
    return entries;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Copies of one markup share their bytes: compare the pointers before the contents.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

PdfPage firstPage(const PdfDocument& document)
{
    if (document.isNull())
        return {};
    try {
        return document.page(0);
    } catch (const PdfError&) {
        return {};
    }
}

} // namespace

PdfPage SnipEngine::page(const QByteArray& snipData)
{
    if (snipData.isEmpty())
        return {};
    QList<CachedSnip>& entries = cache();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!sameBytes(entries[i].bytes, snipData))
            continue;
        if (i > 0)
            entries.move(i, 0);
        return firstPage(entries.front().document);
    }
    CachedSnip entry{snipData, {}};
    try {
        PdfDocument document = PdfDocument::openBytes(snipData, QStringLiteral("snip"));
        if (document.pageCount() > 0)
            entry.document = document;
    } catch (const PdfError&) {
        // Not a PDF: remembered as such, so it is not parsed again.
    }
    entries.prepend(entry);
    if (entries.size() > cacheSize)
        entries.removeLast();
    return firstPage(entry.document);
}

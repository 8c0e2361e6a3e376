/*
 * Reads a Qt clipboard's current contents as URLs, raw bytes for a MIME type, or a yes/no on a
 * format, and counts its dataChanged signals. Each accessor tolerates a null clipboard or missing
 * MIME data by returning an empty result. Qt's own image type is re-encoded as PNG bytes.
 */
#include "QtSystemClipboard.h"

#include "SystemImagePasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

QtSystemClipboard::QtSystemClipboard(QClipboard* clipboard, QObject* parent) : QObject(parent), m_clipboard(clipboard)
{
    // With a null clipboard nothing is connected, so changeCount stays at zero for this object's
    // lifetime.
    if (m_clipboard)
        connect(m_clipboard, &QClipboard::dataChanged, this, [this] { ++m_changes; });
}

QList<QUrl> QtSystemClipboard::urls() const
{
    const QMimeData* mime = m_clipboard ? m_clipboard->mimeData() : nullptr;
    return mime && mime->hasUrls() ? mime->urls() : QList<QUrl>();
}

QByteArray QtSystemClipboard::data(const QString& mimeType) const
{
    const QMimeData* mime = m_clipboard ? m_clipboard->mimeData() : nullptr;
    if (!mime || !mime->hasFormat(mimeType))
        return QByteArray();
    // Any other requested type is passed through as the clipboard's stored bytes, unchanged.
    if (mimeType != SystemImagePasteboard::qtImageType)
        return mime->data(mimeType);
    // Qt hands its own image type over as a QImage, not as bytes.
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image or a failed PNG encoding gives empty bytes, never a partial buffer.
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

bool QtSystemClipboard::hasFormat(const QString& mimeType) const
{
    const QMimeData* mime = m_clipboard ? m_clipboard->mimeData() : nullptr;
    return mime && mime->hasFormat(mimeType);
}

#include "QtSystemClipboard.h"

#include <QClipboard>
#include <QMimeData>

QtSystemClipboard::QtSystemClipboard(QClipboard* clipboard, QObject* parent) : QObject(parent), m_clipboard(clipboard)
{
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
    return mime && mime->hasFormat(mimeType) ? mime->data(mimeType) : QByteArray();
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// What the program reads of the system clipboard: the URLs on it in their order, data by
// MIME type, and a count that moves on every change. An image that Qt holds as an image
// rather than encoded bytes is offered as PNG data under Qt's own image type. The application's clipboard stands
// behind QtSystemClipboard; tests use a fake.
class SystemClipboard
{
public:
    virtual ~SystemClipboard() = default;
    virtual QList<QUrl> urls() const = 0;
    // Empty when the clipboard holds nothing of that type.
    virtual QByteArray data(const QString& mimeType) const = 0;
    // Whether data of that type is on offer, without fetching it (another program may have
    // to send a large image for that). By default the data is fetched and looked at.
    virtual bool hasFormat(const QString& mimeType) const { return !data(mimeType).isEmpty(); }
    virtual qint64 changeCount() const = 0;
};

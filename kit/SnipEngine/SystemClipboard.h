#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// What the program reads of the system clipboard: the URLs on it in their order, data by
// MIME type, and a count that moves on every change. The application's clipboard stands
// behind QtSystemClipboard; tests use a fake.
class SystemClipboard
{
public:
    virtual ~SystemClipboard() = default;
    virtual QList<QUrl> urls() const = 0;
    // Empty when the clipboard holds nothing of that type.
    virtual QByteArray data(const QString& mimeType) const = 0;
    virtual qint64 changeCount() const = 0;
};

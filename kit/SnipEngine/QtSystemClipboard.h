#pragma once

#include "SystemClipboard.h"

#include <QObject>

class QClipboard;

// The system clipboard through Qt: the change count counts the clipboard's dataChanged
// signals since this object was made (the clipboard only: the X11 selection changes with
// every text selected anywhere, and is no copy).
class QtSystemClipboard : public QObject, public SystemClipboard
{
    Q_OBJECT

public:
    explicit QtSystemClipboard(QClipboard* clipboard, QObject* parent = nullptr);

    QList<QUrl> urls() const override;
    QByteArray data(const QString& mimeType) const override;
    bool hasFormat(const QString& mimeType) const override;
    qint64 changeCount() const override { return m_changes; }

private:
    QClipboard* m_clipboard;
    qint64 m_changes = 0;
};

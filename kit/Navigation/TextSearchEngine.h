#pragma once

#include "PageText.h"
#include "TextSearchMatch.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// Finds text across the sheets of one state of a drawing. It never reads the document the
// user sees: it is given that document's bytes (its content snapshot) and opens its own copy
// on the thread that runs a find, with that thread's MuPDF context. Each sheet's text is
// read once and kept, so a later query searches kept text only. Finds are run one at a time
// (a second caller waits); any thread may run them.
class TextSearchEngine
{
public:
    TextSearchEngine(QByteArray snapshot, QString name);

    // Every match of query, sheet by sheet. stop is asked before each sheet: when it says yes
    // the find ends there and gives nothing. A document that cannot be opened, or a sheet
    // whose text cannot be read, gives no matches rather than an error.
    std::optional<QList<TextSearchMatch>> find(const QString& query, const std::function<bool()>& stop = {});

    // The number of sheets of the copy (0 until the first find, or when it cannot be opened).
    int pageCount() const;

private:
    mutable std::mutex m_mutex;
    QByteArray m_snapshot;
    QString m_name;
    bool m_opened = false;
    QList<std::optional<PageText>> m_pages;
};

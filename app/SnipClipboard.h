#pragma once

#include <QString>
#include <QUuid>

// The application-wide snip memory. So far only the record of one remembered capture.
class SnipClipboard
{
public:
    struct Entry
    {
        QUuid id = QUuid::createUuid();
        QString menuTitle;
        bool operator==(const Entry&) const = default;
    };
};

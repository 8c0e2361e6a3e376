#pragma once

#include <QString>

// The section picker's session: the family being picked from. The panel comes with the
// structural catalogues.
class ProfilePickerSession
{
public:
    explicit ProfilePickerSession(const QString& family) : family(family) {}

    QString family;
};

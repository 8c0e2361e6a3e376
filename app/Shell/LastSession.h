#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Remembers which drawings are open (the user setting "lastSessionPaths", the file paths
// in the order the drawings were opened) and opens them again at the next start.
class LastSession
{
public:
    LastSession() = delete;

    static inline const QString key = QStringLiteral("lastSessionPaths");

    // Writes the paths of the open drawings that have a file; nothing while the program
    // quits, so that the list keeps the drawings open when the user quit.
    static void sync();
    // Opens the remembered drawings whose files still exist, one after the other; true
    // when there was at least one to open.
    static bool restore();
    // The stored list; empty when the key is absent or holds no list of strings.
    static QStringList storedPaths();

private:
    static void openNext(const QStringList& paths, int index);
};

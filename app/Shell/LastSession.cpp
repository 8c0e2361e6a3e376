/*
 * Saves the file paths of the open drawings to the program settings and reopens them at start.
 * sync rebuilds the whole list from DocumentController on every call, so it always matches the
 * current set of documents. restore reads the list back through storedPaths, keeps the files that
 * still exist and hands them to openNext, which opens them one by one, each open's callback
 * starting the next.
 */
#include "LastSession.h"

#include "AmbrelithDocument.h"
#include "AppDelegate.h"
#include "DocumentController.h"
#include "Foundation/AppSettings.h"
#include "RecentDrawingsPanel.h"

#include <QFileInfo>
#include <QVariant>

void LastSession::sync()
{
    if (AppDelegate::isTerminating())
        return;
    QStringList paths;
    for (AmbrelithDocument* document : DocumentController::shared().documents()) {
        if (!document->filePath().isEmpty())
            paths.append(document->filePath());
    }
    AppSettings::instance().setValue(key, paths);
}

QStringList LastSession::storedPaths()
{
    const QVariant value = AppSettings::instance().value(key);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return {};
    QStringList paths;
    for (const QVariant& entry : value.toList()) {
        // One entry that is not a string discards the whole list, not only that entry.
        if (entry.typeId() != QMetaType::QString)
            return {};
        paths.append(entry.toString());
    }
    return paths;
}

bool LastSession::restore()
{
    QStringList existing;
    for (const QString& path : storedPaths()) {
        if (QFileInfo::exists(path))
            existing.append(path);
    }
    if (existing.isEmpty())
        return false;
    openNext(existing, 0);
    return true;
}

void LastSession::openNext(const QStringList& paths, int index)
{
    if (index < paths.size()) {
        // A drawing that does not open is passed over without a word.
        DocumentController::shared().openDocumentAt(
            paths[index], true,
            [paths, index](AmbrelithDocument*, const std::optional<DocumentError>&) { openNext(paths, index + 1); });
        return;
    }
    // Reached after the last open; when none of them succeeded, the recent-drawings window is
    // shown instead.
    if (DocumentController::shared().documents().isEmpty())
        RecentDrawingsWindow::shared().show();
}

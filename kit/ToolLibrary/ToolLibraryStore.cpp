#include "ToolLibraryStore.h"

#include <QDir>
#include <QStandardPaths>

QString ToolLibraryStore::defaultDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Ambrelith"));
}

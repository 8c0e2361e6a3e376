#include "ToolSetExchange.h"

#include "AppDelegate.h"
#include "Library/LibraryController.h"

#include "ToolLibrary/ToolLibraryStore.h"

#include <QDir>
#include <QFileDialog>
#include <QObject>

#include <exception>

namespace {

QString reasonOf(const std::exception& error)
{
    if (const auto* file = dynamic_cast<const ToolLibraryStore::FileError*>(&error))
        return file->description();
    return QString::fromStdString(error.what());
}

QString choose(QWidget* parent, bool save, const QString& proposedName)
{
    if (ToolSetExchange::chooser())
        return ToolSetExchange::chooser()(save, proposedName);
    const QString filter =
        QObject::tr("Tool sets (*.%1 *.json)").arg(QLatin1String(ToolLibraryStore::exchangeExtension));
    if (save)
        return QFileDialog::getSaveFileName(parent, QObject::tr("Export tool set"), QDir::home().filePath(proposedName),
                                            filter);
    return QFileDialog::getOpenFileName(parent, QObject::tr("Import tool set"), QDir::homePath(), filter);
}

} // namespace

ToolSetExchange::Chooser& ToolSetExchange::chooser()
{
    static Chooser chooser;
    return chooser;
}

void ToolSetExchange::importToolSet(QWidget* parent)
{
    const QString path = choose(parent, false, QString());
    if (path.isEmpty())
        return;
    try {
        LibraryController::shared().importSet(path);
    } catch (const std::exception& error) {
        AppDelegate::report(QObject::tr("The tool set could not be imported."), reasonOf(error));
    }
}

bool ToolSetExchange::canExport()
{
    return LibraryController::shared().activeSet().has_value();
}

void ToolSetExchange::exportToolSet(QWidget* parent)
{
    const std::optional<ToolSet> active = LibraryController::shared().activeSet();
    if (!active)
        return;
    // A slash in a set's name would name a folder.
    QString name = active->name;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString path = choose(parent, true, name + QStringLiteral(".") + ToolLibraryStore::exchangeExtension);
    if (path.isEmpty())
        return;
    try {
        LibraryController::shared().exportActiveSet(path);
    } catch (const std::exception& error) {
        AppDelegate::report(QObject::tr("The tool set could not be exported."), reasonOf(error));
    }
}

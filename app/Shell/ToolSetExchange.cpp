/*
 * Runs the import and export of tool sets. A path comes from the chooser when one is set,
 * otherwise from a platform file dialog, and is passed to the shared library controller. Any
 * std::exception that the controller throws becomes an alert carrying its reason. An empty path
 * means the user cancelled and ends either command with no further step. An export proposes a file
 * name built from the active set's name, with slashes replaced.
 */
#include "ToolSetExchange.h"

#include "AppDelegate.h"
#include "Library/LibraryController.h"

#include "ToolLibrary/ToolLibraryStore.h"

#include <QDir>
#include <QFileDialog>
#include <QObject>
#include <QPointer>

#include <exception>

namespace {

QString reasonOf(const std::exception& error)
{
    // A store file error carries its own readable description; any other exception falls back to
    // what().
    if (const auto* file = dynamic_cast<const ToolLibraryStore::FileError*>(&error))
        return file->description();
    return QString::fromStdString(error.what());
}

// The panel's message says what it is for; an export names the set by its own name.
QString choose(QWidget* parent, bool save, const QString& proposedName, const QString& setName = QString())
{
    // When a chooser is set, no dialog is made at all and its answer is returned as it is.
    if (ToolSetExchange::chooser())
        return ToolSetExchange::chooser()(save, proposedName);
    // Held weakly: the parent may close, and take the panel with it, while the panel is up.
    const QPointer<QFileDialog> panel =
        new QFileDialog(parent, save ? QObject::tr("Export the “%1” tool set").arg(setName)
                                     : QObject::tr("Choose a tool set to import"));
    panel->setObjectName(save ? QStringLiteral("exportToolSetPanel") : QStringLiteral("importToolSetPanel"));
    panel->setNameFilter(
        QObject::tr("Tool sets (*.%1 *.json)").arg(QLatin1String(ToolLibraryStore::exchangeExtension)));
    panel->setDirectory(QDir::homePath());
    if (save) {
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->setFileMode(QFileDialog::AnyFile);
        panel->selectFile(proposedName);
    } else {
        panel->setAcceptMode(QFileDialog::AcceptOpen);
        panel->setFileMode(QFileDialog::ExistingFile);
    }
    // exec runs a nested event loop, and the panel may be destroyed with its parent meanwhile; the
    // pointer is tested after exec, and a gone panel gives an empty path, the same as a cancel.
    const bool confirmed = panel->exec() == QDialog::Accepted && panel;
    const QString path = confirmed ? panel->selectedFiles().value(0) : QString();
    // If the panel is already gone, data() is null and the delete does nothing.
    delete panel.data();
    return path;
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
    // The same test that exportToolSet makes first, so a command enabled from this does something
    // when chosen.
    return LibraryController::shared().activeSet().has_value();
}

void ToolSetExchange::exportToolSet(QWidget* parent)
{
    const std::optional<ToolSet> active = LibraryController::shared().activeSet();
    if (!active)
        return;
    // A slash in a set's name would name a folder.
    QString name = active->name;
    // For example, a set named Site/Roof is proposed as Site-Roof followed by a dot and the
    // exchange extension, while the panel's title keeps the name with its slash.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString path =
        choose(parent, true, name + QStringLiteral(".") + ToolLibraryStore::exchangeExtension, active->name);
    if (path.isEmpty())
        return;
    try {
        LibraryController::shared().exportActiveSet(path);
    } catch (const std::exception& error) {
        AppDelegate::report(QObject::tr("The tool set could not be exported."), reasonOf(error));
    }
}

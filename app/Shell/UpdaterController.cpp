/*
 * Supplies the text for Check for updates and builds its information alert, which only points to
 * the system's package manager and checks nothing itself.
 */
#include "UpdaterController.h"

#include <QApplication>
#include <QMessageBox>

UpdaterController::UpdaterController(QObject* parent) : QObject(parent)
{
}

QString UpdaterController::message()
{
    return tr("Updates come through your system’s package manager.");
}

QString UpdaterController::informativeText()
{
    return tr("Ambrelith is installed and kept up to date by the package manager of your system. "
              "Use it to look for a newer version.");
}

QMessageBox* UpdaterController::makeAlert(QWidget* parent)
{
    auto* alert =
        new QMessageBox(QMessageBox::Information, tr("Check for updates"), message(), QMessageBox::Ok, parent);
    alert->setInformativeText(informativeText());
    // The alert deletes itself once closed, so callers never free it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    return alert;
}

void UpdaterController::checkForUpdates()
{
    QMessageBox* alert = makeAlert(QApplication::activeWindow());
    alert->setWindowModality(Qt::ApplicationModal);
    // open() returns at once, while application modality blocks the other windows until the alert
    // is dismissed.
    alert->open();
}

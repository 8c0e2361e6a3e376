#pragma once

#include <QObject>
#include <QString>

class QMessageBox;

// Stands where a software-update service would be: the program is installed and updated
// by the system's package manager, so "Check for updates…" says so.
class UpdaterController : public QObject
{
    Q_OBJECT

public:
    explicit UpdaterController(QObject* parent = nullptr);

    bool isStarted() const { return m_started; }
    void start() { m_started = true; }

    static QString message();
    static QString informativeText();
    // The alert checkForUpdates() shows, not yet shown.
    static QMessageBox* makeAlert(QWidget* parent);

public slots:
    void checkForUpdates();

private:
    bool m_started = false;
};

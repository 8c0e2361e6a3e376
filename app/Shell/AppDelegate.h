#pragma once

#include "DocumentError.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class AmbrelithDocument;
class DesktopSession;
class QAction;
class QWidget;
class UpdaterController;
struct SheetSize;

// The program's start-up and end: it installs the hooks through which lower layers reach
// the application, decides what opens at launch (the drawings given, else the last
// session, else the Drawings window), opens files handed over, makes new blank drawings,
// and asks about unsaved drawings when the user quits or the desktop session ends. It
// answers the application's menu commands along the responder chain. One per process;
// main thread only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    enum class TerminateReply { now, later };

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    static AppDelegate* instance();
    UpdaterController* updaterController() const { return m_updaterController; }

    // True from the start of quitting until the user cancels the review of unsaved
    // drawings: the last session is then left as it is, and closing the last drawing
    // brings up no Drawings window.
    static bool isTerminating() { return s_isTerminating; }
    static void setTerminating(bool terminating) { s_isTerminating = terminating; }
    // True once quitting is decided: windows then close without asking.
    static bool isExiting() { return s_isExiting; }
    static void setExiting(bool exiting) { s_isExiting = exiting; }

    // The launch: the hooks and the tab menu, the drawings given (if any), the scripted
    // overlay run when the environment asks for one, then, without drawings given, the last
    // session or the Drawings window (neither during the scripted run).
    void launch(const QStringList& paths);
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // False while the environment asks for the scripted overlay run: launch then opens
    // nothing of its own.
    bool applicationShouldOpenUntitledFile() const;
    bool applicationOpenUntitledFile();
    // Opens files handed over (the command line), each as a drawing; a file that does not
    // open is reported, and with no drawing open the Drawings window comes up.
    void open(const QStringList& paths);
    // A later launch of the program handed its files over (none: it asked the program to
    // come forward). They open as above; then the frontmost drawing window comes to the
    // front, or, with no drawing open, the Drawings window.
    void handOver(const QStringList& paths);
    TerminateReply applicationShouldTerminate();
    void didReviewAll(bool reviewedAll);
    // The desktop session ends (logout, shutdown) and its manager asks for the data: the
    // review of Quit, when the manager lets the user be asked. Returns once the review is
    // over; a cancel stops the session's end. The program itself ends when the manager
    // tells it to, after every program of the session has answered.
    void commitData(DesktopSession& session);

    // A new drawing of one blank sheet of the size, landscape or portrait, edited and
    // without a file; null when the sheet cannot be made.
    static AmbrelithDocument* newDrawing(const SheetSize& size, bool portrait);
    // The sheet size in points, each side rounded to the nearest whole point.
    static QSizeF blankSheetSize(const SheetSize& size, bool portrait);

    // The alert of a failure: message, and the reason followed by " Check the file and try
    // again.". Modal.
    static void report(const QString& message, const DocumentError& error);
    // The same alert for a reason given as text.
    static void report(const QString& message, const QString& reason);
    static QString openFailureMessage(const QString& path);
    static QString failureInformativeText(const DocumentError& error);
    // What About shows: the program's name, its version and what it is for.
    static QString aboutText();

public slots:
    // Menu commands.
    void newDrawingFromMenu(QAction* sender);
    void showRecentDrawings();
    void showSettings();
    void orderFrontStandardAboutPanel();
    void importToolSet();
    void exportToolSet();
    void terminate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void exitNow();

    UpdaterController* m_updaterController;
    // Set while the session's end waits for the review: it takes the review's result in
    // place of ending the program.
    std::function<void(bool reviewedAll)> m_sessionReviewEnded;
    static inline bool s_isTerminating = false;
    static inline bool s_isExiting = false;
};

#include "AppDelegate.h"

#include "AmbrelithDocument.h"
#include "Canvas/CanvasController.h"
#include "Canvas/FolderSaveWait.h"
#include "Canvas/MarkupOverlayView.h"
#include "DesktopSession.h"
#include "Details/AppDetailLibrary.h"
#include "DocumentController.h"
#include "DrawingWindow.h"
#include "Foundation/AppSettings.h"
#include "LastSession.h"
#include "MainMenu.h"
#include "OverlaySelfTest.h"
#include "Output/ExportSession.h"
#include "RecentDrawingsPanel.h"
#include "SettingsWindow.h"
#include "SheetView/DrawingView.h"
#include "Snips/SnipCaptureBar.h"
#include "SplitController.h"
#include "TabContextMenu.h"
#include "ToolSetExchange.h"
#include "UpdaterController.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Measurement/SheetSize.h"
#include "Persistence/BlankSheet.h"
#include "SnipEngine/SystemImagePasteboard.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QSessionManager>

#include <cmath>
#include <optional>

namespace {

AppDelegate* g_instance = nullptr;

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent)
{
    m_updaterController = new UpdaterController(this);
    m_updaterController->start();
    g_instance = this;
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Direct: the session manager reads the answer (a cancel) as soon as the signal returns.
        connect(
            application, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) {
                QtDesktopSession session(manager);
                commitData(session);
            },
            Qt::DirectConnection);
        application->installEventFilter(this);
    }
}

AppDelegate::~AppDelegate()
{
    if (g_instance == this)
        g_instance = nullptr;
}

AppDelegate* AppDelegate::instance()
{
    return g_instance;
}

void AppDelegate::launch(const QStringList& paths)
{
    applicationWillFinishLaunching();
    if (!paths.isEmpty())
        open(paths);
    applicationDidFinishLaunching();
    if (paths.isEmpty() && applicationShouldOpenUntitledFile())
        applicationOpenUntitledFile();
}

void AppDelegate::applicationWillFinishLaunching()
{
    // Each drawing window builds its own main menu; the hooks let lower layers reach the
    // application without knowing this class.
    CanvasController::presentExtractedDocument = [](const PdfDocument& document, const QString& name) {
        auto* drawing = new AmbrelithDocument();
        drawing->setPdfDocument(document);
        drawing->setExtractedDisplayName(name);
        DocumentController::shared().addDocument(drawing);
        drawing->makeWindowControllers();
        drawing->showWindows();
        drawing->updateChangeCount();
    };
    CanvasController::showRecentDrawings = [] { RecentDrawingsWindow::shared().show(); };
    // Changes of the system clipboard are counted from start-up on, so that Paste can tell an
    // image copied in another program after the program's own last copy.
    SystemImagePasteboard::general();
    // A PDF dropped on a pane opens as a drawing of its own, as one handed over would.
    MarkupOverlayView::openDroppedDocument = [](const QString& path) {
        if (AppDelegate* delegate = instance())
            delegate->open({path});
    };
    // A capture offered on a pane is filed in the application's detail library.
    SnipCaptureBar::fileAsDetail() = [](const SnipEntry& entry) { AppDetailLibrary::shared().file(entry); };
    CanvasController::activeCanvas = []() -> CanvasController* {
        AmbrelithDocument* document = DocumentController::shared().currentDocument();
        return document && document->split() ? document->split()->focused() : nullptr;
    };
    // An export copies an unedited drawing's file as it is; the drawing knows its edits.
    ExportSession::drawingEdited() = [](const CanvasController& canvas) {
        for (AmbrelithDocument* document : DocumentController::shared().documents()) {
            if (document->collection().get() == &canvas.collection())
                return document->isDocumentEdited();
        }
        return true;
    };
    // A pane prints the drawing it shows, through the drawing's printer.
    CanvasController::printEntry = [](CanvasController& canvas, const QList<int>& preselection) {
        for (AmbrelithDocument* document : DocumentController::shared().documents()) {
            if (document->collection().get() == &canvas.collection()) {
                document->print(preselection);
                return;
            }
        }
    };
    CanvasController::presentNewDocument = [](const QString& sizeName, bool portrait) {
        for (const SheetSize& size : SheetSize::blankTemplates()) {
            if (size.name == sizeName) {
                newDrawing(size, portrait);
                return;
            }
        }
    };

    RecentDrawingsWindow& drawings = RecentDrawingsWindow::shared();
    drawings.setOpenDrawing([](const QString& path) -> std::optional<QString> {
        std::optional<QString> failure;
        DocumentController::shared().openDocumentAt(
            path, true, [&failure](AmbrelithDocument*, const std::optional<DocumentError>& error) {
                if (error)
                    failure = error->description();
            });
        return failure;
    });
    drawings.setOpenOther([] { DocumentController::shared().openDocument(); });
}

void AppDelegate::applicationDidFinishLaunching()
{
    TabContextMenuController::shared().install();
    OverlaySelfTest::runIfRequested();
}

bool AppDelegate::applicationShouldOpenUntitledFile() const
{
    return !OverlaySelfTest::isRequested();
}

bool AppDelegate::applicationOpenUntitledFile()
{
    if (AppSettings::instance().restoresLastSession() && LastSession::restore())
        return true;
    RecentDrawingsWindow::shared().show();
    return true;
}

void AppDelegate::open(const QStringList& paths)
{
    for (const QString& path : paths) {
        DocumentController::shared().openDocumentAt(
            path, true, [path](AmbrelithDocument*, const std::optional<DocumentError>& error) {
                if (!error)
                    return;
                report(openFailureMessage(path), *error);
                if (DocumentController::shared().documents().isEmpty())
                    RecentDrawingsWindow::shared().show();
            });
    }
}

void AppDelegate::handOver(const QStringList& paths)
{
    if (!paths.isEmpty())
        open(paths);
    if (DocumentController::shared().documents().isEmpty()) {
        RecentDrawingsWindow::shared().show();
        return;
    }
    if (DrawingWindow* window = DrawingWindow::frontmost()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
}

QString AppDelegate::openFailureMessage(const QString& path)
{
    return tr("%1 could not be opened.").arg(QFileInfo(path).fileName());
}

QString AppDelegate::failureInformativeText(const DocumentError& error)
{
    return error.description() + tr(" Check the file and try again.");
}

void AppDelegate::report(const QString& message, const DocumentError& error)
{
    report(message, error.description());
}

void AppDelegate::report(const QString& message, const QString& reason)
{
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Ambrelith"), message, QMessageBox::Ok,
                      QApplication::activeWindow());
    alert.setObjectName(QStringLiteral("failureAlert"));
    alert.setPalette(UtilityWindowStyle::darkPalette());
    alert.setInformativeText(reason + tr(" Check the file and try again."));
    alert.exec();
}

void AppDelegate::importToolSet()
{
    ToolSetExchange::importToolSet(QApplication::activeWindow());
}

void AppDelegate::exportToolSet()
{
    ToolSetExchange::exportToolSet(QApplication::activeWindow());
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    // A save still waiting for another copy of the program to finish saving ends without
    // writing, as its Cancel would (it may be an earlier review's, which then ends
    // cancelled): the review asks about its drawing afresh, and a Save there waits again.
    FolderSaveWait::endAll();
    s_isTerminating = true;
    if (DocumentController::shared().hasEditedDocuments()) {
        QPointer<AppDelegate> self(this);
        DocumentController::shared().reviewUnsavedDocuments([self](bool reviewedAll) {
            if (self)
                self->didReviewAll(reviewedAll);
        });
        return TerminateReply::later;
    }
    return TerminateReply::now;
}

void AppDelegate::didReviewAll(bool reviewedAll)
{
    if (!reviewedAll) {
        s_isTerminating = false;
        // Drawings the user let go before cancelling closed while the list was frozen: the
        // list follows the drawings still open from now on, starting at once.
        LastSession::sync();
    }
    if (m_sessionReviewEnded) {
        m_sessionReviewEnded(reviewedAll);
        return;
    }
    if (reviewedAll)
        exitNow();
}

void AppDelegate::commitData(DesktopSession& session)
{
    if (!DocumentController::shared().hasEditedDocuments())
        return;
    // Without the user's word nothing is written: the drawings stay open, and in the last
    // session, until the session manager ends the program.
    if (!session.allowsInteraction())
        return;
    // Before the review takes its place: an earlier review that a waiting save ends
    // reports to its own caller, not to this one.
    FolderSaveWait::endAll();
    // The session manager takes the answer when this returns, so the questions, which wait
    // for the user, run in a loop of their own until the review is over.
    QEventLoop loop;
    std::optional<bool> reviewedAll;
    m_sessionReviewEnded = [&reviewedAll, &loop](bool all) {
        reviewedAll = all;
        loop.quit();
    };
    if (applicationShouldTerminate() == TerminateReply::later && !reviewedAll)
        loop.exec();
    m_sessionReviewEnded = nullptr;
    if (reviewedAll == false) {
        session.cancel();
    } else {
        // The session's end may still be called off by another program, or this was only a
        // checkpoint: the program goes on as usual until the session manager ends it.
        s_isTerminating = false;
    }
    session.release();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // A quit from the platform is the session manager's at the session's end, sent once
    // every program of the session has answered for its data (commitData). The windows then
    // close without asking again, and the last session keeps the drawings open now, as after
    // Quit. Without this, each window would take it for its close button, and the program
    // would stay.
    if (event->type() == QEvent::Quit && event->spontaneous() && watched == QCoreApplication::instance() &&
        !s_isExiting) {
        s_isTerminating = true;
        s_isExiting = true;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::terminate()
{
    if (applicationShouldTerminate() == TerminateReply::now)
        exitNow();
}

void AppDelegate::exitNow()
{
    s_isExiting = true;
    QCoreApplication::quit();
}

QSizeF AppDelegate::blankSheetSize(const SheetSize& size, bool portrait)
{
    double width = size.longEdgeMM;
    double height = size.shortEdgeMM;
    if (portrait)
        std::swap(width, height);
    const double millimetresPerPoint = 25.4 / 72;
    // std::round takes halves away from zero.
    return QSizeF(std::round(width / millimetresPerPoint), std::round(height / millimetresPerPoint));
}

AmbrelithDocument* AppDelegate::newDrawing(const SheetSize& size, bool portrait)
{
    const QSizeF points = blankSheetSize(size, portrait);
    if (!(points.width() > 0) || !(points.height() > 0))
        return nullptr;
    const std::optional<PdfDocument> pdf = BlankSheet::makeDocument(points);
    if (!pdf)
        return nullptr;
    auto* drawing = new AmbrelithDocument();
    drawing->setPdfDocument(*pdf);
    drawing->setExtractedDisplayName(tr("Untitled %1").arg(size.name) + (portrait ? tr(" portrait") : QString()));
    DocumentController::shared().addDocument(drawing);
    drawing->makeWindowControllers();
    drawing->showWindows();
    drawing->updateChangeCount();
    return drawing;
}

// --- Menu commands ---------------------------------------------------------------------

void AppDelegate::newDrawingFromMenu(QAction* sender)
{
    if (!sender)
        return;
    const int tag = sender->data().toInt();
    const int index = tag % MainMenu::kPortraitTagOffset;
    const bool portrait = tag >= MainMenu::kPortraitTagOffset;
    const QList<SheetSize>& templates = SheetSize::blankTemplates();
    if (index >= 0 && index < templates.size())
        newDrawing(templates[index], portrait);
}

void AppDelegate::showRecentDrawings()
{
    RecentDrawingsWindow::shared().show();
}

void AppDelegate::showSettings()
{
    SettingsWindow::shared().show();
}

QString AppDelegate::aboutText()
{
    return tr("<b>Ambrelith</b> %1<p>Marks up and measures construction drawings kept as PDF files.</p>")
        .arg(QStringLiteral(AMBRELITH_VERSION));
}

void AppDelegate::orderFrontStandardAboutPanel()
{
    QMessageBox::about(QApplication::activeWindow(), tr("About Ambrelith"), aboutText());
}

// The program's entry point: the application, the hand-over to a program already running,
// its delegate, the launch, the event loop.
#include "AppDelegate.h"
#include "Canvas/CanvasMarkupLayer.h"
#include "DocumentController.h"
#include "InstanceChannel.h"
#include "OverlaySelfTest.h"

#include <QApplication>
#include <QThreadPool>

int main(int argc, char** argv)
{
    // A scripted check of the build works in folders of its own, before anything reads them.
    if (OverlaySelfTest::isRequested())
        OverlaySelfTest::keepUserFilesAside();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrelith"));
    QApplication::setOrganizationName(QStringLiteral("Ambrelith"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ambrelith"));
    QApplication::setApplicationVersion(QStringLiteral(AMBRELITH_VERSION));

    // One program per user and display: a later launch gives its drawings to it and ends.
    const QStringList paths = app.arguments().mid(1);
    InstanceChannel channel;
    if (channel.handOverOrListen(paths) == InstanceChannel::Outcome::handedOver)
        return 0;

    // The threads that draw markups load their fonts while the window is built and the
    // drawing read, rather than during the drawing's first view.
    CanvasMarkupLayer::prepareWorkers();

    AppDelegate delegate;
    QObject::connect(&channel, &InstanceChannel::handedOver, &delegate, &AppDelegate::handOver);
    delegate.launch(paths);
    const int status = app.exec();

    // Nothing is asked any more: the drawings and their windows go before the application.
    AppDelegate::setTerminating(true);
    DocumentController::shared().discardAll();
    // So do the worker threads: one still loading its fonts (a run that ends within a second
    // of its start) would find the font database gone with the application's gui part,
    // which goes before the application waits for its threads.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}

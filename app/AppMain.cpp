// The program's entry point: the application, its delegate, the launch, the event loop.
#include "AppDelegate.h"
#include "DocumentController.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrelith"));
    QApplication::setOrganizationName(QStringLiteral("Ambrelith"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ambrelith"));

    AppDelegate delegate;
    delegate.launch(app.arguments().mid(1));
    const int status = app.exec();

    // Nothing is asked any more: the drawings and their windows go before the application.
    AppDelegate::setTerminating(true);
    DocumentController::shared().discardAll();
    return status;
}

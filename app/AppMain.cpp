#include "PlainSheetWindow.h"

#include "Pdf/PdfError.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrelith"));
    QApplication::setOrganizationName(QStringLiteral("Ambrelith"));

    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QMessageBox::information(nullptr, QStringLiteral("Ambrelith"), QObject::tr("Give a drawing to open: ambrelith drawing.pdf"));
        return 0;
    }
    const QString path = args.at(1);
    try {
        auto* window = new PlainSheetWindow(PdfDocument::open(path));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(1280, 860);
        window->show();
    } catch (const PdfError& e) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Ambrelith"),
                        QObject::tr("%1 could not be opened.").arg(QFileInfo(path).fileName()));
        box.setInformativeText(e.message() + QObject::tr(" Check the file and try again."));
        box.exec();
        return 1;
    }
    return app.exec();
}

/*
 * Builds the file names and alert text an export shows by plain string concatenation on the
 * drawing's name.
 */
#include "ExportText.h"

#include <QFileInfo>

QString ExportText::drawingName(const QString& documentPath)
{
    if (documentPath.isEmpty())
        return QStringLiteral("Drawing");
    // completeBaseName keeps every dot but the last, so "Level 2.rev.pdf" gives "Level 2.rev".
    return QFileInfo(documentPath).completeBaseName();
}

QString ExportText::pdfFileName(const QString& drawingName, const std::optional<QString>& sheetTitle, bool flattens)
{
    QString name = drawingName;
    if (sheetTitle) {
        QString title = *sheetTitle;
        // Only forward slashes are replaced; every other character of the title passes through.
        title.replace(u'/', u'-');
        name += u' ' + title;
    }
    if (flattens)
        name += QStringLiteral(" flattened");
    return name + QStringLiteral(".pdf");
}

QString ExportText::csvFileName(const QString& drawingName)
{
    return drawingName + QStringLiteral(" markups.csv");
}

QString ExportText::failureMessage()
{
    return QStringLiteral("The PDF was not exported.");
}

QString ExportText::failureDetail(const QString& reason)
{
    return reason + QStringLiteral("\n\nTry a different folder, or export one sheet to narrow it down.");
}

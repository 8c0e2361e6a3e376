#pragma once

#include <QString>

#include <optional>

// The words an export shows the user: the file names its save panels suggest and its
// failure alert. Pure.
class ExportText
{
public:
    ExportText() = delete;

    // The drawing's file name without its extension ("Level 2" for ".../Level 2.pdf"), or
    // "Drawing" for a drawing without a file.
    static QString drawingName(const QString& documentPath);
    // The PDF export's name: the drawing name, then, for one sheet, a space and the sheet's
    // title, then " flattened" when flattening, then ".pdf" ("Level 2 S-101 flattened.pdf").
    // A slash in the title becomes a hyphen, so the name stays one file name.
    static QString pdfFileName(const QString& drawingName, const std::optional<QString>& sheetTitle, bool flattens);
    // "Level 2 markups.csv".
    static QString csvFileName(const QString& drawingName);

    // "The PDF was not exported.", for PDF and CSV exports alike.
    static QString failureMessage();
    // The reason, a blank line and the hint to try another folder or one sheet.
    static QString failureDetail(const QString& reason);
};

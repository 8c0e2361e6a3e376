#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <functional>

class CanvasController;
class MarkupCollection;
class QFileDialog;
class QWidget;

// Exporting a pane's drawing: a flattened or editable PDF of all sheets or the current one,
// and the spreadsheet of its measurements. Each export asks for a destination in a
// window-modal panel and writes when the user confirms; a failure shows one alert and
// leaves the destination as it was. Main thread only.
class ExportSession
{
public:
    ExportSession() = delete;

    // Opens the PDF export panel for the pane's drawing; the export runs when it closes.
    static void beginExport(CanvasController& canvas);
    // Opens the CSV export panel; nothing when no markup gives a row.
    static void beginCSVExport(CanvasController& canvas);

    // The whole drawing, editable: the file's own bytes when the drawing is unchanged both in
    // the program and on disk, else the current state saved. Refuses the drawing's own file.
    // Throws Flattener::ExportError, MarkupStore::SaveError or PdfError.
    static void exportEditableWholeSet(MarkupCollection& collection, bool drawingEdited, const QString& destination);
    // Chosen sheets, editable, with their markups live. Throws as above.
    static void exportEditableCopy(MarkupCollection& collection, const QList<int>& pageIndices,
                                   const QString& destination);
    // Writes bytes to destination through a scratch file that takes its place; the
    // destination is as it was on failure. Throws Flattener::ExportError.
    static void writeAtomically(const QString& destination, const QByteArray& bytes);

    // The reason an export failed, as the alert says it.
    static QString reasonOf(const std::exception_ptr& error);
    // The alert "The PDF was not exported." with the reason and the hint, on the window.
    static void reportExportFailure(const QString& reason, QWidget* window);

    // Whether the pane's drawing has changes that are not saved; installed by the shell,
    // which owns the drawings. Unset, the drawing's undo history decides.
    static std::function<bool(const CanvasController& canvas)>& drawingEdited();
    static bool isEdited(const CanvasController& canvas);
};

#pragma once

#include "Pdf/PdfDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CanvasController;
class QWidget;

// What a pane's drawing does with whole sheets: remove them (after asking), add them from a
// PDF file or from another open drawing (asking which), copy them to the sheet clipboard and
// paste them, and extract them into a new unsaved drawing. Each change of the drawing is one
// named undo step, run after the pane has put away whatever holds a page index
// (CanvasController::prepareForPageChanges). Questions are window-modal on the pane's
// window and reach the pane weakly: an answer after the pane went does nothing. Page
// indices are 0-based; a destination is an insertion position from 0 to the page count.
// Main thread only.
class SheetOperations
{
public:
    SheetOperations() = delete;

    // Another open drawing that can give sheets: its name, its document and how to take its
    // PDF data with every markup written (it is never changed).
    struct Source
    {
        QString name;
        PdfDocument document;
        std::function<QByteArray()> data;
    };
    // The drawings open in the program, set by the application.
    static std::function<QList<Source>()>& openDrawings();

    static void confirmRemove(CanvasController& canvas, const QList<int>& indices);
    // Removes in one step; when the sheet on screen goes, the next survivor after it shows
    // (else the nearest before it).
    static void remove(CanvasController& canvas, const QList<int>& indices);

    static void beginAddFromFile(CanvasController& canvas, int destination);
    static void addFromFile(CanvasController& canvas, const QString& path, int destination);
    // The other open drawings with sheets, this pane's own left out.
    static QList<Source> openSources(const CanvasController& canvas);
    static void beginAddFromOpen(CanvasController& canvas, const Source& source, int destination);
    // Asks which sheets of source to take (at once all, for a one-sheet source or without a
    // window) and hands them to chosen; Cancel hands over nothing.
    static void askForRange(CanvasController& canvas, const PdfDocument& source, const QString& name, bool errored,
                            const std::function<void(const QList<int>&)>& chosen);

    static void copy(CanvasController& canvas, const QList<int>& indices);
    static void paste(CanvasController& canvas, int destination);
    static void beginExtract(CanvasController& canvas, const QList<int>& indices);

    // The name an extraction opens under: "Plans 3 sheets", "Drawing A-101".
    static QString extractedName(const CanvasController& canvas, const QList<int>& sortedIndices);
    // The drawing's PDF data with every markup written as a drawn annotation (text being
    // typed in any pane committed first), reduced to the sheets given (ascending), as an
    // editable drawing; none when it cannot be made.
    static std::optional<PdfDocument> editableSheets(CanvasController& canvas, const QList<int>& sortedIndices);

private:
    static QWidget* window(const CanvasController& canvas);
    static void insert(CanvasController& canvas, const PdfDocument& source, const QList<int>& sourceIndices,
                       int destination, const QString& actionName);
};

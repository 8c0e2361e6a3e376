#pragma once

// Test helper: one pane over a one-sheet drawing of a given size, with its own undo
// manager, at a given zoom, for the calibration and measuring tests.

#include "CanvasPane.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"

#include <QUndoStack>

struct MeasuringPane
{
    // The sheet sizes the tests calibrate, in page points.
    static constexpr QSizeF a1{1684, 2384};
    static constexpr QSizeF a3{842, 1191};
    static constexpr QSizeF letter{612, 792};
    // Millimetres per point of an A1 sheet at 1:100.
    static constexpr double a1At100 = 100 * 841.0 / 2384;

    UndoManager undo;
    CanvasPane pane;

    explicit MeasuringPane(QSizeF sheet = a1, double zoom = 0.25) : MeasuringPane(TestPage{sheet}, zoom) {}

    explicit MeasuringPane(const TestPage& sheet, double zoom = 0.25) : pane(collectionOf(sheet, &undo))
    {
        CanvasPane::settle();
        pane.view->zoomIn(); // the user's zoom from now on
        pane.view->setScaleFactor(zoom);
        pane.view->goToPage(0);
        CanvasPane::settle();
    }

    static std::shared_ptr<MarkupCollection> collectionOf(const TestPage& sheet, UndoManager* undo)
    {
        auto collection = std::make_shared<MarkupCollection>(
            PdfDocument::openBytes(makeTestPdf({sheet}), QStringLiteral("sheet.pdf")));
        collection->setUndoManager(undo);
        return collection;
    }

    // Stores a scale for the sheet as a step of its own, as the calibration bar does.
    void calibrate(double mmPerPoint)
    {
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{mmPerPoint}};
        pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        undo.closeGroup();
    }

    CanvasController& canvas() { return *pane.canvas; }
    QWidget* overlay() { return pane.overlay; }
    QWidget* sheetView() { return pane.view.get(); }
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    // A page point a number of view points to the right of another (on an upright sheet).
    PagePoint right(const PagePoint& p, double viewPoints) { return {p.x + canvas().pageDistance(viewPoints), p.y}; }
    QUndoStack* stack() { return undo.stack(); }
    std::optional<PageCalibration> calibration() { return pane.collection->calibration(0); }
    QList<Markup> markups() { return pane.collection->markups(0); }
    void settle() { CanvasPane::settle(); }
};

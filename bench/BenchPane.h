#pragma once

// A pane as a drawing window shows it, for the benchmarks of the canvas and its tools: the
// sheet view (1600 × 1000), its overlay and the canvas controller attached over a drawing,
// shown off screen. With an undo manager, the drawing's changes are recorded from the start.

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <QCoreApplication>

#include <memory>

struct BenchPane
{
    std::shared_ptr<MarkupCollection> collection;
    DrawingView view;
    MarkupOverlayView* overlay = nullptr;
    std::unique_ptr<CanvasController> canvas;

    explicit BenchPane(const QString& path, UndoManager* undo = nullptr)
        : BenchPane(std::make_shared<MarkupCollection>(PdfDocument::open(path)), undo)
    {
    }

    explicit BenchPane(std::shared_ptr<MarkupCollection> drawing, UndoManager* undo = nullptr)
        : collection(std::move(drawing))
    {
        if (undo)
            collection->setUndoManager(undo);
        view.resize(1600, 1000);
        view.configure(collection->document());
        view.show();
        overlay = new MarkupOverlayView(&view);
        canvas = std::make_unique<CanvasController>(collection);
        canvas->attach(&view, overlay);
        QCoreApplication::processEvents();
    }

    // The part of the first sheet in view, overlay coordinates.
    QRectF pageInView() const { return view.pageRectInView(0).intersected(QRectF(overlay->rect())); }
};

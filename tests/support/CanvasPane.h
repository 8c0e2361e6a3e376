#pragma once

// Test helper: one canvas pane (sheet view, overlay and canvas controller) over a drawing,
// shown offscreen, and markups to put on it.

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Settle.h"
#include "SheetView/DrawingView.h"
#include "TestData.h"
#include "TestMarkups.h"
#include "TestPdfs.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

struct CanvasPane
{
    std::shared_ptr<MarkupCollection> collection;
    std::unique_ptr<DrawingView> view;
    MarkupOverlayView* overlay = nullptr;
    std::unique_ptr<CanvasController> canvas;

    // A pane over collection; with show, the view is shown and laid out.
    explicit CanvasPane(std::shared_ptr<MarkupCollection> over, bool attach = true) : collection(std::move(over))
    {
        view = std::make_unique<DrawingView>();
        view->resize(800, 600);
        view->configure(collection->document());
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            QTest::qFail("the view's window was not exposed", __FILE__, __LINE__);
        overlay = new MarkupOverlayView(view.get());
        canvas = std::make_unique<CanvasController>(collection);
        if (attach)
            canvas->attach(view.get(), overlay);
        settle();
    }

    static void settle() { ::settle(); }

    // A drawing of pages 600 × 400 points.
    static std::shared_ptr<MarkupCollection> drawing(int pages = 3, UndoManager* undo = nullptr)
    {
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::openBytes(
            makeTestPdf(QList<TestPage>(pages, TestPage{QSizeF(600, 400)})), QStringLiteral("drawing.pdf")));
        if (undo)
            collection->setUndoManager(undo);
        return collection;
    }

    // The shared interior plan (A2), calibrated at 1:100, its changes recorded by undo.
    static std::shared_ptr<MarkupCollection> calibratedPlan(UndoManager* undo)
    {
        auto collection =
            std::make_shared<MarkupCollection>(PdfDocument::open(testdata::path("drawings/interior-plan_A101_A2.pdf")));
        collection->setUndoManager(undo);
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{100.0 / 72 * 25.4}};
        collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        return collection;
    }

    static Markup rectangle(int page, double x, double y, double w = 50, double h = 30)
    {
        return rectangleMarkup(page, x, y, w, h);
    }

    QPointF overlayPointOf(const PagePoint& point, int page) const { return *canvas->overlayPoint(point, page); }
};

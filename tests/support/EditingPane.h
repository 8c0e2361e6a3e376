#pragma once

// Test helper: a canvas pane at a zoom over sheets of a blank drawing (600 × 400 points
// unless given, each possibly shown turned), with an undo manager of its own and an
// optional calibration of the first sheet, for tests that count and name undo steps.

#include "CanvasPane.h"

#include "Tools/MoveCopyBar.h"
#include "Widgets/ChromePanel.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"

#include <QUndoStack>

#include <optional>

struct EditingPane
{
    UndoManager undo;
    CanvasPane pane;

    explicit EditingPane(const QList<TestPage>& pages = {TestPage{QSizeF(600, 400)}},
                         std::optional<double> mmPerPoint = std::nullopt, double zoom = 1)
        : pane([this, pages] {
              auto collection = std::make_shared<MarkupCollection>(
                  PdfDocument::openBytes(makeTestPdf(pages), QStringLiteral("drawing.pdf")));
              collection->setUndoManager(&undo);
              return collection;
          }())
    {
        pane.view->zoomIn();
        pane.view->setScaleFactor(zoom);
        pane.view->goToPage(0);
        CanvasPane::settle();
        if (mmPerPoint)
            calibrate(*mmPerPoint);
    }

    CanvasController& canvas() { return *pane.canvas; }
    QWidget* overlay() { return pane.overlay; }
    QPointF at(const PagePoint& p, int page = 0) { return pane.overlayPointOf(p, page); }

    // Sets the first sheet's scale; the step is not counted.
    void calibrate(double mmPerPoint)
    {
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{mmPerPoint}};
        pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        forgetSteps();
    }
    // Adds a markup as the drawing's own; the step is not counted.
    Markup add(const Markup& m)
    {
        pane.collection->add(m, QStringLiteral("Add"));
        forgetSteps();
        return m;
    }
    void forgetSteps()
    {
        undo.closeGroup();
        undo.stack()->clear();
    }
    Markup stored(const Markup& m) { return *pane.collection->markup(m.id); }
    void select(const QList<Markup>& markups)
    {
        QSet<QUuid> ids;
        for (const Markup& m : markups)
            ids.insert(m.id);
        canvas().select(ids);
    }
    // The steps taken, once the event loop closed the last one, and the last one's name.
    int steps()
    {
        CanvasPane::settle();
        return undo.stack()->count();
    }
    QString lastStep()
    {
        steps();
        return undo.stack()->undoText();
    }

    // The typed-number bar of the move/copy panel, and whether it shows a bar.
    MoveCopyBar* bar()
    {
        return qobject_cast<MoveCopyBar*>(pane.overlay->panel(MarkupOverlayView::Bar::moveCopy)->content());
    }
    bool barShown()
    {
        const ChromePanel* panel = pane.overlay->panel(MarkupOverlayView::Bar::moveCopy);
        return panel->isVisible() && bar() && !bar()->identity().isEmpty();
    }
};

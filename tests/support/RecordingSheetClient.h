#pragma once

// Test helper: a sheet view client that records what the view hands up to it, in order.

#include "SheetView/SheetViewClient.h"

#include <QByteArray>
#include <QHash>
#include <QKeyEvent>
#include <QList>

class RecordingSheetClient : public SheetViewClient
{
public:
    // Every call but the commands' validation, with the page of a sheet drawing and the
    // command performed: "startMarkupTiles", "drawSheetAnnotations 0", "cut", …
    QList<QByteArray> calls;
    // The commands validated.
    mutable QList<QByteArray> validated;
    // The tints handed to the view per sheet, and the sheets it asked for them.
    QHash<int, QList<SheetHighlight>> highlights;
    mutable QList<int> highlightsAsked;

    void startMarkupTiles() override { calls.append("startMarkupTiles"); }
    bool finishMarkupTiles(const QRegion&) override
    {
        calls.append("finishMarkupTiles");
        return false;
    }
    void drawSheetAnnotations(int pageIndex, QPainter&, const QRectF&) override
    {
        calls.append("drawSheetAnnotations " + QByteArray::number(pageIndex));
    }
    QList<SheetHighlight> sheetHighlights(int pageIndex) const override
    {
        highlightsAsked.append(pageIndex);
        return highlights.value(pageIndex);
    }
    bool handleKey(const QKeyEvent*) override
    {
        calls.append("handleKey");
        return false;
    }
    void claimFocus() override { calls.append("claimFocus"); }
    void showPanCursor(Qt::CursorShape) override { calls.append("showPanCursor"); }
    void viewWillChange() override { calls.append("viewWillChange"); }
    bool validateCommand(const QByteArray& command, QAction*) const override
    {
        validated.append(command);
        return true;
    }
    void performCommand(const QByteArray& command) override { calls.append(command); }
};

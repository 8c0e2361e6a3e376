#pragma once

#include "SheetView/SheetViewClient.h"

#include <QByteArray>
#include <QHash>

#include <functional>

class CanvasController;

// The canvas side of its pane's sheet view: the markup tiles and the sheet's highlights in
// the view's paint, keys, focus claims, the cursor of the overlay while the sheet pans, and
// the menu commands on the drawing with the rules that enable them. One per controller (its
// child), set on the view as the controller attaches to it.
class CanvasSheetClient : public SheetViewClient
{
    Q_OBJECT

public:
    // The controller's client, made on first use.
    static CanvasSheetClient* of(CanvasController* canvas);

    void startMarkupTiles() override;
    bool finishMarkupTiles(const QRegion& region) override;
    void drawSheetAnnotations(int pageIndex, QPainter& painter, const QRectF& viewRect) override;
    // The running sessions' highlights, in the order the sessions started.
    QList<SheetHighlight> sheetHighlights(int pageIndex) const override;

    bool handleKey(const QKeyEvent* event) override;
    void claimFocus() override;
    void showPanCursor(Qt::CursorShape shape) override;
    void viewWillChange() override;

    bool validateCommand(const QByteArray& command, QAction* item) const override;
    void performCommand(const QByteArray& command) override;

    // A menu command a feature answers for itself (the comparison's toggle, the search, the
    // watermark bar): whether it applies now (item, when given, may be checked) and what it
    // does. Features enter theirs as the application's library loads.
    struct FeatureCommand
    {
        std::function<bool(CanvasController& canvas, QAction* item)> validate;
        std::function<void(CanvasController& canvas)> perform;
    };
    static QHash<QByteArray, FeatureCommand>& featureCommands();

private:
    explicit CanvasSheetClient(CanvasController* canvas);

    CanvasController* m_canvas;
};

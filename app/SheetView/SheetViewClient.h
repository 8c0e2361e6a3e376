#pragma once

#include "SheetHighlight.h"

#include <QList>
#include <QObject>

class QAction;
class QByteArray;
class QKeyEvent;
class QPainter;
class QRectF;
class QRegion;

// What a sheet view hands up to the pane it serves. The sheet view knows pages, tiles and
// where the user is looking, and nothing of markups: whatever it needs of them (the markup
// tiles drawn alongside its own, what lies on the sheet beneath the markups, keys, focus,
// the cursor over it, the menu commands on the drawing) goes through this interface. The
// canvas implements it and sets it on its pane's view when it attaches to it; without one
// the view shows the sheet alone.
class SheetViewClient : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // --- Painting, in the order of one paint of the view -----------------------------------

    // Sets the markup tiles missing on screen going, before the view builds its own.
    virtual void startMarkupTiles() = 0;
    // Waits for the markup tiles under way within region (view coordinates), once the view
    // has asked for its own; true when there were any, so the view takes in the sheet
    // tiles finished meanwhile and shows them in the same pass.
    virtual bool finishMarkupTiles(const QRegion& region) = 0;
    // Draws what lies on a sheet beneath the markups (highlights multiplied with the page)
    // within viewRect, the part of the page the paint reaches.
    virtual void drawSheetAnnotations(int pageIndex, QPainter& painter, const QRectF& viewRect) = 0;
    // The boxes tinted on a sheet over its annotations and beneath the markups (the matches
    // of a search), in the order drawn. Asked only for sheets on screen.
    virtual QList<SheetHighlight> sheetHighlights(int pageIndex) const
    {
        (void)pageIndex;
        return {};
    }

    // --- Input -----------------------------------------------------------------------------

    // True when the key was taken; otherwise the view handles it (page keys, Space).
    virtual bool handleKey(const QKeyEvent* event) = 0;
    // The user works in this pane (a click, a pan, the focus).
    virtual void claimFocus() = 0;
    // The cursor the view asks for while it pans; Qt::ArrowCursor when it asks for none any
    // longer, so whatever covers the view shows its own again.
    virtual void showPanCursor(Qt::CursorShape shape) = 0;
    // The view is about to go back or forward in its history of views.
    virtual void viewWillChange() = 0;

    // --- Menu commands -----------------------------------------------------------------------

    // Whether a command the view does not carry out itself is enabled now (item, when
    // given, is the menu item: its text or check mark may follow the state).
    virtual bool validateCommand(const QByteArray& command, QAction* item) const = 0;
    // Carries out such a command; checks it again first where a key may send it while its
    // item would be disabled.
    virtual void performCommand(const QByteArray& command) = 0;
};

#pragma once

#include "Canvas/CanvasController.h"
#include "Canvas/ToolController.h"
#include "MarkupModel/Markup.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QTransform>

#include <optional>

class MoveCopySession;

// The tool of the move, copy, rotate and scale instrument, which the instrument's session
// owns and lends the pane while it runs: its clicks go to the instrument, and it previews the result under the pointer
// (the markups moved, turned or scaled at reduced opacity, the arms from the base point and a readout of the angle or
// factor).
class MoveCopyTool : public ToolController
{
public:
    MoveCopyTool(CanvasController* canvas, MoveCopySession& session);

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override;
    bool wantsLineworkSnapping() const override { return true; }
    // Steps the instrument back one click.
    void cancel() override;

    // The last pointer position on the sheet; typed distances aim toward it.
    std::optional<PagePoint> cursor;
    std::optional<PagePoint> trackedPointer() const override { return cursor; }

    // The angle the rotate preview shows, in (-180, 180], and its readout ("22.5°", "-90°").
    static double swingDegrees(const PagePoint& base, const PagePoint& reference, const PagePoint& cursor);
    static QString angleReadout(double degrees);
    // "× 0.50".
    static QString factorReadout(double factor);

private:
    // The acted-on markups and the page rectangle their drawings cover, read again only when
    // the session or the drawing changed: the preview follows every pointer move.
    struct Acted
    {
        bool read = false;
        quint64 changes = 0;
        QList<Markup> markups;
        QRectF bounds;
    };
    const Acted& acted() const;
    // The markups as the instrument would leave them with the pointer where it is; empty
    // when nothing is previewed.
    QList<Markup> ghosts() const;
    // How the pointer moves the acted-on markups now, in page space; absent when nothing is
    // previewed.
    std::optional<QTransform> ghostMotion() const;
    // The page rectangle the ghosts cover: the acted-on bounds moved, turned or scaled.
    std::optional<QRectF> ghostBounds() const;

    // The acted-on markups drawn once at the present zoom; each pointer move only places
    // this picture, moved, turned or scaled. Too large a picture is not kept (null image):
    // the ghosts are then drawn one by one.
    struct Sprite
    {
        QSet<QUuid> ids;
        quint64 changes = 0;
        QTransform pageToOverlay;
        qreal ratio = 0;
        QImage image;
        QPointF origin;
    };
    const Sprite& sprite(int pageIndex) const;

    MoveCopySession* m_session;
    mutable Acted m_acted;
    mutable Sprite m_sprite;
    // Where the readout is drawn and its text; absent when none shows.
    std::optional<std::pair<QPointF, QString>> readout() const;
};

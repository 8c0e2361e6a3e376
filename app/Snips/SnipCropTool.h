#pragma once

#include "Canvas/ToolController.h"

#include "MarkupModel/Markup.h"
#include "MarkupModel/PageRect.h"
#include "Pdf/PdfPage.h"

#include <QImage>
#include <QRect>
#include <QTransform>

#include <optional>

// Cropping a placed snip: a corner of its box dragged while the opposite corner stays puts
// a new region of the source sheet in the box (cut again on release, so a crop may also
// show more of the sheet than before, up to the page's edge). A press away from the corners
// ends cropping.
class SnipCropTool : public ToolController
{
public:
    // A press this near a corner (view points, inclusive) picks it.
    static constexpr double cornerReach = 7;

    using ToolController::ToolController;

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override { return m_drag.has_value(); }
    // Abandons a corner drag and shows the snip again; cropping stays open.
    void cancel() override;

    // The box a release would give now; absent between drags.
    std::optional<PageRect> previewBox() const;

private:
    struct Drag
    {
        Markup original;
        // 0 (least x and y), 1 (most x, least y), 2 (most x and y), 3 (least x, most y).
        int corner = 0;
        PageRect box;
        PageRect sourceRect;
    };

    // A page as the drag shows it: every pixel of it the overlay can show, drawn once.
    // While a corner moves only the box over it changes, and running a dense sheet's
    // content again for every move is far too slow.
    struct PagePicture
    {
        PdfPage page;
        QTransform userToDevice;
        QRect pixels;
        QImage image;
    };

    // The snip being cropped, as stored now.
    std::optional<Markup> markup() const;
    void endCrop();
    // Draws page as a raster target shows it, through picture, drawn anew when the page or
    // its place on the target changes.
    static void drawPage(QPainter& painter, const PdfPage& page, std::optional<PagePicture>& picture);
    void forgetPictures();

    std::optional<Drag> m_drag;
    std::optional<PagePicture> m_sourcePicture;
    std::optional<PagePicture> m_sheetPicture;
};

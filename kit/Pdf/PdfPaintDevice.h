#pragma once

#include "PdfDocument.h"
#include "PdfObject.h"

#include <QByteArray>
#include <QPaintDevice>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <memory>

struct pdf_graft_map;
class PdfPage;
class PdfPaintEngine;
class QImage;
class QPainter;

// A paint device that writes what a QPainter draws as vector PDF content of a PdfDocument:
// paths with their fill rules, solid fills and strokes with alpha, widths, dashes, caps,
// joins and miter limits, cosmetic pens, clips, images (alpha through a soft mask), painter
// opacity and the separable blend modes (/BM). Text arrives as glyph outlines, so no font
// is embedded and the text looks the same as on screen (it is not selectable).
//
// Coordinates. Device coordinates are the PDF user space of the target, y up, one unit one
// point, with no transform of their own:
//  - forNewPage: the new page's user space; box() is (0, 0, width, height).
//  - forPageOverlay: the existing page's own user space, unrotated (what PdfPage calls user
//    space); box() is the page's crop box. The page's /Rotate and crop box still apply
//    when it is shown.
//  - forFormXObject: the form's space, in which the bounding box is given; its /Matrix is
//    the identity, so a markup appearance is drawn in page space directly.
// The caller chooses the mapping with the painter's transform. QPainter's habits assume
// y down: set topDownTransform() first to draw as on a QImage of box() (origin at the top
// left). Text drawn straight into the y-up space comes out mirrored, as on any target whose
// transform flips y. The logical resolution is 72 dpi, so a font sized in points is that
// many units tall; fonts sized in pixels give the same size on every device.
//
// Output. Each painting session (QPainter::begin to end) is written when it ends: for a
// new page or an overlay as one more content stream of the page (an overlay first wraps
// the page's existing content in q/Q, so its leftover graphics state cannot leak into the
// drawing); for a form as its whole stream. Composition modes without a PDF blend mode
// (the Porter-Duff modes other than SourceOver, and Plus) draw as SourceOver; QPainter
// refuses the raster operations. Gradient, pattern and texture brushes are turned into
// images by QPainter at one pixel per unit, within (0, 0, width(), height()), which
// reaches from the origin to the far corner of box(). Only for use on the main thread,
// like the document it writes to.
class PdfPaintDevice : public QPaintDevice
{
public:
    // A new page of size points appended to document. Throws PdfError when the size is
    // not positive or the page cannot be made.
    static std::unique_ptr<PdfPaintDevice> forNewPage(const PdfDocument& document, QSizeF size);
    // Draws over the existing content of page (for flattened export). Throws PdfError for
    // a null page.
    static std::unique_ptr<PdfPaintDevice> forPageOverlay(const PdfPage& page);
    // A new form XObject with /BBox bbox and an identity /Matrix, for an annotation's
    // appearance stream (/AP /N). Throws PdfError when the box is empty or the form cannot
    // be made.
    static std::unique_ptr<PdfPaintDevice> forFormXObject(const PdfDocument& document, const QRectF& bbox);

    ~PdfPaintDevice() override;
    PdfPaintDevice(const PdfPaintDevice&) = delete;
    PdfPaintDevice& operator=(const PdfPaintDevice&) = delete;

    // The target's box in device coordinates (see above).
    QRectF box() const;
    // Maps a y-down space with its origin at the top-left corner of box() onto the device.
    QTransform topDownTransform() const;
    // The page (forNewPage, forPageOverlay) or the form XObject's indirect reference
    // (forFormXObject). It exists from the start; painting fills it when it ends.
    PdfObject object() const;
    PdfDocument document() const;
    // Everything painted so far, as uncompressed content-stream text.
    QByteArray content() const;
    // Why the last painting session failed to write (QPainter::end returned false), or empty.
    QString lastError() const;

    // How drawPage frames a page.
    enum class PageFraming {
        // Clipped to the crop box and composed by itself (an isolated group), then drawn
        // as one picture with the painter's opacity and composition mode: a snip's page.
        cropBoxGroup,
        // Clipped to the media box and drawn as the page itself, its own blend modes
        // acting on what lies beneath as on its paper: a flattened sheet.
        mediaBox,
    };

    // Draws the content of source (no annotations, no white paper) in its own unrotated
    // user space, as a form XObject, so that it stays vector. The painter's current
    // transform, clip, opacity and composition mode apply. A page of another document is
    // copied into this one with what its content needs, once per device and framing;
    // its optional content shows as it shows in its own document (the layers hidden
    // there stay hidden here). Returns false, drawing nothing, when painter is not
    // painting on a PdfPaintDevice, so that the caller can take its raster path instead.
    static bool drawPage(QPainter& painter, const PdfPage& source, PageFraming framing = PageFraming::cropBoxGroup);

    // Draws an annotation of page as a reader shows it: its normal appearance (the state
    // its /AS picks) as a form XObject fitted to its /Rect, at its /CA opacity times the
    // painter's, under the painter's transform (the page's unrotated user space), clip and
    // composition mode. An annotation without an appearance, or one whose optional content
    // is hidden, draws nothing. Returns false, drawing nothing, when painter is not
    // painting on a PdfPaintDevice.
    static bool drawAnnotation(QPainter& painter, const PdfPage& page, const PdfObject& annotation);

    // Transparency groups. What is painted between begin and end is composed by itself, on
    // a transparent ground, into an isolated group form; end draws that form under the
    // painter's state at that moment (clip, opacity, composition mode), so that the group
    // blends with what lies below as one image would, yet stays vector. Groups nest; an
    // open group is ended when the painter ends. Both return false, doing nothing, when
    // painter is not painting on a PdfPaintDevice; end also when no group is open.
    static bool beginTransparencyGroup(QPainter& painter);
    static bool endTransparencyGroup(QPainter& painter);

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class PdfPaintEngine;
    struct Impl;
    explicit PdfPaintDevice(std::unique_ptr<Impl> impl);

    // Resource names for the engine; empty when the resource could not be made.
    QByteArray stateResource(double alpha, const QByteArray& blendMode);
    QByteArray imageResource(const QImage& image, const QByteArray& key, bool interpolate);
    QByteArray pageResource(const PdfPage& source, PageFraming framing, QRectF* bbox);
    // The appearance of annotation as a form resource, with the matrix that fits it to the
    // annotation's /Rect and its opacity. Empty (without an error) when it shows nothing.
    QByteArray annotationResource(const PdfPage& page, const PdfObject& annotation, QTransform* placement,
                                  double* opacity);
    // The graft map for copies from source (one per source document), made on first use
    // together with the source's optional content groups. Throws PdfError.
    pdf_graft_map* graftMap(const PdfDocument& source);
    QByteArray groupResource(const QByteArray& content);
    // Writes one finished session; false (with lastError set) when it could not.
    bool writeSession(const QByteArray& content);
    // Stores value in the resources under a fresh name of category; throws PdfError.
    QByteArray addResource(const char* category, const char* prefix, const PdfObject& value);
    void ensureResources();
    void setError(const QString& message);

    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<PdfPaintEngine> m_engine;
};

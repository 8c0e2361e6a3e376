#pragma once

#include "PdfDocument.h"
#include "PdfObject.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QTransform>

class PdfDisplayList;

// One character of a page's text, its box and origin in the page's PDF user space.
struct PdfTextChar
{
    char32_t character = 0;
    QRectF box;
    QPointF origin;
    double size = 0;
    // Index of the text line this character belongs to, counted over the page.
    int line = 0;

    bool operator==(const PdfTextChar&) const = default;
};

// One page of a PdfDocument, identified by its page object, so that it stays the same
// page when pages are moved. Geometry is in PDF user space (y up, the page's own
// unrotated space) unless a name says otherwise.
class PdfPage
{
public:
    PdfPage() = default;

    bool isNull() const { return m_object.isNull(); }
    PdfDocument document() const { return PdfDocument(m_doc); }
    PdfObject object() const { return m_object; }
    // The page's current index in its document, or -1 when it is no longer in the page tree.
    int index() const;

    QRectF mediaBox() const;
    // The crop box, within the media box; the media box when there is none.
    QRectF cropBox() const;
    // 0, 90, 180 or 270: the /Rotate value normalised (360 reads as 0).
    int rotation() const;
    // Sets /Rotate on the page itself (0, 90, 180 or 270).
    void setRotation(int degrees);

    // The page's /UserUnit: the size of one unit of its user space in points (1 when absent
    // or not a positive number). Markups and page geometry stay in user units; only the
    // display is scaled by it.
    double userUnit() const;

    // Maps PDF user space to the rendered page space at scale 1: points, y down, origin
    // at the top-left corner of the rotated crop box, the user unit applied. Images at
    // scale s use this times s. Rendering, text and display size all follow this one rule.
    QTransform userToDisplay() const;
    // The size of the rendered page at scale 1 (rotation and user unit applied).
    QSizeF displaySize() const;

    // The page's annotation dictionaries in the order of its /Annots array (which holds
    // links and popups too). Entries are the array's references.
    QList<PdfObject> annotations() const;
    // Appends an annotation dictionary (an indirect object of this document) to /Annots
    // and points its /P at this page.
    void appendAnnotation(const PdfObject& annotation);
    void insertAnnotation(int position, const PdfObject& annotation);
    // Removes the entry naming this annotation from /Annots; false when it was not there.
    bool removeAnnotation(const PdfObject& annotation);
    // A new annotation dictionary of the given subtype with /Rect in user space, added
    // as an indirect object and appended to the page.
    PdfObject createAnnotation(const char* subtype, const QRectF& rect);

    // Renders the page's content (no annotations) on white at scale pixels per point.
    QImage render(double scale) const;
    // Renders only clip (pixel rectangle of the whole page image at that scale).
    QImage render(double scale, const QRect& clip) const;
    // Draws the given annotations of this page (their appearance streams, as a PDF reader
    // shows them) into a transparent image of the pixel rectangle clip of the rendered page
    // at scale, like render(). Annotations not on this page are skipped; null on failure.
    QImage renderAnnotations(const QList<PdfObject>& annotations, double scale, const QRect& clip) const;

    // Renders the page's content (no annotations, no paper) on transparent, in its own
    // unrotated user space mapped to pixels by userToPixel, into an image of the pixel
    // rectangle pixels (its top-left pixel is pixels.topLeft()). Null on failure.
    QImage renderTransparent(const QTransform& userToPixel, const QRect& pixels) const;
    // The given annotations of this page as renderAnnotations draws them, on transparent,
    // placed like renderTransparent. Null on failure or without annotations.
    QImage renderAnnotationsTransparent(const QList<PdfObject>& annotations, const QTransform& userToPixel,
                                        const QRect& pixels) const;

    // A one-page PDF exactly as large as area (user space), showing the annotation of this
    // page as a reader draws it (its appearance stream), vector, with area's lower-left
    // corner at the new page's origin. Empty when the annotation is not on this page or
    // MuPDF fails.
    QByteArray annotationAsPdf(const PdfObject& annotation, const QRectF& area) const;

    // A display list of the page's content, to render on worker threads.
    PdfDisplayList displayList() const;

    QList<PdfTextChar> textChars() const;

    bool operator==(const PdfPage& other) const
    {
        return m_doc == other.m_doc && m_object.sameAs(other.m_object);
    }

private:
    friend class PdfDocument;
    friend class PdfTextLayer;
    // MuPDF's own map from user space to its display space, which its page calls apply.
    QTransform mupdfTransform() const;
    // From MuPDF's display space to ours (identity for an ordinary page).
    QTransform fromMupdfDisplay() const;
    PdfPage(std::shared_ptr<PdfDocument::Impl> doc, PdfObject object)
        : m_doc(std::move(doc)), m_object(std::move(object))
    {
    }
    std::shared_ptr<PdfDocument::Impl> m_doc;
    PdfObject m_object;
};

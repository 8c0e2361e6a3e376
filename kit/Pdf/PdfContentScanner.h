#pragma once

#include <QByteArray>
#include <QPointF>

class PdfContext;
class PdfPage;

// Walks the content stream of one page and reports how its paths are built, with every
// point already mapped to the page's default user space (PDF points, y up, the page's own
// unrotated space). It follows the transformation (cm, q, Q) and form XObjects (Do), up
// to maxFormDepth forms deep, never entering a form that is already being scanned. Only
// path construction is reported: painting, clipping, text, images and shadings are not,
// so a path counts whether it is stroked, filled or only clips.
//
// Operands are read as MuPDF reads them when it draws the page (an operator missing
// operands gets zeros), so what is reported matches what is shown. A point may be
// non-finite when the content's numbers or transforms overflow; the handler decides what
// to do with it.
class PdfContentScanner
{
public:
    // The page's own content is depth 0; a form drawn from a form at this depth is skipped.
    static constexpr int maxFormDepth = 8;
    // At most this many forms are entered in one scan, so that a file whose forms draw one
    // another many times over (without a cycle) cannot keep the scan going for hours.
    static constexpr int maxFormsEntered = 250000;

    class Handler
    {
    public:
        virtual ~Handler() = default;
        // m
        virtual void moveTo(QPointF point) = 0;
        // l
        virtual void lineTo(QPointF point) = 0;
        // c, v and y: the curve's end point only; control points are not reported.
        virtual void curveTo(QPointF end) = 0;
        // h
        virtual void closePath() = 0;
        // re: the corners (x, y), (x + w, y), (x + w, y + h), (x, y + h), in this order.
        virtual void rectangle(const QPointF (&corners)[4]) = 0;
        // Around the content of each form that is followed.
        virtual void beginForm() {}
        virtual void endForm() {}

    protected:
        // Ends the scan after the current operator: for a handler that can use nothing more.
        void stopScan() { m_stopRequested = true; }

    public:
        bool stopRequested() const { return m_stopRequested; }

    private:
        bool m_stopRequested = false;
    };

    // Scans a page of an open document, on the calling thread's context. Returns false when
    // the page's content could not be read to its end (what was read before is reported).
    static bool scan(const PdfPage& page, Handler& handler);

    // Scans page pageIndex of a PDF file given as bytes: the bytes are opened as a private
    // copy on context, so a worker thread can scan with its own cloned context while the
    // open documents stay on the main thread. False when the bytes cannot be opened, the
    // page does not exist or its content could not be read to its end.
    static bool scan(const PdfContext& context, const QByteArray& pdf, int pageIndex, Handler& handler);
};

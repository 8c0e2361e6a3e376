#pragma once

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfObject.h"
#include "Pdf/PdfPage.h"

#include <QRectF>

#include <initializer_list>

// An annotation this program made: its dictionary, an indirect object of the document,
// and the page it lies on. The live document model adds and removes it by editing the
// page's /Annots array, which is the truth for order and membership. Geometry is PDF user
// space (the model's page space).
class KitAnnotation
{
public:
    virtual ~KitAnnotation();

    KitAnnotation(const KitAnnotation&) = delete;
    KitAnnotation& operator=(const KitAnnotation&) = delete;

    PdfObject dictionary() const { return m_dictionary; }
    // The object number that identifies the dictionary within its document.
    int objectNumber() const { return m_dictionary.objectNumber(); }

    // The page it lies on; a null page when on none.
    PdfPage page() const { return m_page; }

    // The annotation rectangle (/Rect).
    QRectF bounds() const;
    void setBounds(const QRectF& bounds);

    // Appends the annotation to the end of the page's /Annots (on top of everything there),
    // or puts it at position in it, and points its /P at the page. An annotation lies on one
    // page at most: it leaves the page it was on first.
    void addToPage(const PdfPage& page, int position = -1);
    // Takes the annotation off its page; nothing when it is on none.
    void removeFromPage();
    // Records that the annotation lies on page where its dictionary already stands in the
    // page's /Annots (it took over a replaced annotation's object there), and points its /P
    // at the page. /Annots is not changed.
    void settleOnPage(const PdfPage& page);

protected:
    // A new dictionary in document: /Type /Annot, the subtype and /Rect; nothing else.
    // Given an annotation read from the file (an indirect object) that this one replaces,
    // its object is reused instead of adding a new one: nothing is left behind in the file,
    // and opening a drawing of thousands of markups does not grow MuPDF's object table one
    // entry at a time. The object is emptied first, unless it is already of the subtype and
    // holds nothing but /Type, /Subtype, /Rect, /P and ownKeys (as in a drawing this program
    // saved): the subclass then overwrites what it writes anyway.
    KitAnnotation(const PdfDocument& document, const char* subtype, const QRectF& bounds,
                  const PdfObject& replacing = PdfObject(), std::initializer_list<const char*> ownKeys = {});

    // A clear colour (an empty /C) and a border of width 0, for annotations that are not
    // meant to show as boxes.
    void makeInvisibleBox();

    PdfDocument m_document;
    PdfObject m_dictionary;

private:
    PdfPage m_page;
};

#pragma once

// The one builder of small PDFs for tests and benchmarks: a valid file with a correct
// cross-reference table, whose pages are either drawn (a black frame 10 points inside the
// media box and a filled square at its lower left corner, so that rendering, orientation and
// snapping can be checked) or blank with given media boxes.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>

struct TestPage
{
    QSizeF size;
    int rotate = 0;
    double userUnit = 1; // written as /UserUnit when not 1; size stays in user units
};

// A PDF of the given objects, object n being objects[n - 1]; object 1 is the catalogue.
inline QByteArray assemblePdf(const QList<QByteArray>& objects)
{
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Drawn pages of the given sizes and rotations.
inline QByteArray makeTestPdf(const QList<TestPage>& pages)
{
    QList<QByteArray> objects;
    const int n = int(pages.size());
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < n; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(n) + " >>");
    for (int i = 0; i < n; ++i) {
        const double w = pages[i].size.width();
        const double h = pages[i].size.height();
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(w) + " " +
                          QByteArray::number(h) + "] /Contents " + QByteArray::number(4 + 2 * i) + " 0 R";
        if (pages[i].rotate)
            page += " /Rotate " + QByteArray::number(pages[i].rotate);
        if (pages[i].userUnit != 1)
            page += " /UserUnit " + QByteArray::number(pages[i].userUnit);
        page += " >>";
        objects.append(page);
        const QByteArray content =
            "2 w 10 10 " + QByteArray::number(w - 20) + " " + QByteArray::number(h - 20) + " re S 20 20 40 40 re f\n";
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    return assemblePdf(objects);
}

// Blank pages with the given media boxes (and /Rotate values).
inline QByteArray blankPdf(const QList<QRectF>& mediaBoxes, const QList<int>& rotations = {})
{
    QList<QByteArray> objects;
    QByteArray kids;
    const int pageCount = int(mediaBoxes.size());
    for (int i = 0; i < pageCount; ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>");
    for (int i = 0; i < pageCount; ++i) {
        const QRectF& box = mediaBoxes[i];
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [" + QByteArray::number(box.left()) + " " +
                          QByteArray::number(box.top()) + " " + QByteArray::number(box.right()) + " " +
                          QByteArray::number(box.bottom()) + "]";
        if (i < rotations.size())
            page += " /Rotate " + QByteArray::number(rotations[i]);
        objects.append(page + " >>");
    }
    return assemblePdf(objects);
}

inline QByteArray blankPdf(int pageCount, const QRectF& mediaBox = QRectF(0, 0, 612, 792))
{
    return blankPdf(QList<QRectF>(pageCount, mediaBox));
}

// A PDF of text in Helvetica (WinAnsi: octal escapes for accented letters), one 612 × 792
// page per list of lines, each line a text line of its own, 12 points apart from the top.
inline QByteArray textPdf(const QList<QList<QByteArray>>& pages)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    QByteArray kids;
    const int font = 3;
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (const QList<QByteArray>& lines : pages) {
        QByteArray content = "BT /F1 10 Tf 20 780 Td 12 TL\n";
        for (const QByteArray& line : lines)
            content += "(" + line + ") Tj T*\n";
        content += "ET\n";
        const int page = int(objects.size()) + 1;
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + QByteArray::number(page + 1) +
                       " 0 R /Resources << /Font << /F1 " + QByteArray::number(font) + " 0 R >> >> >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
        kids += QByteArray::number(page) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    return assemblePdf(objects);
}

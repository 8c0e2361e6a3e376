#pragma once

// Test and benchmark helper: the bytes of a small, valid PDF of blank pages with the given
// media boxes (and /Rotate values), with a correct cross-reference table.

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <vector>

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

    QByteArray out = "%PDF-1.7\n";
    std::vector<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline QByteArray blankPdf(int pageCount, const QRectF& mediaBox = QRectF(0, 0, 612, 792))
{
    return blankPdf(QList<QRectF>(pageCount, mediaBox));
}

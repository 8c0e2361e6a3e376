#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>

// Small PDFs made in the tests: pages of given sizes and rotations, each with a black
// frame 10 points inside its media box and a filled square at its lower left corner, so
// that rendering and orientation can be checked.
struct TestPage
{
    QSizeF size;
    int rotate = 0;
};

inline QByteArray makeTestPdf(const QList<TestPage>& pages)
{
    QList<QByteArray> objects; // object n is objects[n - 1]
    const int n = int(pages.size());
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < n; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(n) + " >>");
    for (int i = 0; i < n; ++i) {
        const double w = pages[i].size.width();
        const double h = pages[i].size.height();
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(w) + " "
            + QByteArray::number(h) + "] /Contents " + QByteArray::number(4 + 2 * i) + " 0 R";
        if (pages[i].rotate)
            page += " /Rotate " + QByteArray::number(pages[i].rotate);
        page += " >>";
        objects.append(page);
        const QByteArray content = "2 w 10 10 " + QByteArray::number(w - 20) + " " + QByteArray::number(h - 20)
            + " re S 20 20 40 40 re f\n";
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                       + "endstream");
    }
    QByteArray pdf = "%PDF-1.7\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(int(pdf.size()));
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = int(pdf.size());
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

#pragma once

#include "Navigation/SheetInfo.h"
#include "Pdf/PdfDocument.h"

#include <QList>
#include <QObject>

// The sheets of one shown drawing for the sheet sidebar, with their labels, in page order.
// refresh() reads them again after the drawing's pages changed.
class SheetSidebarModel : public QObject
{
    Q_OBJECT

public:
    explicit SheetSidebarModel(const PdfDocument& document, QObject* parent = nullptr);

    PdfDocument document() const { return m_document; }
    const QList<SheetInfo>& sheets() const { return m_sheets; }
    void refresh();

    // The name a sheet is listed by: its label, or "Sheet n" without one.
    static QString name(const SheetInfo& sheet);

signals:
    void changed();

private:
    PdfDocument m_document;
    QList<SheetInfo> m_sheets;
};

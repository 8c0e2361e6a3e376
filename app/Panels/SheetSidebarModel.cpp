#include "SheetSidebarModel.h"

#include "Navigation/SheetIndexer.h"

SheetSidebarModel::SheetSidebarModel(const PdfDocument& document, QObject* parent)
    : QObject(parent), m_document(document)
{
    refresh();
}

void SheetSidebarModel::refresh()
{
    m_sheets = m_document.isNull() ? QList<SheetInfo>() : SheetIndexer::sheets(m_document);
    emit changed();
}

QString SheetSidebarModel::name(const SheetInfo& sheet)
{
    if (sheet.label)
        return *sheet.label;
    return tr("Sheet %1").arg(sheet.pageIndex + 1);
}

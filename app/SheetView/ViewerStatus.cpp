/*
 * Keeps the sheet number, sheet count and zoom percent shown for one pane; each setter stores a
 * new value and emits changed only when it differs.
 */
#include "ViewerStatus.h"

void ViewerStatus::setSheetNumber(int number)
{
    if (number == m_sheetNumber)
        return;
    m_sheetNumber = number;
    emit changed();
}

void ViewerStatus::setSheetCount(int count)
{
    if (count == m_sheetCount)
        return;
    m_sheetCount = count;
    emit changed();
}

void ViewerStatus::setZoomPercent(int percent)
{
    if (percent == m_zoomPercent)
        return;
    m_zoomPercent = percent;
    emit changed();
}

#pragma once

#include <QObject>

// What one pane position reports of its sheet view: the current sheet (1-based), the
// number of sheets and the zoom in percent. Each setter announces a change only when the
// value differs. The sheet sidebar and the status bar show it.
class ViewerStatus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    int sheetNumber() const { return m_sheetNumber; }
    int sheetCount() const { return m_sheetCount; }
    int zoomPercent() const { return m_zoomPercent; }

    void setSheetNumber(int number);
    void setSheetCount(int count);
    void setZoomPercent(int percent);

signals:
    void changed();

private:
    int m_sheetNumber = 1;
    int m_sheetCount = 1;
    int m_zoomPercent = 100;
};

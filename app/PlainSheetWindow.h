#pragma once

#include "Pdf/PdfDocument.h"

#include <QMainWindow>

class QLabel;
class QScrollArea;

// A plain window that shows one sheet at a time: Page Up/Down between sheets, the wheel
// zooms. It serves until the document window exists.
class PlainSheetWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PlainSheetWindow(PdfDocument document, QWidget* parent = nullptr);

    int currentSheet() const { return m_sheet; }
    double zoom() const { return m_zoom; }
    void showSheet(int index);
    void setZoom(double zoom);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    PdfDocument m_document;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
    int m_sheet = 0;
    double m_zoom = 0.5;
};

#pragma once

#include "Navigation/SheetInfo.h"
#include "Pdf/PdfDocument.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

// The sheets of one shown drawing for the sheet sidebar, with their labels, in page order.
// refresh() reads them again after the drawing's pages changed.
//
// Labels stored with a sheet or given by the PDF are read at once. A sheet named only by its
// title block needs its text read, which takes long on a large set: those labels are read
// on a worker thread from a copy of the document's bytes, sheet by sheet, and arrive in
// batches (changed() each time), so the window shows and answers while they are read.
class SheetSidebarModel : public QObject
{
    Q_OBJECT

public:
    explicit SheetSidebarModel(const PdfDocument& document, QObject* parent = nullptr);
    ~SheetSidebarModel() override;

    PdfDocument document() const { return m_document; }
    const QList<SheetInfo>& sheets() const { return m_sheets; }
    void refresh();
    // Whether title-block labels are still being read.
    bool isReadingLabels() const { return m_pending > 0; }
    // The sheet's label now: one whose title block the worker has not reached yet is read
    // for that sheet alone, at once (a jump to a sheet far down a large set need not wait
    // for the sheets before it).
    std::optional<QString> label(int pageIndex);

    // The name a sheet is listed by: its label, or "Sheet n" without one.
    static QString name(const SheetInfo& sheet);

signals:
    void changed();

private:
    void readTitleBlocks(const QList<int>& pageIndices);
    void arrived(int generation, int pageIndex, const std::optional<QString>& label);

    PdfDocument m_document;
    QList<SheetInfo> m_sheets;
    // Raised by every refresh: labels read for an earlier one are dropped.
    int m_generation = 0;
    int m_pending = 0;
    // Sheets whose title block the worker has yet to report for this generation.
    QSet<int> m_unread;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QTimer m_batch;
};

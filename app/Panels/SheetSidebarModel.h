#pragma once

#include "MarkupModel/Watermark.h"
#include "Navigation/SheetInfo.h"
#include "Pdf/PdfDocument.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

class QThreadPool;

// The sheets of one shown drawing for the sheet sidebar: their labels in page order, the
// sidebar's sheet selection and a thumbnail per sheet. refresh() reads them again after the
// drawing's pages changed.
//
// Labels stored with a sheet or given by the PDF show at once. A sheet named only by its
// title block needs its text read, which takes long on a large set: that is read by the
// render threads from the document's content snapshot, once per page object and rotation,
// after the thumbnails asked for, and arrives in batches (changed() each time).
//
// Thumbnails are rendered by four worker threads, each reading its own copy of the
// document's content snapshot: nothing reads the live document off the main thread. An
// image is kept by page object, rotation and watermark, so a sheet that only moved keeps
// its image, and one that turned or got another watermark is rendered again when asked.
// A thumbnail shows the sheet as the view shows it under the markups (its crop box at its
// rotation, fitted into 320 × 320 points) with its watermark, never markups.
class SheetSidebarModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kThumbnailSide = 320;
    static constexpr int kRenderThreads = 4;

    explicit SheetSidebarModel(const PdfDocument& document, QObject* parent = nullptr);
    ~SheetSidebarModel() override;

    PdfDocument document() const { return m_document; }
    const QList<SheetInfo>& sheets() const { return m_sheets; }
    void refresh();
    // Whether title-block labels are still being read.
    bool isReadingLabels() const { return !m_readingLabels.isEmpty(); }
    // The sheet's label now: one whose title block the worker has not reported yet is read
    // for that sheet alone, at once (a jump to a sheet far down a large set need not wait
    // for the sheets before it).
    std::optional<QString> label(int pageIndex);
    // The name a sheet is listed by: its label, or "Sheet n" without one.
    static QString name(const SheetInfo& sheet);

    // The finished thumbnails valid for their sheets' rotation and watermark, by page index.
    const QHash<int, QImage>& thumbnails() const { return m_thumbnails; }
    // Renders the sheet's thumbnail unless it exists or is being rendered for its present
    // rotation and watermark. The newest requests are rendered first (what is in sight).
    void requestThumbnail(int pageIndex);
    // How many renders were started, for the tests and benchmarks.
    int renderCount() const { return m_renderCount; }

    // The selected sheets by page index; they stay on their sheets when others are added,
    // removed or moved, and a removed sheet leaves the selection.
    const QSet<int>& selected() const { return m_selected; }
    void setSelected(const QSet<int>& selected);
    std::optional<int> selectionAnchor() const { return m_anchor; }
    void setSelectionAnchor(std::optional<int> anchor);
    // The sheets a menu command on a sheet acts on: the whole selection, ascending, when it
    // holds the sheet; otherwise that sheet alone.
    QList<int> actionTargets(int pageIndex) const;

signals:
    // The sheets or their labels changed.
    void changed();
    void thumbnailsChanged();
    void selectionChanged();

private:
    struct RenderKey
    {
        int rotation = 0;
        std::optional<WatermarkSpec> watermark;
        bool operator==(const RenderKey&) const = default;
    };

    RenderKey keyOf(const PdfPage& page) const;
    // The document's content snapshot, numbered anew when it changed; none when it cannot
    // be written.
    std::optional<QByteArray> snapshot();
    void readTitleBlocks(const QList<qint64>& labelKeys);
    void labelArrived(qint64 labelKey, const std::optional<QString>& label);
    void imageArrived(int objectNumber, const RenderKey& key, const QImage& image);
    void rebuildThumbnailIndex();
    std::optional<PdfPage> pageAt(int pageIndex) const;
    std::optional<int> objectAt(int pageIndex) const;

    struct SnapshotCopy;
    struct SnapshotCopies;
    static QImage renderThumbnail(const SnapshotCopy& copy, int objectNumber,
                                  const std::optional<WatermarkSpec>& watermark);

    PdfDocument m_document;
    QList<SheetInfo> m_sheets;
    // The page object of each listed sheet, by page index.
    QList<int> m_objects;
    // The key of each listed sheet's title-block label (its page object and rotation).
    QList<qint64> m_labelKeys;
    // Title-block labels by page object and rotation, an absent label too.
    QHash<qint64, std::optional<QString>> m_fallbackLabels;
    QSet<qint64> m_readingLabels;
    QTimer m_batch;

    QHash<int, QImage> m_thumbnails;
    // The key last asked for per page object (also while it renders), and its image.
    QHash<int, RenderKey> m_rendered;
    QHash<int, QImage> m_images;
    int m_renderCount = 0;
    int m_requestOrder = 0;
    // Labels are read on the render threads after every thumbnail asked for.
    static constexpr int kLabelPriority = -1;
    QByteArray m_snapshot;
    quint64 m_snapshotSerial = 0;
    QThreadPool* m_pool;
    std::shared_ptr<SnapshotCopies> m_copies;

    QSet<int> m_selected;
    std::optional<int> m_anchor;
    // The same by page object, so that both follow their sheets when sheets are added,
    // removed or moved.
    QSet<int> m_selectedObjects;
    std::optional<int> m_anchorObject;
};

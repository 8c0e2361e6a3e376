#include "SheetSidebarModel.h"

#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfContext.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Persistence/WatermarkAnnotation.h"
#include "Rendering/WatermarkRenderer.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The four render threads, shared by every sidebar of the program.
QThreadPool* sheetThumbnailPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(SheetSidebarModel::kRenderThreads);
        return made;
    }();
    return pool;
}

int sheetObjectNumber(const PdfPage& page)
{
    return page.object().objectNumber();
}

// A title-block label depends on the sheet's turn (the title block is sought in the lower
// right corner as shown), so it is kept by page object and rotation: a turned sheet is
// read again, and shows what it will show when the drawing is next opened.
qint64 labelKeyOf(const PdfPage& page, int object)
{
    int rotation = 0;
    try {
        rotation = page.rotation();
    } catch (const std::exception&) {
    }
    return qint64(object) * 4 + rotation / 90;
}

int objectOfLabelKey(qint64 key)
{
    return int(key / 4);
}

} // namespace

// A worker's own copy of a content snapshot, with its pages by page object, opened on an
// engine of its own: its allocations never wait for another thread's, which on a dense
// sheet would otherwise serialise the workers. It is kept while the snapshot lasts so that
// each copy is opened once; one thread at a time uses it, through use().
struct SheetSidebarModel::SnapshotCopy
{
    // Each copy's engine caches little: a thumbnail draws the sheet once.
    static constexpr std::size_t kStoreBytes = 64u << 20;

    std::unique_ptr<PdfContext> engine;
    QByteArray bytes;
    std::optional<PdfDocument> document;
    QHash<int, int> indexByObject;

    ~SnapshotCopy()
    {
        if (engine)
            PdfContext::withContext(*engine, [this] { document.reset(); });
    }
    // Runs work with the copy's engine as the thread's own.
    void use(const std::function<void()>& work) { PdfContext::withContext(*engine, work); }

    bool open(const QByteArray& snapshot)
    {
        try {
            engine = PdfContext::independent(kStoreBytes);
        } catch (const std::exception&) {
            return false;
        }
        bytes = snapshot;
        use([this] {
            try {
                document = PdfDocument::openBytes(bytes, QStringLiteral("Sheets"));
                const int count = document->pageCount();
                for (int i = 0; i < count; ++i)
                    indexByObject.insert(document->page(i).object().objectNumber(), i);
            } catch (const std::exception&) {
                document.reset();
            }
        });
        return document.has_value();
    }
    std::optional<PdfPage> page(int objectNumber) const
    {
        const auto found = indexByObject.constFind(objectNumber);
        if (!document || found == indexByObject.constEnd())
            return std::nullopt;
        try {
            return document->page(*found);
        } catch (const PdfError&) {
            return std::nullopt;
        }
    }
};

QImage SheetSidebarModel::renderThumbnail(const SnapshotCopy& copy, int objectNumber,
                                          const std::optional<WatermarkSpec>& watermark)
{
    const std::optional<PdfPage> page = copy.page(objectNumber);
    if (!page)
        return {};
    try {
        const QSizeF size = page->displaySize();
        if (size.width() <= 0 || size.height() <= 0)
            return {};
        const double scale = std::min(SheetSidebarModel::kThumbnailSide / size.width(),
                                      SheetSidebarModel::kThumbnailSide / size.height());
        QImage image = page->render(scale);
        if (watermark && !image.isNull()) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setTransform(page->userToDisplay() * QTransform::fromScale(scale, scale));
            WatermarkRenderer::draw(painter, *watermark, page->rotation(), page->mediaBox());
        }
        return image;
    } catch (const std::exception&) {
        return {};
    }
}

// The opened copies of the present content snapshot that are not in use now: a worker
// takes one (or opens one) for each render or label and gives it back, so that each copy
// is opened once and used by one thread at a time. Snapshots are numbered as the model
// asks for them: a newer one drops the copies of the older; a job still holding an older
// one reads a copy of its own, which is not kept.
struct SheetSidebarModel::SnapshotCopies
{
    QMutex mutex;
    QByteArray bytes;
    quint64 serial = 0;
    std::vector<std::unique_ptr<SnapshotCopy>> idle;

    static bool same(const QByteArray& a, const QByteArray& b)
    {
        return a.constData() == b.constData() && a.size() == b.size();
    }
    std::unique_ptr<SnapshotCopy> take(const QByteArray& snapshot, quint64 snapshotSerial)
    {
        std::vector<std::unique_ptr<SnapshotCopy>> stale;
        std::unique_ptr<SnapshotCopy> copy;
        {
            const QMutexLocker lock(&mutex);
            if (snapshotSerial > serial) {
                stale.swap(idle);
                bytes = snapshot;
                serial = snapshotSerial;
            }
            if (snapshotSerial == serial && !idle.empty()) {
                copy = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (!copy) {
            copy = std::make_unique<SnapshotCopy>();
            if (!copy->open(snapshot))
                return nullptr;
        }
        return copy;
    }
    void giveBack(std::unique_ptr<SnapshotCopy> copy)
    {
        const QMutexLocker lock(&mutex);
        if (same(bytes, copy->bytes))
            idle.push_back(std::move(copy));
    }
};

SheetSidebarModel::SheetSidebarModel(const PdfDocument& document, QObject* parent)
    : QObject(parent), m_document(document), m_pool(sheetThumbnailPool()), m_copies(std::make_shared<SnapshotCopies>())
{
    // Labels arriving from the worker are shown together, a few times a second.
    m_batch.setSingleShot(true);
    m_batch.setInterval(100);
    connect(&m_batch, &QTimer::timeout, this, &SheetSidebarModel::changed);
    refresh();
}

SheetSidebarModel::~SheetSidebarModel() = default;

std::optional<PdfPage> SheetSidebarModel::pageAt(int pageIndex) const
{
    if (m_document.isNull() || pageIndex < 0 || pageIndex >= m_document.pageCount())
        return std::nullopt;
    try {
        return m_document.page(pageIndex);
    } catch (const PdfError&) {
        return std::nullopt;
    }
}

void SheetSidebarModel::refresh()
{
    m_sheets.clear();
    m_objects.clear();
    m_labelKeys.clear();
    QList<qint64> unread;
    const int count = m_document.isNull() ? 0 : m_document.pageCount();
    for (int i = 0; i < count; ++i) {
        SheetInfo info;
        info.pageIndex = i;
        int object = 0;
        qint64 labelKey = 0;
        if (const std::optional<PdfPage> page = pageAt(i)) {
            object = sheetObjectNumber(*page);
            labelKey = labelKeyOf(*page, object);
            try {
                // Read afresh every time, so that a new sheet name shows at once.
                info.label = SheetIndexer::quickLabel(*page);
            } catch (...) {
            }
            if (!info.label) {
                const auto cached = m_fallbackLabels.constFind(labelKey);
                if (cached != m_fallbackLabels.constEnd())
                    info.label = *cached;
                else if (!m_readingLabels.contains(labelKey))
                    unread.append(labelKey);
            }
        }
        m_sheets.append(info);
        m_objects.append(object);
        m_labelKeys.append(labelKey);
    }
    if (!unread.isEmpty())
        readTitleBlocks(unread);

    // The selection and its anchor stay on their sheets, wherever these now lie.
    QSet<int> kept;
    m_anchor.reset();
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        const int object = m_objects[i];
        if (object != 0 && m_selectedObjects.contains(object))
            kept.insert(int(i));
        if (object != 0 && m_anchorObject == object)
            m_anchor = int(i);
    }
    if (kept != m_selected) {
        m_selected = kept;
        emit selectionChanged();
    }
    rebuildThumbnailIndex();
    emit changed();
}

std::optional<QByteArray> SheetSidebarModel::snapshot()
{
    QByteArray bytes;
    try {
        bytes = m_document.contentSnapshot();
    } catch (const PdfError&) {
        return std::nullopt;
    }
    if (bytes.constData() != m_snapshot.constData() || bytes.size() != m_snapshot.size()) {
        m_snapshot = bytes;
        ++m_snapshotSerial;
    }
    return bytes;
}

void SheetSidebarModel::readTitleBlocks(const QList<qint64>& labelKeys)
{
    // The worker never touches the open document: it reads its own copy, from the
    // document's content snapshot (shared with the panes' linework readers).
    const std::optional<QByteArray> bytes = snapshot();
    if (!bytes)
        return; // those sheets keep "Sheet n"
    const quint64 serial = m_snapshotSerial;
    QPointer<SheetSidebarModel> self(this);
    const std::shared_ptr<SnapshotCopies> copies = m_copies;
    // On the thumbnail workers, one sheet a job, after every thumbnail asked for: the
    // sheets in sight are drawn first, and one asked for later waits for one label at
    // most. The copies the thumbnails opened serve the labels too.
    for (const qint64 key : labelKeys) {
        m_readingLabels.insert(key);
        m_pool->start(
            [bytes = *bytes, serial, key, self, copies] {
                if (!self)
                    return;
                std::unique_ptr<SnapshotCopy> copy = copies->take(bytes, serial);
                std::optional<QString> label;
                if (copy) {
                    copy->use([&] {
                        try {
                            if (const std::optional<PdfPage> page = copy->page(objectOfLabelKey(key)))
                                label = SheetIndexer::label(*page);
                        } catch (...) {
                        }
                    });
                    copies->giveBack(std::move(copy));
                }
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, key, label] {
                        if (self)
                            self->labelArrived(key, label);
                    },
                    Qt::QueuedConnection);
            },
            kLabelPriority);
    }
}

void SheetSidebarModel::labelArrived(qint64 labelKey, const std::optional<QString>& label)
{
    // A sheet read on request already holds its label.
    if (!m_readingLabels.remove(labelKey) || m_fallbackLabels.contains(labelKey))
        return;
    m_fallbackLabels.insert(labelKey, label);
    bool shown = false;
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        if (m_labelKeys[i] == labelKey && !m_sheets[i].label && label) {
            m_sheets[i].label = label;
            shown = true;
        }
    }
    if (m_readingLabels.isEmpty()) {
        m_batch.stop();
        emit changed();
    } else if (shown && !m_batch.isActive()) {
        m_batch.start();
    }
}

std::optional<QString> SheetSidebarModel::label(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= m_sheets.size())
        return std::nullopt;
    const qint64 key = m_labelKeys[pageIndex];
    if (m_readingLabels.contains(key) && !m_fallbackLabels.contains(key)) {
        std::optional<QString> label;
        if (const std::optional<PdfPage> page = pageAt(pageIndex)) {
            try {
                label = SheetIndexer::label(*page);
            } catch (...) {
            }
        }
        m_fallbackLabels.insert(key, label);
        if (label) {
            m_sheets[pageIndex].label = label;
            emit changed();
        }
    }
    return m_sheets[pageIndex].label;
}

QString SheetSidebarModel::name(const SheetInfo& sheet)
{
    if (sheet.label)
        return *sheet.label;
    return tr("Sheet %1").arg(sheet.pageIndex + 1);
}

// --- Thumbnails ---

SheetSidebarModel::RenderKey SheetSidebarModel::keyOf(const PdfPage& page) const
{
    RenderKey key;
    try {
        key.rotation = page.rotation();
        for (const PdfObject& annotation : page.annotations()) {
            if ((key.watermark = WatermarkAnnotation::specFrom(annotation)))
                break;
        }
    } catch (const std::exception&) {
    }
    return key;
}

void SheetSidebarModel::requestThumbnail(int pageIndex)
{
    const std::optional<PdfPage> page = pageAt(pageIndex);
    if (!page)
        return;
    const int object = sheetObjectNumber(*page);
    const RenderKey key = keyOf(*page);
    const auto found = m_rendered.constFind(object);
    if (found != m_rendered.constEnd() && *found == key)
        return;
    const std::optional<QByteArray> bytes = snapshot();
    if (!bytes)
        return;
    const quint64 serial = m_snapshotSerial;
    m_rendered.insert(object, key);
    ++m_renderCount;
    QPointer<SheetSidebarModel> self(this);
    const std::shared_ptr<SnapshotCopies> copies = m_copies;
    m_pool->start(
        [snapshot = *bytes, serial, object, key, self, copies] {
            if (!self)
                return;
            QImage image;
            if (std::unique_ptr<SnapshotCopy> copy = copies->take(snapshot, serial)) {
                copy->use([&] { image = renderThumbnail(*copy, object, key.watermark); });
                copies->giveBack(std::move(copy));
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, object, key, image] {
                    if (self)
                        self->imageArrived(object, key, image);
                },
                Qt::QueuedConnection);
        },
        ++m_requestOrder);
}

void SheetSidebarModel::imageArrived(int objectNumber, const RenderKey& key, const QImage& image)
{
    // An image for a rotation or watermark the sheet no longer has is dropped.
    if (image.isNull() || !(m_rendered.value(objectNumber) == key))
        return;
    m_images.insert(objectNumber, image);
    rebuildThumbnailIndex();
}

void SheetSidebarModel::rebuildThumbnailIndex()
{
    QHash<int, QImage> thumbnails;
    for (qsizetype i = 0; i < m_objects.size(); ++i) {
        const int object = m_objects[i];
        const auto image = m_images.constFind(object);
        if (image == m_images.constEnd())
            continue;
        const std::optional<PdfPage> page = pageAt(int(i));
        const auto key = m_rendered.constFind(object);
        if (page && key != m_rendered.constEnd() && *key == keyOf(*page))
            thumbnails.insert(int(i), *image);
    }
    m_thumbnails = std::move(thumbnails);
    emit thumbnailsChanged();
}

// --- Selection ---

std::optional<int> SheetSidebarModel::objectAt(int pageIndex) const
{
    // Read from the document itself: the selection may be set after its pages changed and
    // before the list is read again.
    const std::optional<PdfPage> page = pageAt(pageIndex);
    if (!page)
        return std::nullopt;
    const int object = sheetObjectNumber(*page);
    return object != 0 ? std::optional<int>(object) : std::nullopt;
}

void SheetSidebarModel::setSelected(const QSet<int>& selected)
{
    m_selectedObjects.clear();
    for (const int index : selected) {
        if (const std::optional<int> object = objectAt(index))
            m_selectedObjects.insert(*object);
    }
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectionChanged();
}

void SheetSidebarModel::setSelectionAnchor(std::optional<int> anchor)
{
    m_anchor = anchor;
    m_anchorObject = anchor ? objectAt(*anchor) : std::nullopt;
}

QList<int> SheetSidebarModel::actionTargets(int pageIndex) const
{
    if (!m_selected.contains(pageIndex))
        return {pageIndex};
    QList<int> targets(m_selected.cbegin(), m_selected.cend());
    std::sort(targets.begin(), targets.end());
    return targets;
}

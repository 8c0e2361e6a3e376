/*
 * Keeps one process-wide cache of markup card pictures, drawn on a two-thread pool and handed back
 * to the cache's thread. image() returns a stored picture, or returns a null image and starts at
 * most one draw per key. The worker posts its result back through a queued call. store() keeps the
 * result only if clear() has not run since, then emits imageReady.
 */
#include "MarkupThumbnailCache.h"

#include "ToolLibrary/SavedTool.h"
#include "ToolLibrary/ToolPreview.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

MarkupThumbnailCache::MarkupThumbnailCache()
{
    // Pictures come second to the sheet's own tiles.
    m_workers.setMaxThreadCount(2);
}

MarkupThumbnailCache& MarkupThumbnailCache::shared()
{
    // Created on first use and never deleted, so the one instance lasts for the whole process.
    static MarkupThumbnailCache* cache = new MarkupThumbnailCache;
    return *cache;
}

int MarkupThumbnailCache::bucket(double size)
{
    // Rounds down in steps of 16: 100 points gives 96, 120 gives 112 and 40 gives 48, so nearby
    // sizes share one picture.
    return std::max(48, int(size / 16) * 16);
}

QString MarkupThumbnailCache::key(const Markup& markup, int pageRotation, int bucket)
{
    return markup.id.toString(QUuid::WithoutBraces) + QLatin1Char('-') + QString::number(qHash(markup)) +
           QLatin1Char('-') + QString::number(bucket) + QLatin1Char('-') + QString::number(pageRotation);
}

QImage MarkupThumbnailCache::draw(const Markup& markup, int pageRotation, int bucket)
{
    const SavedTool tool = SavedTool::capturing(QString(), ToolPlacementMode::stamp, {markup}, pageRotation);
    // Twice the points in pixels, sharp on a high-density screen too.
    return ToolPreview::image(tool, QSizeF(bucket, 0.66 * bucket), 2);
}

QImage MarkupThumbnailCache::image(const Markup& markup, int pageRotation, double size)
{
    const int side = bucket(size);
    const QString name = key(markup, pageRotation, side);
    const auto found = m_images.constFind(name);
    if (found != m_images.constEnd())
        return *found;
    // A draw for this key is already running, so no second one is started.
    if (m_drawing.contains(name))
        return QImage();
    m_drawing.insert(name);
    // Falls back to the static draw when no drawer was set.
    const Drawer drawer = m_drawer ? m_drawer : Drawer(&MarkupThumbnailCache::draw);
    // The generation captured here is compared in store(), so a picture started before clear() is
    // dropped when it arrives.
    const quint64 generation = m_generation;
    QPointer<MarkupThumbnailCache> self(this);
    m_workers.start([self, drawer, markup, pageRotation, side, name, generation] {
        const QImage picture = drawer(markup, pageRotation, side);
        QMetaObject::invokeMethod(
            self.data(),
            [self, name, picture, generation] {
                if (self)
                    self->store(name, picture, generation);
            },
            Qt::QueuedConnection);
    });
    return QImage();
}

void MarkupThumbnailCache::store(const QString& key, const QImage& image, quint64 generation)
{
    if (generation != m_generation)
        return;
    m_drawing.remove(key);
    // The whole hash is dropped once it holds more than 600, so the new picture becomes the only
    // entry.
    if (m_images.size() > kMaximumEntries)
        m_images.clear();
    m_images.insert(key, image);
    emit imageReady(key);
}

void MarkupThumbnailCache::clear()
{
    m_images.clear();
    m_drawing.clear();
    // Keys still being drawn are forgotten, so asking again starts a fresh draw; the older draw's
    // result carries the old generation and is discarded.
    ++m_generation;
}

void MarkupThumbnailCache::setDrawer(Drawer drawer)
{
    m_drawer = std::move(drawer);
}

void MarkupThumbnailCache::waitForWorkers()
{
    m_workers.waitForDone();
}

#pragma once

#include "MarkupModel/Markup.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>

// The pictures of the markups list's cards: one per markup value, size bucket and page
// rotation, drawn by worker threads from the markup value alone (a worker never touches
// the live drawing). image() answers at once with what it holds, or with a null image while
// the picture is being drawn, and announces the picture through imageReady when it comes.
// The cache lives for the process and is emptied whole when a new picture arrives while it
// holds more than 600. Its own members are used on the main thread only.
class MarkupThumbnailCache : public QObject
{
    Q_OBJECT

public:
    // Draws a markup's picture of bucket × 0.66 bucket points on a worker thread.
    using Drawer = std::function<QImage(const Markup& markup, int pageRotation, int bucket)>;

    static constexpr int kMaximumEntries = 600;

    static MarkupThumbnailCache& shared();

    // A size in points brought down to a multiple of 16, at least 48.
    static int bucket(double size);
    // Id, the hash of the whole value (any change of the markup gives a new key), bucket and
    // page rotation.
    static QString key(const Markup& markup, int pageRotation, int bucket);
    // The tool library's preview of the markup captured as an unnamed tool, upright for
    // its page's rotation, on white; safe on any thread.
    static QImage draw(const Markup& markup, int pageRotation, int bucket);

    // The picture when it is here; otherwise a null image, and the picture is drawn.
    QImage image(const Markup& markup, int pageRotation, double size);
    bool contains(const QString& key) const { return m_images.contains(key); }
    int count() const { return int(m_images.size()); }
    // Drops every picture (and forgets the ones being drawn).
    void clear();

    // Puts another drawing in place of draw(), as tests do; an empty one restores draw().
    void setDrawer(Drawer drawer);
    // Waits for the pictures being drawn to be drawn; they are stored on the next turns of
    // the event loop.
    void waitForWorkers();

signals:
    void imageReady(const QString& key);

private:
    MarkupThumbnailCache();
    void store(const QString& key, const QImage& image, quint64 generation);

    QHash<QString, QImage> m_images;
    QSet<QString> m_drawing;
    Drawer m_drawer;
    QThreadPool m_workers;
    // Bumped by clear(): pictures started before it are dropped when they come.
    quint64 m_generation = 0;
};

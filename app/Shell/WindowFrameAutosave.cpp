/*
 * Stores a window's frame in AppSettings as a list of four numbers: x, y, width and height.
 * install reads any saved frame, then either restores it or centres the window. It then filters
 * the window's events, so each later Move or Resize event calls save, which skips hidden,
 * maximised and full-screen states. The object is the window's child and stops saving once the
 * window is gone.
 */
#include "WindowFrameAutosave.h"

#include "Foundation/AppSettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantList>
#include <QWidget>

WindowFrameAutosave::WindowFrameAutosave(QWidget* window, const QString& name)
    : QObject(window), m_window(window), m_name(name)
{
}

QString WindowFrameAutosave::settingsKey(const QString& name)
{
    return QStringLiteral("windowFrame.") + name;
}

std::optional<QRect> WindowFrameAutosave::savedFrame(const QString& name)
{
    const QVariantList list = AppSettings::instance().value(settingsKey(name)).toList();
    // Anything other than exactly four entries counts as no saved frame.
    if (list.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double d = list.at(i).toDouble(&ok);
        // Each entry must convert to a number within ±1e6 and is rounded, so 100.6 becomes 101.
        if (!ok || d < -1e6 || d > 1e6)
            return std::nullopt;
        v[i] = qRound(d);
    }
    // A zero or negative width or height rejects the whole frame.
    if (v[2] <= 0 || v[3] <= 0)
        return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

WindowFrameAutosave* WindowFrameAutosave::install(QWidget* window, const QString& name)
{
    auto* autosave = new WindowFrameAutosave(window, name);
    const std::optional<QRect> saved = savedFrame(name);
    // A frame left on a screen that is no longer attached would put the window out of reach.
    bool onScreen = false;
    if (saved) {
        // Overlapping any one screen's available area is enough.
        for (const QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(*saved);
    }
    if (saved && onScreen) {
        // The size is grown to at least the window's minimum, so a smaller saved size is never
        // applied below it.
        window->setGeometry(QRect(saved->topLeft(), saved->size().expandedTo(window->minimumSize())));
    } else if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->installEventFilter(autosave);
    return autosave;
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        save();
    // The event is never consumed; the window still handles it.
    return QObject::eventFilter(watched, event);
}

void WindowFrameAutosave::save()
{
    // Only a frame the user gave the window counts: not a maximised or full-screen one, and
    // nothing before the window was first shown.
    if (!m_window || !m_window->isVisible() || m_window->isMaximized() || m_window->isFullScreen())
        return;
    const QRect frame = m_window->geometry();
    AppSettings::instance().setValue(settingsKey(m_name),
                                     QVariantList{frame.x(), frame.y(), frame.width(), frame.height()});
}

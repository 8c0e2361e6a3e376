/*
 * Closes the watched window when an unmodified Escape key press reaches it; any other event,
 * including Escape with a modifier, passes on unchanged.
 */
#include "EscapeCloses.h"

#include <QKeyEvent>
#include <QWidget>

EscapeCloses::EscapeCloses(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool EscapeCloses::eventFilter(QObject* watched, QEvent* event)
{
    // A key press no child took travels up to the window.
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            m_window->close();
            // Consumed, so nothing else handles it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

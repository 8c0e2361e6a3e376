/*
 * Keeps one top-level window for the whole run, wrapping a DetailFieldsView on the shared library
 * controller. show() builds the window on first use, then shows, raises and activates it on every
 * call. An event filter on the window turns an unmodified Escape into close; because the window is
 * not set to delete on close, closing only hides it.
 */
#include "Details/DetailFieldsWindow.h"

#include "Details/AppDetailLibrary.h"
#include "Details/DetailFieldsView.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

DetailFieldsWindow& DetailFieldsWindow::shared()
{
    // Made on the first call and never deleted, so the same instance lives for the whole run.
    static DetailFieldsWindow* instance = new DetailFieldsWindow;
    return *instance;
}

DetailFieldsView* DetailFieldsWindow::view() const
{
    return m_view;
}

void DetailFieldsWindow::show()
{
    // m_window is a QPointer, so if the window were ever destroyed the next show() would build a
    // fresh one.
    if (!m_window) {
        auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
        window->setObjectName(QStringLiteral("DetailFieldsWindow"));
        window->setWindowTitle(tr("Companies, types and tags"));
        UtilityWindowStyle::applyDark(window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new DetailFieldsView(AppDetailLibrary::shared().controller(), window);
        layout->addWidget(m_view);
        window->setMinimumSize(340, 300);
        window->resize(420, 520);
        // The filter is on the window itself, so it sees only key presses that no child widget
        // accepted.
        window->installEventFilter(this);
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool DetailFieldsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A key no field took reaches the window: Escape closes it, which only hides it.
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            m_window->close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

/*
 * Runs a folder write at once when its SaveLock is free, and otherwise creates a self-owned
 * FolderSaveWait that retries the lock on a timer until it either writes or is cancelled. While it
 * waits, an application-wide event filter swallows input aimed at the windows listed in m_blocked,
 * and a delayed window-modal message offers Cancel. Every path out goes through finish(), which
 * stops the timers, removes the filter, drops the message and schedules the wait's own deletion.
 * The static waits() list lets endAll() reach every running wait.
 */
#include "FolderSaveWait.h"

#include "CanvasController.h"
#include "DrawingDialogs.h"
#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Persistence/SaveLock.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int retryInterval = 50;
constexpr int revealDelay = 500;
// Shared by every wait's message, so findBlockedWindows can leave each one open to input even when
// its window is blocked.
const QString messageName = QStringLiteral("folderSaveWait");

// Only waits still running are listed: finish() and the unfinished destructor both remove their
// entry.
QList<FolderSaveWait*>& waits()
{
    static QList<FolderSaveWait*> all;
    return all;
}

QDialog* makeMessage(const QString& folder, QWidget* window)
{
    auto* message = new QDialog(window);
    message->setObjectName(messageName);
    message->setPalette(UtilityWindowStyle::darkPalette());
    message->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(message);
    auto* text = new QLabel(FolderSaveWait::messageText(folder), message);
    text->setObjectName(QStringLiteral("folderSaveWaitText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* busy = new QProgressBar(message);
    // A range of 0 to 0 makes the bar show as busy, with no amount shown.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setAccessibleName(QObject::tr("Waiting"));
    layout->addWidget(busy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, message);
    QObject::connect(buttons, &QDialogButtonBox::rejected, message, &QDialog::reject);
    layout->addWidget(buttons);
    message->setMinimumWidth(420);
    return message;
}

// The input through which a user changes what a window shows.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

void FolderSaveWait::run(const QString& folder, const MarkupCollection* drawing, QWidget* window, Step write,
                         Step cancelled)
{
    // The lock lives until this scope ends, so write runs with the folder held and releases it
    // only after returning.
    if (const std::unique_ptr<SaveLock> lock = SaveLock::tryLock(folder)) {
        write();
        return;
    }
    // Not leaked: the wait is parented to the top window and deletes itself through finish().
    new FolderSaveWait(folder, drawing, window, std::move(write), std::move(cancelled));
}

void FolderSaveWait::endAll()
{
    // Copied into guarded pointers, because each cancel() removes its entry from waits() and its
    // cancelled step may end or delete other waits.
    const QList<QPointer<FolderSaveWait>> all(waits().begin(), waits().end());
    for (const QPointer<FolderSaveWait>& wait : all) {
        if (wait)
            wait->cancel();
    }
}

QString FolderSaveWait::messageText(const QString& folder)
{
    // "/data/Plans" gives "Plans"; a path ending in a separator gives an empty name, so the whole
    // folder is shown.
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        name = folder;
    return tr("Waiting for another copy of Ambrelith to finish saving in “%1”…").arg(name);
}

FolderSaveWait::FolderSaveWait(const QString& folder, const MarkupCollection* drawing, QWidget* window, Step write,
                               Step cancelled)
    : QObject(window ? window->window() : nullptr), m_folder(folder), m_drawing(drawing),
      m_window(window ? window->window() : nullptr), m_write(std::move(write)), m_cancelled(std::move(cancelled))
{
    waits().append(this);
    m_message = makeMessage(folder, m_window);
    if (m_drawing)
        DrawingDialogs::tie(m_message, *m_drawing, DrawingDialogs::Shown::later);
    // Cancel, Escape, or the drawing closing.
    connect(m_message, &QDialog::finished, this, &FolderSaveWait::cancel);
    findBlockedWindows();
    // Installed on the application, so input for any widget passes through eventFilter first.
    qApp->installEventFilter(this);
    connect(&m_retry, &QTimer::timeout, this, &FolderSaveWait::attempt);
    m_retry.start(retryInterval);
    m_reveal.setSingleShot(true);
    // open() shows the message window-modal without a nested event loop, so the retry timer keeps
    // firing.
    connect(&m_reveal, &QTimer::timeout, this, [this] {
        if (m_message)
            m_message->open();
    });
    m_reveal.start(revealDelay);
}

// Only an unfinished wait cleans up here, and neither step runs; a finished one was already
// unlisted and unfiltered by finish().
FolderSaveWait::~FolderSaveWait()
{
    // Gone with its window (the program ends): nothing more runs.
    if (!m_finished) {
        waits().removeOne(this);
        qApp->removeEventFilter(this);
        delete m_message.data();
    }
}

void FolderSaveWait::attempt()
{
    if (m_finished)
        return;
    // A pane of another window may have come to show the drawing meanwhile.
    findBlockedWindows();
    const std::unique_ptr<SaveLock> lock = SaveLock::tryLock(m_folder);
    if (!lock)
        return;
    // Taken out before finish(), which schedules this object's deletion; the local copy keeps
    // write alive while it runs.
    const Step write = std::move(m_write);
    finish();
    if (write)
        write();
}

void FolderSaveWait::cancel()
{
    if (m_finished)
        return;
    // cancelled is moved out for the same reason as write in attempt().
    const Step cancelled = std::move(m_cancelled);
    finish();
    if (cancelled)
        cancelled();
}

void FolderSaveWait::finish()
{
    m_finished = true;
    waits().removeOne(this);
    m_retry.stop();
    m_reveal.stop();
    qApp->removeEventFilter(this);
    if (m_message) {
        // Disconnected first, so a later finished signal from this message (such as the reject in
        // DrawingDialogs::closeAll) cannot call cancel() again.
        disconnect(m_message, nullptr, this, nullptr);
        m_message->hide();
        m_message->deleteLater();
    }
    deleteLater();
}

void FolderSaveWait::findBlockedWindows()
{
    // Rebuilt from scratch on each attempt, so windows or dialogs that appeared or closed since
    // the last try are accounted for.
    m_blocked.clear();
    if (m_window)
        m_blocked.append(m_window);
    if (!m_drawing)
        return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Any wait's message stays open to its Cancel.
        if (top == m_message || top->objectName() == messageName || m_blocked.contains(top))
            continue;
        // The drawing's other dialogs, wherever they are up.
        if (DrawingDialogs::isTied(top, *m_drawing)) {
            m_blocked.append(top);
            continue;
        }
        // Every window with a pane on the drawing: its menus and keys act on that pane too.
        const QList<MarkupOverlayView*> overlays = top->findChildren<MarkupOverlayView*>();
        for (const MarkupOverlayView* overlay : overlays) {
            if (overlay->canvas() && &overlay->canvas()->collection() == m_drawing) {
                m_blocked.append(top);
                break;
            }
        }
    }
}

bool FolderSaveWait::isSheet(const QWidget* widget) const
{
    if (qobject_cast<const MarkupOverlayView*>(widget))
        return true;
    // A DrawingView's viewport counts as a sheet, so wheel events on it still scroll and zoom.
    const auto* view = qobject_cast<const DrawingView*>(widget->parentWidget());
    return view && view->viewport() == widget;
}

bool FolderSaveWait::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Anything other than input, and any event once the wait has finished, passes straight
    // through.
    if (m_finished || !isInput(type) || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    // Matching on the top-level window means every child of a blocked window is blocked as well.
    if (!m_blocked.contains(widget->window()))
        return false;
    switch (type) {
    case QEvent::MouseMove:
        // Hovering changes nothing; a drag does.
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            return false;
        break;
    case QEvent::Wheel:
        // The sheet scrolls and zooms: it can be looked at.
        if (isSheet(widget))
            return false;
        break;
    case QEvent::Close:
        // Closing the window asks about the drawing, which waits for the save; only the
        // program itself closes it now.
        if (!event->spontaneous())
            return false;
        // Only a close sent by the window system is refused; a close issued by the program itself
        // goes through.
        event->ignore();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Ignoring the drag tells its source that the drop is refused, rather than accepting it
        // and then doing nothing.
        event->ignore();
        return true;
    default:
        break;
    }
    // Taken, so that it reaches no other widget; an accepted shortcut override also keeps
    // the window's shortcuts from firing.
    event->accept();
    return true;
}

/*
 * Finds the first object, in a fixed search order, that has a slot or invokable method named after
 * a command, and calls it through Qt's meta-object system. chain() builds that order anew on each
 * call from the current focus and drawing window, and target() walks it. send() and validate()
 * both start from target(), so the object that validates a command is the one that would perform
 * it.
 */
#include "ResponderChain.h"

#include "AmbrelithDocument.h"
#include "AppDelegate.h"
#include "Canvas/CanvasController.h"
#include "DocumentController.h"
#include "DrawingWindow.h"
#include "SheetView/DrawingView.h"
#include "SplitController.h"

#include <QAction>
#include <QApplication>
#include <QMetaMethod>
#include <QPointer>

namespace {

int methodIndex(const QObject* object, const QByteArray& command, bool withSender)
{
    // For "undo" this looks up "undo(QAction*)" or "undo()". indexOfMethod matches the signature
    // text, so the parameter type must be spelled exactly.
    const QByteArray signature = command + (withSender ? QByteArrayLiteral("(QAction*)") : QByteArrayLiteral("()"));
    return object->metaObject()->indexOfMethod(signature.constData());
}

bool isCallable(const QObject* object, int index)
{
    if (index < 0)
        return false;
    const QMetaMethod method = object->metaObject()->method(index);
    // Signals and constructors of the same name do not count, so a signal called "undo" never
    // makes its object a target.
    return method.methodType() == QMetaMethod::Slot || method.methodType() == QMetaMethod::Method;
}

} // namespace

bool ResponderChain::responds(const QObject* object, const QByteArray& command)
{
    if (!object || command.isEmpty())
        return false;
    // Either form is enough to respond; send() decides which one runs.
    return isCallable(object, methodIndex(object, command, true)) ||
           isCallable(object, methodIndex(object, command, false));
}

QList<QObject*> ResponderChain::chain(QWidget* window)
{
    // A window that is not a drawing window, or null, falls back to the frontmost drawing window.
    // When there is none, only the delegate and the document controller are asked.
    DrawingWindow* drawingWindow = qobject_cast<DrawingWindow*>(window);
    if (!drawingWindow)
        drawingWindow = DrawingWindow::frontmost();

    QList<QObject*> objects;
    // The focus and its parents, while they lie in the drawing window.
    if (drawingWindow) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() == drawingWindow) {
            // The walk stops before the window itself, which is appended later in its own place in
            // the order.
            for (QWidget* widget = focus; widget && widget != drawingWindow; widget = widget->parentWidget())
                objects.append(widget);
        }
    }
    AmbrelithDocument* document = drawingWindow ? drawingWindow->currentDocument() : nullptr;
    // A panel may hold the focus: the focused pane's drawing view still answers the
    // drawing's commands.
    if (document && document->split()) {
        // The view is skipped when the focus walk already added it, so no object is asked twice.
        if (DrawingView* view = document->split()->focused()->pdfView(); view && !objects.contains(view))
            objects.append(view);
    }
    if (drawingWindow)
        objects.append(drawingWindow);
    if (document)
        objects.append(document);
    if (AppDelegate* delegate = AppDelegate::instance())
        objects.append(delegate);
    objects.append(&DocumentController::shared());
    return objects;
}

QObject* ResponderChain::target(const QByteArray& command, QWidget* window)
{
    for (QObject* object : chain(window)) {
        if (responds(object, command))
            return object;
    }
    return nullptr;
}

bool ResponderChain::validate(const QByteArray& command, QAction* item, QWidget* window)
{
    QObject* object = target(command, window);
    if (!object)
        return false;
    // The validator is looked up only on the target, not along the rest of the chain.
    const int validator = object->metaObject()->indexOfMethod("validateUserInterfaceItem(QAction*)");
    if (validator < 0)
        return true;
    // If the call does not run, enabled keeps its initial true.
    bool enabled = true;
    object->metaObject()->method(validator).invoke(object, Qt::DirectConnection, Q_RETURN_ARG(bool, enabled),
                                                   Q_ARG(QAction*, item));
    return enabled;
}

bool ResponderChain::send(const QByteArray& command, QAction* sender, QWidget* window)
{
    QObject* object = target(command, window);
    if (!object)
        return false;
    const QMetaObject* meta = object->metaObject();
    const int withSender = methodIndex(object, command, true);
    // The QAction* form wins when both exist. The result says whether the call was made, not
    // anything the slot returns.
    if (isCallable(object, withSender))
        return meta->method(withSender).invoke(object, Qt::DirectConnection, Q_ARG(QAction*, sender));
    return meta->method(methodIndex(object, command, false)).invoke(object, Qt::DirectConnection);
}

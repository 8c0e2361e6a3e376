#include "DrawingDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QPrintDialog>
#include <QVariant>

namespace {

// The drawing a dialog belongs to, by the address of its collection. The dialogs are
// windows of their own, so the application's list of windows finds them all.
constexpr const char* drawingProperty = "ambrelithDrawing";
// Set on a dialog whose question starts before it shows.
constexpr const char* waitsUnshownProperty = "ambrelithWaitsUnshown";

quintptr keyOf(const MarkupCollection& drawing)
{
    return reinterpret_cast<quintptr>(&drawing);
}

// Cuts every signal through which a dialog answers, so that its accept path cannot run
// any more, whatever calls it.
void silence(QDialog* dialog)
{
    QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
    QObject::disconnect(dialog, &QDialog::accepted, nullptr, nullptr);
    QObject::disconnect(dialog, &QDialog::rejected, nullptr, nullptr);
    if (auto* panel = qobject_cast<QFileDialog*>(dialog)) {
        QObject::disconnect(panel, &QFileDialog::fileSelected, nullptr, nullptr);
        QObject::disconnect(panel, &QFileDialog::filesSelected, nullptr, nullptr);
        QObject::disconnect(panel, &QFileDialog::urlSelected, nullptr, nullptr);
        QObject::disconnect(panel, &QFileDialog::urlsSelected, nullptr, nullptr);
    }
    if (auto* print = qobject_cast<QPrintDialog*>(dialog))
        QObject::disconnect(print, qOverload<QPrinter*>(&QPrintDialog::accepted), nullptr, nullptr);
}

} // namespace

void DrawingDialogs::tie(QDialog* dialog, const MarkupCollection& drawing, Shown shown)
{
    if (!dialog)
        return;
    dialog->setProperty(drawingProperty, QVariant::fromValue(keyOf(drawing)));
    if (shown == Shown::later)
        dialog->setProperty(waitsUnshownProperty, true);
}

bool DrawingDialogs::isTied(const QWidget* window, const MarkupCollection& drawing)
{
    return qobject_cast<const QDialog*>(window) &&
           window->property(drawingProperty) == QVariant::fromValue(keyOf(drawing));
}

void DrawingDialogs::closeAll(const MarkupCollection& drawing)
{
    const QVariant key = QVariant::fromValue(keyOf(drawing));
    QList<QPointer<QDialog>> tied;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->property(drawingProperty) == key)
            tied.append(dialog);
    }
    // Rejecting one runs its answer, which may open or close others: each is looked at
    // again before it is touched.
    for (const QPointer<QDialog>& dialog : std::as_const(tied)) {
        if (!dialog || dialog->property(drawingProperty) != key)
            continue;
        dialog->setProperty(drawingProperty, QVariant());
        // One that is no longer up has given its answer already (its answer may be what
        // closes the drawing now) and only waits to be deleted; one that waits before it
        // shows has not.
        if (dialog->isVisible() || dialog->property(waitsUnshownProperty).toBool())
            dialog->reject();
        if (dialog) {
            silence(dialog);
            // Later, not now: the drawing may be closing from within this very dialog's
            // answer.
            dialog->deleteLater();
        }
    }
}

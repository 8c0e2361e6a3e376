/*
 * A row of four controls for the canvas's selected markups: duplicate, move to another sheet, copy
 * to another sheet and delete. After setCanvas attaches a canvas, each willChange from it starts a
 * zero-interval single-shot timer, so a burst of changes brings one refresh once the event loop
 * runs again. refresh reads the selection and sets each control's help, enabled state and sheet
 * menus; with no canvas attached, every control is disabled.
 */
#include "MarkupActionsCluster.h"

#include "Canvas/CanvasController.h"
#include "MarkupRowMenu.h"
#include "Widgets/PanelActionButton.h"
#include "Widgets/PullDownMenu.h"

#include <QHBoxLayout>
#include <QTimer>

#include <algorithm>

MarkupActionsCluster::MarkupActionsCluster(bool toolbarSized, QWidget* parent)
    : QWidget(parent), m_toolbarSized(toolbarSized), m_later(new QTimer(this))
{
    // The tool bar variant uses 30 by 26 buttons with 14-point symbols; the other uses 22 by 18
    // with 11-point symbols.
    const int width = toolbarSized ? 30 : 22;
    const int height = toolbarSized ? 26 : 18;
    const double symbol = toolbarSized ? 14 : 11;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(toolbarSized ? 2 : 1);
    m_duplicate =
        new PanelActionButton(QStringLiteral("plus.square.on.square"), QString(), width, height, symbol, this);
    // m_canvas is checked at click time, since setCanvas(nullptr) can clear it after the button is
    // built.
    m_duplicate->setAction([this] {
        if (m_canvas)
            m_canvas->duplicateSelection();
    });
    m_move = new PullDownMenu(this);
    m_copy = new PullDownMenu(this);
    m_delete = new PanelActionButton(QStringLiteral("trash"), QString(), width, height, symbol, this);
    m_delete->setAction([this] {
        if (m_canvas)
            m_canvas->deleteSelection();
    });
    for (PullDownMenu* menu : {m_move, m_copy})
        menu->setFixedSize(width, height);
    layout->addWidget(m_duplicate);
    layout->addWidget(m_move);
    layout->addWidget(m_copy);
    layout->addWidget(m_delete);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_later->setSingleShot(true);
    m_later->setInterval(0);
    connect(m_later, &QTimer::timeout, this, &MarkupActionsCluster::refresh);
    refresh();
}

void MarkupActionsCluster::setCanvas(CanvasController* canvas)
{
    // Dropping the old connection stops a previous canvas from scheduling refreshes.
    disconnect(m_changes);
    m_canvas = canvas;
    if (canvas)
        m_changes = connect(canvas, &CanvasController::willChange, m_later, qOverload<>(&QTimer::start));
    refresh();
}

void MarkupActionsCluster::refresh()
{
    // Stopping the timer drops a pending deferred refresh, since this one covers it.
    m_later->stop();
    const QList<Markup> selected = m_canvas ? m_canvas->selectedMarkups() : QList<Markup>();
    const qsizetype n = selected.size();
    // Example: 3 selected reads "3 markups"; none or one reads "markup".
    const QString noun = n < 2 ? tr("markup") : tr("%1 markups").arg(n);
    // Any pinned markup in the selection disables move and delete, but not duplicate or copy.
    const bool pinned = std::any_of(selected.begin(), selected.end(),
                                    [](const Markup& markup) { return markup.pinned.value_or(false); });
    const QString unpinFirst = pinned ? tr(" — unpin first") : QString();

    m_duplicate->setHelp(tr("Duplicate %1 on the same sheet, nudged aside (Ctrl D)").arg(noun));
    m_duplicate->setEnabled(n > 0);
    m_delete->setHelp(tr("Delete ") + noun + unpinFirst);
    m_delete->setEnabled(n > 0 && !pinned);

    PullDownMenu::Face face;
    face.usesSystemInk = false;
    face.showsSystemArrow = false;
    if (m_toolbarSized)
        face.symbolPointSize = 14;
    face.symbolName = QStringLiteral("arrow.right.square");
    face.helpText = tr("Move %1 to another sheet").arg(noun) + unpinFirst;
    face.enabled = n > 0 && !pinned;
    m_move->setFace(face);
    face.symbolName = QStringLiteral("doc.on.doc.fill");
    face.helpText = tr("Copy %1 to another sheet").arg(noun);
    face.enabled = n > 0;
    m_copy->setFace(face);
    if (m_canvas) {
        // A guarded pointer is captured so that choosing a sheet after the canvas is destroyed
        // does nothing.
        QPointer<CanvasController> canvas = m_canvas;
        m_move->setItems(MarkupRowMenu::sheetItems(*m_canvas, [canvas](int page) {
            if (canvas)
                canvas->moveSelectionToSheet(page);
        }));
        m_copy->setItems(MarkupRowMenu::sheetItems(*m_canvas, [canvas](int page) {
            if (canvas)
                canvas->copySelectionToSheet(page);
        }));
    } else {
        m_move->setItems({});
        m_copy->setItems({});
    }
}

#include "ToolbarView.h"

#include "Foundation/DeferredCall.h"

#include "Canvas/CanvasController.h"
#include "ResponderChain.h"
#include "SettingsWindow.h"
#include "SheetView/DrawingView.h"
#include "ShortcutsWindow.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Persistence/UndoManager.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QStyle>
#include <QToolButton>
#include <QUndoStack>

QColor ToolbarView::accent()
{
    return QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1.0f);
}

ToolbarView::ToolbarView(QWidget* parent) : QWidget(parent)
{
    m_refresh = new DeferredCall([this] { refresh(); }, this);
    UtilityWindowStyle::applyDark(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.2));
    setPalette(palette);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    m_open = makeButton(QStringLiteral("document-open"), style()->standardIcon(QStyle::SP_DialogOpenButton),
                        tr("Open… (Ctrl O)"));
    m_save = makeButton(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DialogSaveButton),
                        tr("Save (Ctrl S)"));
    m_previous = makeButton(QStringLiteral("go-previous"), QStringLiteral("‹"), tr("Previous view (Ctrl [)"));
    m_next = makeButton(QStringLiteral("go-next"), QStringLiteral("›"), tr("Next view (Ctrl ])"));
    m_undo = makeButton(QStringLiteral("edit-undo"), QStringLiteral("↶"), tr("Nothing to undo"));
    m_redo = makeButton(QStringLiteral("edit-redo"), QStringLiteral("↷"), tr("Nothing to redo"));
    layout->addWidget(m_open);
    layout->addWidget(m_save);
    layout->addSpacing(12);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addSpacing(12);
    layout->addWidget(m_undo);
    layout->addWidget(m_redo);
    layout->addSpacing(12);
    const QColor ink = UtilityWindowStyle::secondaryText();
    m_shortcuts = makeButton(QStringLiteral("preferences-desktop-keyboard-shortcuts"),
                             PanelSymbols::icon(PanelSymbols::Symbol::keyboard, 18, ink), tr("Keyboard shortcuts"));
    m_settings = makeButton(QStringLiteral("preferences-system"),
                            PanelSymbols::icon(PanelSymbols::Symbol::gearshape, 18, ink), tr("Settings (Ctrl ,)"));
    layout->addWidget(m_shortcuts);
    layout->addWidget(m_settings);
    layout->addStretch(1);

    connect(m_open, &QToolButton::clicked, this, [this] { ResponderChain::send("openDocument", nullptr, window()); });
    connect(m_save, &QToolButton::clicked, this, [this] { ResponderChain::send("saveDocument", nullptr, window()); });
    connect(m_undo, &QToolButton::clicked, this, [this] { ResponderChain::send("undo", nullptr, window()); });
    connect(m_redo, &QToolButton::clicked, this, [this] { ResponderChain::send("redo", nullptr, window()); });
    connect(m_shortcuts, &QToolButton::clicked, this, [] { ShortcutsWindow::shared().show(); });
    connect(m_settings, &QToolButton::clicked, this, [] { SettingsWindow::shared().show(); });
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_canvas && m_canvas->pdfView())
            m_canvas->pdfView()->previousView();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_canvas && m_canvas->pdfView())
            m_canvas->pdfView()->nextView();
    });
    refresh();
}

QToolButton* ToolbarView::makeButton(const QString& icon, const QIcon& fallback, const QString& help)
{
    auto* button = new QToolButton(this);
    button->setIcon(QIcon::fromTheme(icon, fallback));
    button->setIconSize(QSize(18, 18));
    finishButton(button, help);
    return button;
}

QToolButton* ToolbarView::makeButton(const QString& icon, const QString& glyph, const QString& help)
{
    auto* button = new QToolButton(this);
    // The desktop's icon where its theme has one, else a glyph.
    if (QIcon::hasThemeIcon(icon)) {
        button->setIcon(QIcon::fromTheme(icon));
        button->setIconSize(QSize(18, 18));
    } else {
        button->setText(glyph);
        button->setFont(UtilityWindowStyle::font(18, QFont::Medium));
    }
    finishButton(button, help);
    return button;
}

void ToolbarView::finishButton(QToolButton* button, const QString& help)
{
    button->setFixedSize(30, 26);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(help);
}

void ToolbarView::setCanvas(CanvasController* canvas)
{
    if (canvas == m_canvas)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_canvasConnections))
        disconnect(connection);
    m_canvasConnections.clear();
    m_canvas = canvas;
    if (canvas) {
        m_canvasConnections.append(connect(canvas, &CanvasController::willChange, this, &ToolbarView::scheduleRefresh));
        if (UndoManager* undo = canvas->collection().undoManager()) {
            m_canvasConnections.append(
                connect(undo->stack(), &QUndoStack::indexChanged, this, &ToolbarView::scheduleRefresh));
            m_canvasConnections.append(
                connect(undo->stack(), &QUndoStack::cleanChanged, this, &ToolbarView::scheduleRefresh));
        }
    }
    refresh();
}

void ToolbarView::setDocumentEdited(bool edited)
{
    m_edited = edited;
    refresh();
}

void ToolbarView::scheduleRefresh()
{
    m_refresh->schedule();
}

void ToolbarView::refresh()
{
    DrawingView* view = m_canvas ? m_canvas->pdfView() : nullptr;
    m_save->setEnabled(view && m_edited);
    m_previous->setEnabled(view && !view->backHistory().isEmpty());
    m_next->setEnabled(view && !view->forwardHistory().isEmpty());
    UndoManager* undo = m_canvas ? m_canvas->collection().undoManager() : nullptr;
    const bool canUndo = undo && undo->canUndo();
    const bool canRedo = undo && undo->canRedo();
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
    m_undo->setToolTip(canUndo ? tr("Undo %1 (Ctrl Z)").arg(undo->undoActionName()) : tr("Nothing to undo"));
    m_redo->setToolTip(canRedo ? tr("Redo %1 (Ctrl Shift Z)").arg(undo->redoActionName()) : tr("Nothing to redo"));
}

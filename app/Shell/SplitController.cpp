/*
 * Owns the canvases of a drawing window's one or two panes and decides which canvas the second
 * pane shows. The first canvas lasts as long as the controller. The own second canvas is made on
 * the first open over the same collection and is stood down rather than deleted when the split
 * closes. A canvas over another drawing's collection replaces it while shown and goes with its
 * pane. Each call that changes state emits changed first and changes afterwards, and m_secondary
 * points at the canvas the second pane shows or is null.
 */
#include "SplitController.h"

#include "Canvas/CanvasController.h"
#include "DocumentWindowView.h"
#include "SheetView/DrawingView.h"
#include "Canvas/PaneTextEdit.h"

#include "Persistence/MarkupCollection.h"

SplitController::SplitController(std::shared_ptr<MarkupCollection> collection, QObject* parent)
    : QObject(parent), m_collection(std::move(collection))
{
    m_primary = std::make_unique<CanvasController>(m_collection);
    adopt(m_primary.get(), SplitPane::primary);
}

SplitController::~SplitController()
{
    // Connections are cut before any canvas goes, so nothing a canvas sends while it is destroyed
    // is forwarded as changed.
    disconnect(m_foreignWindowObserver);
    disconnect(m_foreignForwarder);
    for (const QMetaObject::Connection& connection : std::as_const(m_forwarders))
        disconnect(connection);
    // m_secondary is a plain pointer into one of the owned canvases, so it is cleared before they
    // are reset.
    m_secondary = nullptr;
    // The other drawing's canvas first: it must stop following that drawing.
    if (m_foreignCanvas)
        m_foreignCanvas->unsubscribeFromCollection();
    m_foreignCanvas.reset();
    // The own second canvas goes next and the first canvas last.
    m_ownSecondary.reset();
    m_primary.reset();
}

void SplitController::setOrientation(SplitOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    // Views queue their update on changed and read the orientation after this line has set it.
    emit changed();
    m_orientation = orientation;
}

CanvasController* SplitController::focused() const
{
    // A focused second pane with no second canvas falls back to the first canvas.
    if (m_focusedPane == SplitPane::secondary && m_secondary)
        return m_secondary;
    return m_primary.get();
}

PdfDocument SplitController::secondaryPDFDocument() const
{
    // A null document stands for the second pane showing this same drawing.
    return m_foreignSource ? m_foreignSource->pdfDocument : PdfDocument();
}

CanvasController* SplitController::anyTextSessionCanvas() const
{
    if (m_primary->textSession())
        return m_primary.get();
    if (m_secondary && m_secondary->textSession())
        return m_secondary;
    return nullptr;
}

QList<CanvasController*> SplitController::canvases() const
{
    QList<CanvasController*> list{m_primary.get()};
    if (m_ownSecondary)
        list.append(m_ownSecondary.get());
    if (m_foreignCanvas)
        list.append(m_foreignCanvas.get());
    return list;
}

void SplitController::adopt(CanvasController* canvas, SplitPane pane)
{
    // Only the canvas of the focused pane gets its flag set.
    canvas->setFocusedPane(pane == m_focusedPane);
    QPointer<SplitController> self(this);
    // A canvas that claims the focus moves it to its pane; the weak pointer checks that the
    // controller still exists first.
    canvas->onFocusClaim = [self, pane] {
        if (self)
            self->focus(pane);
    };
    // Each own canvas's willChange is sent on as changed; the connection is kept so that the
    // destructor can cut it.
    m_forwarders.append(connect(canvas, &CanvasController::willChange, this, &SplitController::changed));
}

void SplitController::openSplit(SplitOrientation orientation)
{
    // changed is emitted even when only the orientation changes, because the views must follow it.
    emit changed();
    m_orientation = orientation;
    // When the own second canvas is already shown, only the orientation changes.
    if (m_isSplit && !m_foreignSource)
        return;
    if (m_foreignSource)
        discardForeignPane();
    // The own second canvas is made once and then kept across closes.
    if (!m_ownSecondary) {
        m_ownSecondary = std::make_unique<CanvasController>(m_collection);
        adopt(m_ownSecondary.get(), SplitPane::secondary);
    }
    m_secondary = m_ownSecondary.get();
    // The kept canvas may last have held the focus before another drawing took its pane:
    // its flag follows the pane that has the focus now.
    m_secondary->setFocusedPane(m_focusedPane == SplitPane::secondary);
    // A canvas stood down when its pane closed follows the drawing again.
    if (DrawingView* view = m_secondary->pdfView())
        m_secondary->attach(view, m_secondary->overlay());
    // The second pane opens on the first pane's sheet; SplitCanvasView goes to it when it builds
    // the pane.
    m_secondary->pendingInitialPageIndex = m_primary->currentPageIndex();
    m_isSplit = true;
}

void SplitController::openSplit(const ForeignPaneSource& source, std::optional<int> pageIndex)
{
    // Choosing the drawing that is already shown does nothing, and sources are compared by id.
    if (m_isSplit && m_foreignSource && m_foreignSource->id == source.id)
        return;
    emit changed();
    if (m_foreignSource)
        discardForeignPane();
    // The own second canvas stands down while another drawing holds the pane.
    if (m_ownSecondary)
        m_ownSecondary->standDownForPaneClose();

    auto canvas = std::make_unique<CanvasController>(source.collection);
    // The focus stays with the pane that has it: when that is the second pane, its new
    // canvas is the focused one, and each flag follows the focused pane.
    canvas->setFocusedPane(m_focusedPane == SplitPane::secondary);
    m_primary->setFocusedPane(m_focusedPane == SplitPane::primary);
    QPointer<SplitController> self(this);
    // This canvas is not adopted: its forwarder is kept apart in m_foreignForwarder, so
    // discardForeignPane can cut it on its own.
    canvas->onFocusClaim = [self] {
        if (self)
            self->focus(SplitPane::secondary);
    };
    m_foreignForwarder = connect(canvas.get(), &CanvasController::willChange, this, &SplitController::changed);
    // A page index of nullopt leaves no start page pending.
    canvas->pendingInitialPageIndex = pageIndex;
    m_foreignSource = source;
    m_foreignCanvas = std::move(canvas);
    m_secondary = m_foreignCanvas.get();
    if (source.window) {
        // When the other drawing's window closes, the split closes with it.
        m_foreignWindowObserver = connect(source.window.data(), &DocumentWindowView::windowWillClose, this, [self] {
            if (self)
                self->closeSplit();
        });
    }
    m_isSplit = true;
}

void SplitController::toggleSplit()
{
    if (m_isSplit)
        closeSplit();
    else
        openSplit(m_orientation);
}

void SplitController::closeSplit()
{
    if (!m_isSplit)
        return;
    emit changed();
    // The focus moves to the first pane while the second canvas still exists, so focus() commits
    // that canvas's text edit and clears its selection.
    if (m_focusedPane == SplitPane::secondary)
        focus(SplitPane::primary);
    if (m_foreignSource) {
        discardForeignPane();
        m_secondary = nullptr;
    } else if (m_secondary) {
        // When the split closes, m_secondary keeps pointing at the stood-down own canvas.
        m_secondary->standDownForPaneClose();
    }
    m_isSplit = false;
    // Keyboard focus goes back to the first pane's drawing view.
    if (DrawingView* view = m_primary->pdfView())
        view->setFocus(Qt::OtherFocusReason);
}

void SplitController::discardForeignPane()
{
    // The window watch is cut first, so a closing window cannot start closeSplit again.
    disconnect(m_foreignWindowObserver);
    m_foreignWindowObserver = {};
    // At this point m_secondary still points at the canvas over the other drawing.
    if (m_secondary && m_foreignSource)
        m_secondary->standDownForPaneClose();
    disconnect(m_foreignForwarder);
    m_foreignForwarder = {};
    m_foreignSource.reset();
    // The second pane falls back to the own canvas, which is null when it has never been made.
    m_secondary = m_ownSecondary.get();
    // The canvas over the other drawing goes with its pane; the views hold it weakly.
    if (m_foreignCanvas)
        m_foreignCanvas.release()->deleteLater();
}

void SplitController::focus(SplitPane pane)
{
    if (pane == m_focusedPane)
        return;
    // Without a second canvas, the focus cannot move to the second pane.
    if (pane == SplitPane::secondary && !m_secondary)
        return;
    emit changed();
    // previous is read before the field changes, because focused() goes by m_focusedPane.
    CanvasController* previous = focused();
    m_focusedPane = pane;
    CanvasController* now = pane == SplitPane::secondary ? m_secondary : m_primary.get();
    now->setFocusedPane(true);
    previous->setFocusedPane(false);
    // The canvas that loses the focus commits its open text edit and drops its selection.
    if (PaneTextEdit* session = previous->textSession())
        session->commit();
    previous->select({});
}

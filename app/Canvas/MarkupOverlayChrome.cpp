// The overlay view's floating bars: which are shown and where. Coordinates here are the
// window's (y grows downwards); a bar is kept 4 points inside the window's client area.
#include "MarkupOverlayView.h"

#include "CanvasController.h"
#include "PaneSession.h"
#include "PaneBarContent.h"
#include "PaneTypedEntry.h"
#include "SheetView/DrawingView.h"
#include "Widgets/ChromePanel.h"

#include "ToolLibrary/SavedTool.h"

#include <QLayout>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

void MarkupOverlayView::makePanels()
{
    const struct
    {
        Bar bar;
        const char* title;
        bool field;
    } bars[] = {
        {Bar::properties, "Properties", false},
        {Bar::moveCopy, "Distance", false},
        {Bar::capture, "Snip", false},
    };
    for (const auto& bar : bars)
        m_panels[size_t(bar.bar)] = new ChromePanel(tr(bar.title), bar.field);
    // The properties panel shows the properties bar, which draws its own dark ground.
    if (PaneBarContent::makeProperties())
        m_panels[size_t(Bar::properties)]->setContent(PaneBarContent::makeProperties()(m_canvas));
    if (PaneBarContent::makeCaptureBar())
        m_panels[size_t(Bar::capture)]->setContent(PaneBarContent::makeCaptureBar()(m_canvas));

}

void MarkupOverlayView::hidePanels()
{
    // A value being typed in a bar is committed as its field loses the focus, as on any
    // focus loss, while the pane goes.
    for (const QPointer<ChromePanel>& panel : m_panels)
        stowPanel(panel);
    for (const SessionPanel& entry : std::as_const(m_sessionPanels))
        stowPanel(entry.panel);
}

void MarkupOverlayView::stowPanel(ChromePanel* panel)
{
    if (!panel)
        return;
    if (panel->isVisible())
        panel->hide();
    // A bar that is not shown takes nothing: a click queued for one of its controls, a key
    // or a shortcut sent there finds them disabled, so they cannot change a drawing that is
    // not on screen.
    panel->setEnabled(false);
}

QRectF MarkupOverlayView::windowRectOf(const QRectF& overlayRect) const
{
    return overlayRect.translated(mapTo(window(), QPointF(0, 0)));
}

QRectF MarkupOverlayView::paneRectInWindow() const
{
    return windowRectOf(QRectF(rect()));
}

void MarkupOverlayView::placeBar(Bar bar, bool shown, const std::function<QPointF(const QSizeF&)>& at)
{
    place(m_panels[size_t(bar)], shown, at);
}

void MarkupOverlayView::place(ChromePanel* panel, bool shown, const std::function<QPointF(const QSizeF&)>& at)
{
    if (!panel || !m_canvas)
        return;
    QWidget* host = window();
    if (!shown || !host || host == this || !isVisible()) {
        stowPanel(panel);
        return;
    }
    if (panel->parentWidget() != host)
        panel->setParent(host);
    panel->setEnabled(true);
    // A bar of fixed size keeps the size its layout last gave it until that layout runs
    // again on a later turn. Measured before then, a bar that has just shrunk would sit
    // centred in a panel of its old size, and jump when the panel next follows.
    if (QWidget* content = panel->content(); content && content->layout())
        content->layout()->activate();
    panel->adjustSize();
    const QSizeF size = panel->sizeHint().expandedTo(panel->minimumSizeHint());
    const QRectF visible = QRectF(host->rect());
    QPointF origin = at(size);
    // The lower bound wins when the bar is larger than the window.
    origin.setX(std::max(visible.left() + 4, std::min(visible.right() - size.width() - 4, origin.x())));
    origin.setY(std::max(visible.top() + 4, std::min(visible.bottom() - size.height() - 4, origin.y())));
    const QRect frame = QRectF(origin, size).toAlignedRect();
    if (panel->geometry() != frame)
        panel->setGeometry(frame);
    if (!panel->isVisible())
        panel->show();
    panel->raise();
}

std::optional<QPointF> MarkupOverlayView::moveCopyAnchor() const
{
    CanvasController* canvas = m_canvas;
    const std::optional<int> page = canvas ? canvas->currentPageIndex() : std::nullopt;
    if (!page)
        return std::nullopt;
    // The bar is there whenever a session takes a typed value, so typed characters never
    // pile up unseen.
    const auto& anchorOf = PaneTypedEntry::hooks().anchor;
    const std::optional<PagePoint> shown = anchorOf ? anchorOf(*canvas) : std::nullopt;
    if (!shown)
        return std::nullopt;
    const std::optional<QPointF> point = canvas->overlayPoint(*shown, *page);
    if (!point)
        return std::nullopt;
    return windowRectOf(QRectF(*point, QSizeF())).topLeft();
}

std::optional<QRectF> MarkupOverlayView::barAnchorRect() const
{
    const CanvasController* canvas = m_canvas;
    if (!canvas)
        return std::nullopt;
    if (const std::optional<QUuid> group = canvas->editingGroupID()) {
        QList<Markup> members;
        for (const Markup& markup : canvas->collection().all()) {
            if (markup.groupID == group)
                members.append(markup);
        }
        if (members.isEmpty()) {
            const QPointF centre = QRectF(rect()).center();
            return QRectF(centre - QPointF(1, 1), QSizeF(2, 2));
        }
        return canvas->overlayRect(SavedTool::combinedBounds(members), members.first().pageIndex);
    }
    // Every selected markup must lie on the current sheet; they are looked up by id, so a
    // selection change does not copy the sheet's markups.
    const std::optional<int> page = canvas->currentPageIndex();
    if (!page || canvas->selectedIDs().isEmpty())
        return std::nullopt;
    QList<Markup> onSheet;
    for (const QUuid& id : canvas->selectedIDs()) {
        std::optional<Markup> markup = canvas->collection().markup(id);
        if (!markup || CanvasController::sheetIndex(*markup) != *page)
            return std::nullopt;
        onSheet.append(std::move(*markup));
    }
    if (onSheet.size() == 1)
        return canvas->overlayRect(onSheet.first().renderBounds(), onSheet.first().pageIndex);
    return canvas->overlayRect(SavedTool::combinedBounds(onSheet), onSheet.first().pageIndex);
}

void MarkupOverlayView::layoutChrome()
{
    ++m_chromeLayouts;
    CanvasController* canvas = m_canvas;
    if (!canvas)
        return;
    const QRectF visible = window() ? QRectF(window()->rect()) : QRectF();

    layoutSessionPanels();

    std::optional<QPointF> anchor = moveCopyAnchor();
    PaneTypedEntry* typed = nullptr;
    if (ChromePanel* panel = m_panels[size_t(Bar::moveCopy)]) {
        if (!panel->content() && anchor && PaneTypedEntry::hooks().make)
            panel->setContent(PaneTypedEntry::hooks().make(canvas, panel));
        typed = PaneTypedEntry::of(panel->content());
        if (typed) {
            typed->setCanvas(canvas);
            if (!typed->sync())
                anchor.reset();
        }
    }
    // Above and right of its point: the readouts follow the pointer below and right of it.
    placeBar(Bar::moveCopy, anchor.has_value(),
             [&](const QSizeF& size) { return *anchor + QPointF(16, -size.height() - 16); });
    if (ChromePanel* panel = m_panels[size_t(Bar::moveCopy)];
        typed && panel->isVisible() && canvas->typedEntryNeedsFocus()) {
        // The field takes the keyboard on a later turn: the whole value selected, or the
        // caret behind characters typed on the sheet so that typing goes on there.
        const bool selectsAll = canvas->typedEntrySelectsAll();
        canvas->consumeTypedEntryFocus();
        typed->takeFocus(selectsAll);
    }

    std::optional<QPointF> offer;
    if (const auto& capture = canvas->snipCaptureOffer())
        offer = windowRectOf(QRectF(capture->overlayPoint, QSizeF())).topLeft();
    placeBar(Bar::capture, offer.has_value(), [&](const QSizeF& size) {
        QPointF at(offer->x() - size.width() / 2, offer->y() + 14);
        if (at.y() + size.height() > visible.bottom() - 4)
            at.setY(offer->y() - size.height() - 14);
        return at;
    });

    // The properties bar, last.
    std::optional<QRectF> selection;
    if (!canvas->textSession() && canvas->activeToolKind() == ToolKind::select && !canvas->armedStamp()) {
        if (const std::optional<QRectF> rect = barAnchorRect())
            selection = windowRectOf(*rect);
    }
    // The bar is rebuilt from the controller only while it can show; without content
    // (nothing it can edit) the panel stays hidden.
    if (selection) {
        if (PaneBarContent* bar = propertiesBar()) {
            bar->setCanvas(canvas);
            bar->sync();
            if (!bar->hasContent())
                selection.reset();
        }
    }
    placeBar(Bar::properties, selection.has_value(), [&](const QSizeF& size) {
        const QRectF& r = *selection;
        QPointF at(r.center().x() - size.width() / 2, 0);
        if (canvas->propertiesBarPrefersBelow()) {
            at.setY(r.bottom() + 10);
            if (at.y() + size.height() > visible.bottom() - 4)
                at.setY(r.top() - size.height() - 10);
        } else {
            at.setY(r.top() - size.height() - 10);
            if (at.y() < visible.top() + 4)
                at.setY(r.bottom() + 10);
        }
        return at;
    });
}

ChromePanel* MarkupOverlayView::panel(Bar bar) const
{
    return m_panels[size_t(bar)];
}

ChromePanel* MarkupOverlayView::sessionPanel(const PaneSession* session) const
{
    for (const SessionPanel& entry : m_sessionPanels) {
        if (entry.session == session)
            return entry.panel;
    }
    return nullptr;
}

void MarkupOverlayView::layoutSessionPanels()
{
    CanvasController* canvas = m_canvas;
    const QList<PaneSession*> running = canvas ? canvas->sessionsWithPanels() : QList<PaneSession*>();
    // The panels of sessions that ended go (a later session may be made at the same address).
    for (qsizetype i = m_sessionPanels.size() - 1; i >= 0; --i) {
        const SessionPanel& entry = m_sessionPanels[i];
        if (!running.contains(entry.session)) {
            if (entry.panel) {
                entry.panel->hide();
                entry.panel->deleteLater();
            }
            m_sessionPanels.removeAt(i);
        }
    }
    if (!canvas)
        return;
    const PaneSession::PanelFrame frame{paneRectInWindow(), window() ? QRectF(window()->rect()) : QRectF(),
                                        [this](const QRectF& rect) { return windowRectOf(rect); }};
    for (PaneSession* session : running) {
        ChromePanel* panel = sessionPanel(session);
        const std::optional<PaneSession::Panel> spec = session->panel();
        if (!panel) {
            panel = new ChromePanel(spec->title, spec->hasField);
            panel->setFieldTakesTyping(spec->fieldTakesTyping);
            if (spec->hasField) {
                // Escape in a bar's field ends the bar's session and gives the keyboard back
                // to the sheet.
                connect(panel, &ChromePanel::fieldEscaped, this, [this, session] {
                    if (m_canvas && m_canvas->sessions().contains(session))
                        m_canvas->endSession(session);
                    if (m_pdfView)
                        m_pdfView->setFocus(Qt::OtherFocusReason);
                });
            }
            m_sessionPanels.append({session, panel});
        }
        if (!panel->content()) {
            if (QWidget* content = session->makePanelContent(panel))
                panel->setContent(content);
        }
        if (QWidget* content = panel->content())
            session->syncPanelContent(content);
        const QSizeF size = panel->sizeHint().expandedTo(panel->minimumSizeHint());
        place(panel, session->panelOrigin(size, frame).has_value(),
              [&](const QSizeF& placed) { return session->panelOrigin(placed, frame).value_or(QPointF()); });
        if (panel->isVisible() && panel->field() && session->takePanelFocusRequest())
            panel->field()->setFocus(Qt::OtherFocusReason);
    }
}

PaneBarContent* MarkupOverlayView::propertiesBar() const
{
    ChromePanel* panel = m_panels[size_t(Bar::properties)];
    return panel ? PaneBarContent::of(panel->content()) : nullptr;
}

// The overlay view's floating bars: which are shown and where. Coordinates here are the
// window's (y grows downwards); a bar is kept 4 points inside the window's client area.
#include "MarkupOverlayView.h"

#include "CanvasController.h"
#include "Measuring/CalibrationBar.h"
#include "Measuring/CalibrationSession.h"
#include "Output/WatermarkSession.h"
#include "Overlay/OverlaySession.h"
#include "Panels/SearchSession.h"
#include "Properties/PropertiesBar.h"
#include "Sections/ProfilePickerPanel.h"
#include "SheetView/DrawingView.h"
#include "Snips/SnipAlignTool.h"
#include "Tools/MoveCopyBar.h"
#include "Widgets/ChromePanel.h"

#include "ToolLibrary/SavedTool.h"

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
        {Bar::properties, "Properties", false}, {Bar::calibration, "Calibrate", false},
        {Bar::overlay, "Overlay", false},       {Bar::search, "Find", true},
        {Bar::watermark, "Watermark", false},   {Bar::moveCopy, "Distance", false},
        {Bar::snipAlign, "Align snip", false},  {Bar::profile, "Section", false},
        {Bar::capture, "Snip", false},
    };
    for (const auto& bar : bars)
        m_panels[size_t(bar.bar)] = new ChromePanel(tr(bar.title), bar.field);
    // The properties panel shows the properties bar, which draws its own dark ground.
    m_panels[size_t(Bar::properties)]->setContent(new PropertiesBar(m_canvas));

    // Escape in a bar's field ends the bar's session and gives the keyboard back to the sheet.
    const auto backToSheet = [this] {
        if (m_pdfView)
            m_pdfView->setFocus(Qt::OtherFocusReason);
    };
    // The search itself is not built yet: its field takes no typing.
    ChromePanel* search = m_panels[size_t(Bar::search)];
    search->setFieldTakesTyping(false);
    connect(search, &ChromePanel::fieldEscaped, this, [this, backToSheet] {
        if (m_canvas && m_canvas->searchSession())
            m_canvas->endSearch();
        backToSheet();
    });
}

void MarkupOverlayView::hidePanels()
{
    for (const QPointer<ChromePanel>& panel : m_panels) {
        if (panel)
            panel->hide();
    }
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
    ChromePanel* panel = m_panels[size_t(bar)];
    if (!panel || !m_canvas)
        return;
    QWidget* host = window();
    if (!shown || !host || host == this || !isVisible()) {
        if (panel->isVisible())
            panel->hide();
        return;
    }
    if (panel->parentWidget() != host)
        panel->setParent(host);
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
    const std::optional<MoveCopyBar::Shown> shown = MoveCopyBar::shown(*canvas);
    if (!shown)
        return std::nullopt;
    const std::optional<QPointF> point = canvas->overlayPoint(shown->anchor, *page);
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
    const QRectF pane = paneRectInWindow();
    const QRectF visible = window() ? QRectF(window()->rect()) : QRectF();

    if (ChromePanel* panel = m_panels[size_t(Bar::calibration)]; panel && canvas->calibrationSession()) {
        if (!panel->content())
            panel->setContent(new CalibrationBar(canvas, panel));
        if (auto* bar = qobject_cast<CalibrationBar*>(panel->content())) {
            bar->setCanvas(canvas);
            bar->sync();
        }
    }
    placeBar(Bar::calibration, canvas->calibrationSession(), [&](const QSizeF& size) {
        return QPointF(pane.left() + 12, pane.bottom() - size.height() - 12);
    });
    placeBar(Bar::overlay, canvas->overlaySession(),
             [&](const QSizeF&) { return QPointF(pane.left() + 12, pane.top() + 12); });
    const auto topRight = [&](const QSizeF& size) { return QPointF(pane.right() - size.width() - 12, pane.top() + 12); };
    placeBar(Bar::search, canvas->searchSession(), topRight);
    if (SearchSession* search = canvas->searchSession(); search && search->needsFocus) {
        if (ChromePanel* panel = m_panels[size_t(Bar::search)]; panel && panel->isVisible() && panel->field()) {
            search->needsFocus = false;
            panel->field()->setFocus(Qt::OtherFocusReason);
        }
    }
    placeBar(Bar::watermark, canvas->watermarkSession(), [&](const QSizeF& size) {
        return QPointF(pane.center().x() - size.width() / 2, pane.top() + 12);
    });

    std::optional<QPointF> anchor = moveCopyAnchor();
    MoveCopyBar* typed = nullptr;
    if (ChromePanel* panel = m_panels[size_t(Bar::moveCopy)]) {
        if (!panel->content() && anchor)
            panel->setContent(new MoveCopyBar(canvas, panel));
        typed = qobject_cast<MoveCopyBar*>(panel->content());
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
        typed && panel->isVisible() && canvas->moveCopyFieldNeedsFocus()) {
        // The field takes the keyboard on a later turn: the whole value selected, or the
        // caret behind characters typed on the sheet so that typing goes on there.
        const bool selectsAll = canvas->moveCopyFieldSelectsAll();
        canvas->consumeMoveCopyFieldFocus();
        typed->takeFocus(selectsAll);
    }

    std::optional<QRectF> snip;
    if (const SnipAlignSession* session = canvas->snipAlignSession()) {
        if (const std::optional<Markup> markup = canvas->collection().markup(session->snipID)) {
            if (const std::optional<QRectF> rect =
                    canvas->overlayRect(markup->pageBounds(markup->geometryBounds()), markup->pageIndex))
                snip = windowRectOf(*rect);
        }
    }
    placeBar(Bar::snipAlign, snip.has_value(), [&](const QSizeF& size) {
        QPointF at(snip->center().x() - size.width() / 2, snip->bottom() + 12);
        if (at.y() + size.height() > visible.bottom() - 4)
            at.setY(snip->top() - size.height() - 12);
        return at;
    });
    placeBar(Bar::profile, canvas->profilePickerSession(), topRight);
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
        if (PropertiesBar* bar = propertiesBar()) {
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

PropertiesBar* MarkupOverlayView::propertiesBar() const
{
    ChromePanel* panel = m_panels[size_t(Bar::properties)];
    return panel ? qobject_cast<PropertiesBar*>(panel->content()) : nullptr;
}

#include "OverlaySelfTest.h"

#include "AmbrelithDocument.h"
#include "DocumentController.h"
#include "DocumentError.h"
#include "SplitController.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Overlay/OverlaySession.h"
#include "SheetView/DrawingView.h"
#include "Widgets/ChromePanel.h"
#include "Widgets/PullDownMenu.h"

#include "Navigation/SheetIndexer.h"
#include "OverlayEngine/OverlayCompositor.h"
#include "Pdf/PdfError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void selfTestSay(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void selfTestFinish(int code)
{
    std::fflush(stdout);
    QCoreApplication::exit(code);
}

// The script's time cursor, seconds from when the script is laid out.
double selfTestClock = 0;

void selfTestAt(const std::function<void()>& step)
{
    QTimer::singleShot(int(selfTestClock * 1000), qApp, step);
}

// What the script drives: the pane found when it was laid out.
struct SelfTestPane
{
    QPointer<CanvasController> canvas;
    QPointer<MarkupOverlayView> overlay;
    QPointer<QWidget> window;

    OverlaySession* session() const { return canvas ? canvas->session<OverlaySession>() : nullptr; }
};

// The visible floating panels of the window (child widgets, not windows), in order.
QList<ChromePanel*> selfTestPanels(const SelfTestPane& pane)
{
    QList<ChromePanel*> shown;
    if (!pane.window)
        return shown;
    for (ChromePanel* panel : pane.window->findChildren<ChromePanel*>()) {
        if (panel->isVisible())
            shown.append(panel);
    }
    return shown;
}

// Presses the first control of the floating panels whose text, tool tip or accessible
// name is label; false when there is none.
bool selfTestPress(const SelfTestPane& pane, const QString& label)
{
    for (ChromePanel* panel : selfTestPanels(pane)) {
        for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled())
                continue;
            if (button->text() == label || button->toolTip() == label || button->accessibleName() == label) {
                button->click();
                return true;
            }
        }
    }
    return false;
}

// Chooses the first item titled title of a pull-down menu in the floating panels.
bool selfTestFireAddLayerItem(const SelfTestPane& pane, const QString& title)
{
    for (ChromePanel* panel : selfTestPanels(pane)) {
        for (PullDownMenu* menu : panel->findChildren<PullDownMenu*>()) {
            if (!menu->isVisible())
                continue;
            for (const PullDownMenu::Item& item : menu->items()) {
                if (item.title == title && item.action && item.enabled) {
                    item.action();
                    return true;
                }
            }
        }
    }
    return false;
}

void selfTestPostMouse(QWidget* view, QEvent::Type type, const QPointF& point, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    if (!view || !view->window())
        return;
    QCursor::setPos(view->mapToGlobal(point.toPoint()));
    QCoreApplication::postEvent(
        view, new QMouseEvent(type, point, view->mapToGlobal(point), button, buttons, Qt::NoModifier));
}

void selfTestMoveTo(QWidget* view, const QPointF& point)
{
    selfTestPostMouse(view, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
}

void selfTestClickAt(QWidget* view, const QPointF& point)
{
    selfTestPostMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
    selfTestPostMouse(view, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

void selfTestWheel(QWidget* view, const QPointF& point, int deltaY)
{
    if (!view || !view->window())
        return;
    QCoreApplication::postEvent(view, new QWheelEvent(point, view->mapToGlobal(point), QPoint(0, deltaY),
                                                      QPoint(0, deltaY * 8), Qt::NoButton, Qt::NoModifier,
                                                      Qt::NoScrollPhase, false));
}

// A straight pointer path of 41 moves over duration seconds, from the clock on.
void selfTestSweep(const SelfTestPane& pane, const QPointF& from, const QPointF& to, double duration)
{
    const double start = selfTestClock;
    for (int i = 0; i <= 40; ++i) {
        const double f = i / 40.0;
        selfTestClock = start + f * duration;
        const QPointF point = from + (to - from) * f;
        selfTestAt([pane, point] { selfTestMoveTo(pane.overlay, point); });
    }
    selfTestClock = start + duration;
}

void selfTestAlignmentRound(const SelfTestPane& pane, int round)
{
    selfTestAt([pane, round] {
        selfTestSay(QStringLiteral("SELFTEST alignment round %1").arg(round));
        if (!selfTestPress(pane, QStringLiteral("Align"))) {
            selfTestSay(QStringLiteral("SELFTEST align button not found — beginning directly"));
            if (OverlaySession* session = pane.session(); session && !session->model().layers().isEmpty())
                session->model().beginAlignment(session->model().layers().first().id);
        }
    });
    selfTestClock += 0.4;
    selfTestSweep(pane, QPointF(200, 200), QPointF(650, 480), 0.9);
    selfTestAt([pane, round] {
        selfTestClickAt(pane.overlay, QPointF(650, 480));
        selfTestSay(QStringLiteral("SELFTEST first click, round %1").arg(round));
    });
    selfTestClock += 0.2;
    selfTestSweep(pane, QPointF(650, 480), QPointF(680, 500), 0.6);
    selfTestAt([pane] { selfTestClickAt(pane.overlay, QPointF(680, 500)); });
    selfTestClock += 0.3;
    selfTestSweep(pane, QPointF(680, 500), QPointF(380, 620), 0.6);
    selfTestAt([pane] { selfTestClickAt(pane.overlay, QPointF(380, 620)); });
    selfTestClock += 0.2;
    selfTestAt([pane] { selfTestClickAt(pane.overlay, QPointF(410, 640)); });
    selfTestClock += 0.4;
    selfTestAt([pane] { selfTestPress(pane, QStringLiteral("Done")); });
    selfTestClock += 0.4;
}

} // namespace

void OverlaySelfTest::runIfRequested()
{
    if (!qEnvironmentVariableIsSet("AMBRELITH_OVERLAY_SELFTEST"))
        return;
    const QString path = qEnvironmentVariable("AMBRELITH_OVERLAY_SELFTEST");
    selfTestSay(QStringLiteral("SELFTEST starting with ") + path);
    DocumentController::shared().openDocumentAt(
        path, true, [](AmbrelithDocument* document, const std::optional<DocumentError>& error) {
            if (document && !error) {
                QPointer<AmbrelithDocument> opened(document);
                QTimer::singleShot(2000, qApp, [opened] { drive(opened); });
                return;
            }
            selfTestSay(QStringLiteral("SELFTEST could not open document: ") +
                        (error ? error->description() : QStringLiteral("no drawing")));
            QTimer::singleShot(0, qApp, [] { selfTestFinish(2); });
        });
}

void OverlaySelfTest::drive(AmbrelithDocument* document)
{
    SelfTestPane pane;
    if (document && document->split()) {
        pane.canvas = document->split()->focused();
        pane.overlay = pane.canvas ? pane.canvas->overlay() : nullptr;
        pane.window = pane.overlay ? pane.overlay->window() : nullptr;
    }
    if (!pane.canvas || !pane.overlay || !pane.window) {
        selfTestSay(QStringLiteral("SELFTEST canvas not ready"));
        selfTestFinish(2);
        return;
    }
    pane.window->raise();
    pane.window->activateWindow();

    PdfDocument layerDocument;
    const QString layerPath = qEnvironmentVariable("AMBRELITH_OVERLAY_SELFTEST_LAYER");
    if (!layerPath.isEmpty()) {
        try {
            layerDocument = PdfDocument::open(layerPath);
        } catch (const PdfError&) {
        }
    }

    QWidget* sheet = pane.canvas->pdfView() ? pane.canvas->pdfView()->viewport() : nullptr;
    const QPointer<QWidget> wheelTarget(sheet);
    selfTestClock = 0.3;
    selfTestAt([wheelTarget] { selfTestWheel(wheelTarget, QPointF(500, 400), 3); });
    selfTestClock += 0.3;
    selfTestAt([wheelTarget] { selfTestWheel(wheelTarget, QPointF(500, 400), 3); });
    selfTestClock += 0.4;
    selfTestAt([pane] {
        if (pane.canvas)
            OverlaySession::toggle(*pane.canvas);
        selfTestSay(QStringLiteral("SELFTEST overlay on"));
    });
    selfTestClock += 0.5;
    selfTestAt([pane] {
        if (!selfTestFireAddLayerItem(pane, QStringLiteral("A sheet of this set…"))) {
            selfTestSay(QStringLiteral("SELFTEST pull-down not found — staging directly"));
            if (OverlaySession* session = pane.session()) {
                OverlaySessionModel::PendingLayer pending;
                pending.document = pane.canvas->collection().document();
                pending.pageIndex = 1;
                pending.documentName = QStringLiteral("this set");
                pending.offersSheetChoice = true;
                for (int i = 0; i < pending.document.pageCount(); ++i)
                    pending.sheetTitles.append(SheetIndexer::cheapSheetTitle(pending.document, i));
                session->model().setPending(pending);
                pane.canvas->refreshChrome();
            }
        }
        selfTestSay(QStringLiteral("SELFTEST add-layer menu fired"));
    });
    selfTestClock += 0.5;
    selfTestAt([pane] {
        if (!selfTestPress(pane, QStringLiteral("Add as red"))) {
            selfTestSay(QStringLiteral("SELFTEST swatch not found — committing directly"));
            if (OverlaySession* session = pane.session())
                session->model().commitPending(OverlayCompositor::layerColors[0]);
        }
        selfTestSay(QStringLiteral("SELFTEST red swatch pressed"));
    });
    selfTestClock += 0.4;
    if (!layerDocument.isNull()) {
        selfTestAt([pane, layerDocument] {
            selfTestSay(QStringLiteral("SELFTEST cross-file layer added"));
            if (OverlaySession* session = pane.session()) {
                OverlaySessionModel::PendingLayer pending =
                    OverlaySessionModel::PendingLayer::of(layerDocument, 0, QStringLiteral("other set"));
                session->model().setPending(pending);
                pane.canvas->refreshChrome();
                session->model().commitPending(OverlayCompositor::layerColors[1]);
            }
        });
        selfTestClock += 0.6;
    }
    selfTestClock += 0.8;
    selfTestAt([pane] {
        const QList<ChromePanel*> shown = selfTestPanels(pane);
        QWidget* content = shown.isEmpty() ? nullptr : shown.first()->content();
        if (!content) {
            selfTestSay(QStringLiteral("SELFTEST no overlay panel to hover"));
            return;
        }
        selfTestSay(
            QStringLiteral("SELFTEST hovering the panel (%1)").arg(QLatin1String(content->metaObject()->className())));
        const QPointer<QWidget> target(content);
        for (int j = 0; j <= 30; ++j) {
            const double f = j / 30.0;
            QTimer::singleShot(int(f * 800), qApp, [target, f] {
                if (target)
                    selfTestMoveTo(target, QPointF(f * target->width(), (0.3 + 0.4 * f) * target->height()));
            });
        }
    });
    selfTestClock += 1.2;
    for (int round = 1; round <= 3; ++round)
        selfTestAlignmentRound(pane, round);
    selfTestSweep(pane, QPointF(410, 640), QPointF(250, 250), 0.8);
    selfTestClock += 1.2;
    selfTestAt([] {
        selfTestSay(QStringLiteral("SELFTEST DONE — no assert"));
        selfTestFinish(0);
    });
}

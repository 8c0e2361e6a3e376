// Cropping a placed snip as a user does it: "Adjust crop" from the snip's context menu, a
// corner pressed and dragged on the overlay, released; the snip is cut again from its sheet.
#include "CanvasPane.h"
#include "OverlayInput.h"

#include "Editing/SnipClipboard.h"
#include "Snips/SnipCropSession.h"
#include "Snips/SnipCropTool.h"
#include "Tools/SelectTool.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/UndoManager.h"
#include "SnipEngine/SnipEngine.h"

#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

struct CropPane
{
    UndoManager undo;
    CanvasPane pane{open(&undo)};
    QUuid snipID;
    PageRect placed;

    static std::shared_ptr<MarkupCollection> open(UndoManager* undo)
    {
        auto collection = std::make_shared<MarkupCollection>(
            PdfDocument::open(testdata::path(QStringLiteral("drawings/interior-plan_A101_A2.pdf"))));
        collection->setUndoManager(undo);
        return collection;
    }

    // A 120 × 80 capture pasted back where it was cut, so that its box lies on its source.
    CropPane()
    {
        // The scale stays as set: the view no longer fits the sheet when laid out again.
        pane.view->takeViewFromFitting();
        pane.view->setScaleFactor(1);
        CanvasPane::settle();
        const PagePoint c = *pane.canvas->pagePoint(QRectF(pane.overlay->rect()).center());
        key(Qt::Key_S);
        drag({c.x - 60, c.y - 40}, {c.x + 60, c.y + 40});
        pane.canvas->pasteFromClipboards();
        click(c);
        const Markup snip = pane.canvas->selectedMarkups().value(0);
        snipID = snip.id;
        placed = snip.geometryBounds();
        undo.closeGroup();
    }
    CanvasController& canvas() { return *pane.canvas; }
    Markup snip() { return *pane.canvas->collection().markup(snipID); }
    // A point of sheet 1, where the capture and the snip lie.
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(pane.view.get(), Qt::Key(key), modifiers);
    }
    void drag(const PagePoint& from, const PagePoint& to)
    {
        OverlayInput::waitPastDoubleClick();
        OverlayInput::drag(pane.overlay, at(from), at(to));
    }
    void click(const PagePoint& p)
    {
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane.overlay, at(p));
    }
    // Undo steps so far, the open one closed first.
    int steps()
    {
        undo.closeGroup();
        return undo.stack()->index();
    }
    // "Adjust crop" from the snip's context menu.
    void adjustCrop()
    {
        const PagePoint middle = snip().geometryBounds().center();
        OverlayInput::send(pane.overlay, QEvent::MouseButtonPress, at(middle), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
        OverlayInput::send(pane.overlay, QEvent::MouseButtonRelease, at(middle), Qt::RightButton, Qt::NoButton,
                           Qt::NoModifier);
        QMenu* menu = static_cast<SelectTool*>(canvas().tool(ToolKind::select))->contextMenu();
        QVERIFY(menu);
        QAction* crop = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Adjust crop"))
                crop = action;
        }
        QVERIFY(crop && crop->isEnabled());
        crop->trigger();
        menu->close();
        QVERIFY(canvas().session<SnipCropSession>());
        QVERIFY(canvas().selectedIDs().isEmpty());
    }
    SnipCropTool* tool() { return canvas().session<SnipCropSession>()->cropTool(); }
};

// The payload's picture at 2 pixels per point over white.
QImage payloadPicture(const Markup& snip)
{
    const PdfPage page = SnipEngine::page(*snip.snipData);
    return page.render(2);
}

// Whether two pictures of the same size show the same dark pixels (90 % of them at least).
bool sameInk(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    int inked = 0, matched = 0;
    for (int y = 0; y < a.height(); y += 2) {
        for (int x = 0; x < a.width(); x += 2) {
            if (qGray(a.pixel(x, y)) > 128)
                continue;
            ++inked;
            matched += qGray(b.pixel(x, y)) < 160 ? 1 : 0;
        }
    }
    return inked > 10 && matched * 10 >= inked * 9;
}

} // namespace

class TestSnipCrop : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SnipClipboard::shared().clear(); }

    // A corner is picked within 7 view points (the pane at scale 1); a press further from
    // every corner ends cropping and selects the snip again.
    void pickingACorner_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("picks");
        QTest::newRow("7") << 7.0 << true;
        QTest::newRow("7.1") << 7.1 << false;
        QTest::newRow("inside, away from the corners") << 40.0 << false;
    }
    void pickingACorner()
    {
        QFETCH(double, offset);
        QFETCH(bool, picks);
        CropPane p;
        p.adjustCrop();
        const PagePoint corner{p.placed.x + p.placed.width, p.placed.y + p.placed.height};
        OverlayInput::waitPastDoubleClick();
        OverlayInput::press(p.pane.overlay, p.at({corner.x - offset, corner.y}));
        if (picks) {
            QVERIFY(p.tool()->hasWorkInProgress());
            OverlayInput::release(p.pane.overlay, p.at({corner.x - offset, corner.y}));
            QVERIFY(p.canvas().session<SnipCropSession>());
            return;
        }
        OverlayInput::release(p.pane.overlay, p.at({corner.x - offset, corner.y}));
        QVERIFY(!p.canvas().session<SnipCropSession>());
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{p.snipID});
    }

    // Dragged in, the box shrinks; dragged out past the old box, it shows and keeps sheet
    // content the snip did not hold before; one "Crop snip" a release. A release within a
    // point of the fixed corner changes nothing.
    void croppingInAndOut()
    {
        CropPane p;
        const int steps = p.steps();
        p.adjustCrop();
        const PageRect old = p.placed;
        const PagePoint topRight{old.x + old.width, old.y + old.height};

        // In by 20 × 10.
        p.drag(topRight, {topRight.x - 20, topRight.y - 10});
        p.undo.closeGroup();
        Markup cropped = p.snip();
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Crop snip"));
        QVERIFY(std::abs(cropped.geometryBounds().width - 100) < 0.01);
        QVERIFY(std::abs(cropped.snipSourceRect->height - 70) < 0.01);

        // Out past the old box by 60 × 50: the new region holds the sheet's own ink there.
        const PagePoint now{old.x + 100, old.y + 70};
        OverlayInput::waitPastDoubleClick();
        OverlayInput::press(p.pane.overlay, p.at(now));
        OverlayInput::dragTo(p.pane.overlay, p.at({now.x + 40, now.y + 30}));
        OverlayInput::dragTo(p.pane.overlay, p.at({now.x + 80, now.y + 60}));
        QVERIFY(p.tool()->previewBox());
        QVERIFY(std::abs(p.tool()->previewBox()->width - 180) < 0.01);
        OverlayInput::release(p.pane.overlay, p.at({now.x + 80, now.y + 60}));
        p.undo.closeGroup();
        QCOMPARE(p.steps(), steps + 2);
        cropped = p.snip();
        QVERIFY(std::abs(cropped.snipSourceRect->width - 180) < 0.01);
        QVERIFY(std::abs(cropped.snipSourceRect->height - 130) < 0.01);
        const PdfPage sheet = p.canvas().collection().document().page(0);
        const PageRect r = *cropped.snipSourceRect;
        const QRectF media = sheet.mediaBox();
        const QImage source = sheet.render(2, QRect(int(std::round((r.x - media.left()) * 2)),
                                                    int(std::round((media.bottom() - r.y - r.height) * 2)),
                                                    int(std::round(r.width * 2)), int(std::round(r.height * 2))));
        QVERIFY(sameInk(source, payloadPicture(cropped)));

        // A release within a point adds nothing.
        const PagePoint corner{r.x + r.width, r.y + r.height};
        OverlayInput::waitPastDoubleClick();
        OverlayInput::press(p.pane.overlay, p.at(corner));
        OverlayInput::dragTo(p.pane.overlay, p.at({r.x + 0.5, r.y + 0.5}));
        OverlayInput::release(p.pane.overlay, p.at({r.x + 0.5, r.y + 0.5}));
        p.undo.closeGroup();
        QCOMPARE(p.steps(), steps + 2);
        QCOMPARE(p.snip(), cropped);
    }

    // While a corner moves, the box shows the sheet's own ink where it lies, over the part
    // the snip held and the part it grows into, frame after frame of one drag.
    void thePreviewShowsTheSheetUnderTheBox()
    {
        CropPane p;
        p.adjustCrop();
        const PageRect old = p.placed;
        const PagePoint topRight{old.x + old.width, old.y + old.height};
        OverlayInput::waitPastDoubleClick();
        OverlayInput::press(p.pane.overlay, p.at(topRight));
        const PdfPage sheet = p.canvas().collection().document().page(0);
        const QRectF media = sheet.mediaBox();

        // Overlay pixels per point, and the sheet at that scale.
        const QImage first = p.pane.overlay->grab().toImage();
        const double dpr = first.devicePixelRatio();
        const double scale = (p.at({old.x + 100, old.y}).x() - p.at({old.x, old.y}).x()) / 100 * dpr;
        const QImage picture = sheet.render(scale);
        QVERIFY(!picture.isNull());
        // Of the sheet's dark pixels within region, how many the overlay shows dark (within a
        // pixel), and how many there are.
        const auto inkShown = [&](const QImage& overlay, const PageRect& region) {
            int inked = 0, shown = 0;
            const QRect pixels =
                QRectF((region.x - media.left()) * scale, (media.bottom() - region.y - region.height) * scale,
                       region.width * scale, region.height * scale)
                    .toAlignedRect()
                    .intersected(picture.rect());
            for (int v = pixels.top(); v <= pixels.bottom(); ++v) {
                for (int u = pixels.left(); u <= pixels.right(); ++u) {
                    if (qGray(picture.pixel(u, v)) > 200)
                        continue;
                    ++inked;
                    const QPointF at =
                        p.at({media.left() + (u + 0.5) / scale, media.bottom() - (v + 0.5) / scale}) * dpr;
                    bool dark = false;
                    for (int dy = -1; dy <= 1 && !dark; ++dy) {
                        for (int dx = -1; dx <= 1 && !dark; ++dx) {
                            const QPoint q(int(std::floor(at.x())) + dx, int(std::floor(at.y())) + dy);
                            const QRgb c = overlay.rect().contains(q) ? overlay.pixel(q) : 0u;
                            dark = qAlpha(c) > 64 && qGray(c) < 224;
                        }
                    }
                    shown += dark ? 1 : 0;
                }
            }
            return std::pair{inked, shown};
        };

        // In by 30 × 20, then out past the old box by 60 × 40.
        for (const PagePoint& to :
             {PagePoint{topRight.x - 30, topRight.y - 20}, PagePoint{topRight.x + 60, topRight.y + 40}}) {
            OverlayInput::dragTo(p.pane.overlay, p.at(to));
            QVERIFY(p.tool()->previewBox());
            const PageRect box = *p.tool()->previewBox();
            const QImage overlay = p.pane.overlay->grab().toImage();
            // Clear of the frame and its corner handles.
            const PageRect inside{box.x + 8, box.y + 8, box.width - 16, box.height - 16};
            const auto [inked, shown] = inkShown(overlay, inside);
            QVERIFY2(inked > 50 && shown * 10 >= inked * 9,
                     qPrintable(QStringLiteral("%1 of %2").arg(shown).arg(inked)));
        }
        // The strip it grew into, beside the old box.
        const PageRect box = *p.tool()->previewBox();
        const PageRect grown{old.x + old.width + 2, box.y + 8, box.x + box.width - 10 - (old.x + old.width),
                             box.height - 16};
        const auto [inked, shown] = inkShown(p.pane.overlay->grab().toImage(), grown);
        QVERIFY2(inked > 10 && shown * 10 >= inked * 9, qPrintable(QStringLiteral("%1 of %2").arg(shown).arg(inked)));
        OverlayInput::release(p.pane.overlay, p.at({topRight.x + 60, topRight.y + 40}));
    }

    // A corner dragged beyond the sheet's edge stops the box at the edge.
    void theBoxStopsAtThePageEdge()
    {
        CropPane p;
        p.adjustCrop();
        const PageRect old = p.placed;
        const QRectF media = p.canvas().collection().document().page(0).mediaBox();
        const PagePoint bottomLeft{old.x, old.y};
        p.drag(bottomLeft, {media.left() - 200, old.y - 10});
        const Markup cropped = p.snip();
        QVERIFY(std::abs(cropped.snipSourceRect->x - media.left()) < 0.01);
        QVERIFY(std::abs(cropped.geometryBounds().x - media.left()) < 0.01);
        QVERIFY(std::abs(cropped.geometryBounds().x + cropped.geometryBounds().width - (old.x + old.width)) < 0.01);
    }

    // A snip pasted into another drawing has no source there: it cannot be cropped.
    void aForeignSnipCannotBeCropped()
    {
        CropPane p;
        Markup foreign = p.snip();
        foreign.snipSourcePageIndex.reset();
        foreign.snipSourceRect.reset();
        QVERIFY(!SnipCropSession::canCrop(p.canvas(), foreign));
        QVERIFY(SnipCropSession::canCrop(p.canvas(), p.snip()));
        Markup turned = p.snip();
        turned.rotation = 15;
        QVERIFY(!SnipCropSession::canCrop(p.canvas(), turned));
    }

    // The snip's menu, still open as its pane's canvas goes (a second pane over another
    // drawing closes with that drawing's window), goes with it: its crop and scale items
    // act on that canvas.
    void theSnipMenuGoesWithItsCanvas()
    {
        CropPane p;
        const PagePoint middle = p.snip().geometryBounds().center();
        OverlayInput::send(p.pane.overlay, QEvent::MouseButtonPress, p.at(middle), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
        OverlayInput::send(p.pane.overlay, QEvent::MouseButtonRelease, p.at(middle), Qt::RightButton, Qt::NoButton,
                           Qt::NoModifier);
        const QPointer<QMenu> menu = static_cast<SelectTool*>(p.canvas().tool(ToolKind::select))->contextMenu();
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QStringList titles;
        for (const QAction* action : menu->actions())
            titles << action->text();
        QVERIFY2(titles.contains(QStringLiteral("Adjust crop")), qPrintable(titles.join(u',')));
        p.pane.canvas.reset();
        CanvasPane::settle();
        QVERIFY(!menu);
    }
};

QTEST_MAIN(TestSnipCrop)
#include "TestSnipCrop.moc"

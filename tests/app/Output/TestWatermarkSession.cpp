// Watermarking sheets through the watermark bar, as a user does: the menu command opens the
// bar on the pane, its fields are typed in and its buttons clicked, and the drawing's
// sheets and undo history are read back. The session's reading of typed numbers, stored
// watermarks, sheets and images is checked on its own.
#include "CanvasPane.h"
#include "Screenshots.h"

#include "Canvas/MarkupOverlayView.h"
#include "Output/WatermarkBar.h"
#include "Output/WatermarkSession.h"
#include "Widgets/ChromePanel.h"

#include "Persistence/UndoManager.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QToolButton>

namespace {

struct WatermarkPane
{
    UndoManager undo;
    CanvasPane pane{CanvasPane::drawing(3, &undo)};

    CanvasController& canvas() { return *pane.canvas; }
    WatermarkSession* session() { return canvas().session<WatermarkSession>(); }
    WatermarkBar* bar()
    {
        ChromePanel* panel = pane.overlay->sessionPanel(session());
        return panel ? qobject_cast<WatermarkBar*>(panel->content()) : nullptr;
    }
    // The menu command, as "Watermark sheets…" sends it.
    WatermarkBar* openFromMenu()
    {
        pane.view->watermarkSheets();
        CanvasPane::settle();
        return bar();
    }
};

bool shows(QWidget* widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    CanvasPane::settle();
}

void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    CanvasPane::settle();
}

QByteArray png(const QSize& size, bool alpha)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(200, 0, 0, 120) : QColor(200, 0, 0));
    // Noise, so the file is large for its size.
    QRandomGenerator noise(61);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgba(noise.bounded(256), noise.bounded(256), noise.bounded(256), alpha ? 120 : 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString spokenName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

class TestWatermarkSession : public QObject
{
    Q_OBJECT

private slots:
    // Typed angle and size: a decimal comma reads, anything that is not one finite number
    // falls back to 45° and 100 %.
    void draftReadsTypedNumbers_data()
    {
        QTest::addColumn<QString>("angle");
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("scale");
        QTest::newRow("plain") << "30"
                               << "150" << 30.0 << 1.5;
        QTest::newRow("decimal comma") << "12,5"
                                       << "62,5" << 12.5 << 0.625;
        QTest::newRow("empty") << ""
                               << "" << 45.0 << 1.0;
        QTest::newRow("leading space") << " 30"
                                       << " 50" << 45.0 << 1.0;
        QTest::newRow("words") << "steep"
                               << "big" << 45.0 << 1.0;
        QTest::newRow("infinite") << "1e999"
                                  << "1e999" << 45.0 << 1.0;
        QTest::newRow("not a number") << "nan"
                                      << "inf" << 45.0 << 1.0;
        QTest::newRow("zero and negative") << "-30"
                                           << "0" << -30.0 << 0.0;
    }
    void draftReadsTypedNumbers()
    {
        QFETCH(QString, angle);
        QFETCH(QString, size);
        QFETCH(double, degrees);
        QFETCH(double, scale);
        WatermarkPane p;
        WatermarkSession session(p.canvas(), std::nullopt, WatermarkSession::Scope::all, QString());
        session.angleText = angle;
        session.sizePercentText = size;
        const WatermarkSpec draft = session.draftSpec();
        QCOMPARE(draft.angleDegrees, degrees);
        QCOMPARE(draft.scale, scale);
        QVERIFY(std::isfinite(draft.angleDegrees) && std::isfinite(draft.scale));
    }

    // A stored watermark opens as it is; a colour outside the palette opens as Grey; an
    // image wins over a text.
    void opensFromTheStoredWatermark()
    {
        WatermarkPane p;
        WatermarkSession fresh(p.canvas(), std::nullopt, WatermarkSession::Scope::all, QString());
        QCOMPARE(fresh.text, QStringLiteral("PRELIMINARY"));
        QCOMPARE(fresh.colorIndex, 0);
        QCOMPARE(fresh.opacity, 0.28);
        QCOMPARE(fresh.angleText, QStringLiteral("45"));
        QCOMPARE(fresh.sizePercentText, QStringLiteral("100"));
        QCOMPARE(fresh.anchor, WatermarkAnchor::center);

        WatermarkSpec stored;
        stored.text = QStringLiteral("VOID");
        stored.color = MarkupColor{0.85, 0.12, 0.12, 1};
        stored.opacity = 0.5;
        stored.angleDegrees = 30.5;
        stored.scale = 0.5;
        stored.anchor = WatermarkAnchor::bottomRight;
        WatermarkSession red(p.canvas(), stored, WatermarkSession::Scope::all, QString());
        QCOMPARE(red.colorIndex, 1);
        QCOMPARE(red.angleText, QStringLiteral("30.5"));
        QCOMPARE(red.sizePercentText, QStringLiteral("50"));
        QCOMPARE(red.draftSpec(), stored);

        stored.color.alpha = 0.5;
        stored.imageData = png(QSize(4, 4), false);
        WatermarkSession translucent(p.canvas(), stored, WatermarkSession::Scope::all, QString());
        QCOMPARE(translucent.colorIndex, 0);
        QVERIFY(!translucent.draftSpec().text);
        QCOMPARE(translucent.draftSpec().imageData, stored.imageData);
        translucent.clearImage();
        QCOMPARE(translucent.draftSpec().text, std::optional<QString>(QStringLiteral("VOID")));
    }

    void targetSheets_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QList<int>>("sheets");
        QTest::addColumn<bool>("resolves");
        QTest::newRow("all") << int(WatermarkSession::Scope::all) << "" << QList<int>{0, 1, 2} << true;
        QTest::newRow("current") << int(WatermarkSession::Scope::current) << "" << QList<int>{0} << true;
        QTest::newRow("range in spaces") << int(WatermarkSession::Scope::custom) << " \t2-3 " << QList<int>{1, 2}
                                         << true;
        QTest::newRow("empty range") << int(WatermarkSession::Scope::custom) << "" << QList<int>() << false;
        QTest::newRow("past the end") << int(WatermarkSession::Scope::custom) << "9" << QList<int>() << false;
        QTest::newRow("line break") << int(WatermarkSession::Scope::custom) << "2\n" << QList<int>() << false;
    }
    void targetSheets()
    {
        QFETCH(int, scope);
        QFETCH(QString, range);
        QFETCH(QList<int>, sheets);
        QFETCH(bool, resolves);
        WatermarkPane p;
        WatermarkSession session(p.canvas(), std::nullopt, WatermarkSession::Scope(scope), range);
        const std::optional<QList<int>> targets = session.targetIndices(3);
        QCOMPARE(targets.has_value(), resolves);
        if (resolves)
            QCOMPARE(*targets, sheets);
    }

    // An image file is checked and kept small: no image is refused with a reason; a large
    // one is shrunk, keeping its transparency.
    void imagesAreCheckedAndShrunk()
    {
        const WatermarkSession::ImageResult text = WatermarkSession::prepareImage("just some text, not a picture");
        QVERIFY(!text.bytes);
        QVERIFY(!text.error.isEmpty());
        const QByteArray small = png(QSize(64, 32), false);
        QCOMPARE(WatermarkSession::prepareImage(small).bytes, std::optional<QByteArray>(small));
        for (bool alpha : {false, true}) {
            const QByteArray large = png(QSize(3000, 1200), alpha);
            const WatermarkSession::ImageResult shrunk = WatermarkSession::prepareImage(large);
            QVERIFY(shrunk.bytes);
            QVERIFY(shrunk.bytes->size() < large.size());
            const QImage read = QImage::fromData(*shrunk.bytes);
            QCOMPARE(read.size(), QSize(2048, 819));
            QCOMPARE(read.hasAlphaChannel(), alpha);
        }
    }

    // The whole bar: typed text, a colour, "Sheets…" 2-3, Apply as one step; undo takes
    // both sheets back; Remove; the range hint; Escape and Close change nothing.
    void watermarkSheetsThroughTheBar()
    {
        WatermarkPane p;
        WatermarkBar* bar = p.openFromMenu();
        QVERIFY(bar);
        QVERIFY(shows(bar));
        QVERIFY(!shows(bar->removeButton())); // no watermark anywhere yet
        QVERIFY(!shows(bar->rangeField()));
        QVERIFY(!shows(bar->rangeHint()));
        // Every control reads aloud.
        QList<QWidget*> controls{bar->closeButton(),   bar->textField(),   bar->useImageButton(),
                                 bar->opacitySlider(), bar->angleField(),  bar->sizeField(),
                                 bar->rangeField(),    bar->applyButton(), bar->removeButton()};
        for (int i = 0; i < 3; ++i)
            controls << bar->swatch(i) << bar->scopeButton(i);
        for (int i = 0; i < 9; ++i)
            controls << bar->anchorDot(i);
        for (QWidget* control : controls)
            QVERIFY2(!spokenName(control).isEmpty(), control->metaObject()->className());
        QCOMPARE(spokenName(bar->swatch(1)), QStringLiteral("Red"));

        retype(bar->textField(), QStringLiteral("FOR TENDER"));
        click(bar->swatch(2));
        click(bar->anchorDot(0));
        retype(bar->angleField(), QStringLiteral("12,5"));
        QCOMPARE(p.session()->draftSpec().angleDegrees, 12.5);
        Screenshots::save(p.pane.view.get(), QStringLiteral("watermark-bar.png"));
        // The preview: the current sheet shows the draft, the others nothing.
        QCOMPARE(p.session()->watermarkDraft(0)->text, std::optional<QString>(QStringLiteral("FOR TENDER")));
        QVERIFY(!p.session()->watermarkDraft(1));

        click(bar->scopeButton(2));
        QVERIFY(shows(bar->rangeField()));
        retype(bar->rangeField(), QStringLiteral("99"));
        click(bar->applyButton());
        QVERIFY(p.session());
        QVERIFY(shows(bar->rangeHint()));
        QVERIFY(!p.pane.collection->hasAnyWatermark());
        retype(bar->rangeField(), QStringLiteral("2-3"));
        QVERIFY(!shows(bar->rangeHint()));
        click(bar->applyButton());
        QVERIFY(!p.session());
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Watermark sheets"));
        QVERIFY(!p.pane.collection->watermark(0));
        for (int sheet : {1, 2}) {
            const std::optional<WatermarkSpec> stored = p.pane.collection->watermark(sheet);
            QVERIFY(stored);
            QCOMPARE(stored->text, std::optional<QString>(QStringLiteral("FOR TENDER")));
            QCOMPARE(stored->color, WatermarkSession::colors()[2].color);
            QCOMPARE(stored->anchor, WatermarkAnchor::topLeft);
            QCOMPARE(stored->angleDegrees, 12.5);
        }
        p.undo.undo();
        QVERIFY(!p.pane.collection->hasAnyWatermark());
        p.undo.redo();

        // Remove shows once any sheet carries one, whatever the scope.
        bar = p.openFromMenu();
        QVERIFY(shows(bar->removeButton()));
        QCOMPARE(bar->textField()->text(), QStringLiteral("PRELIMINARY")); // the current sheet has none
        click(bar->scopeButton(2));
        QCOMPARE(bar->rangeField()->text(), QString()); // opened from the menu
        retype(bar->rangeField(), QStringLiteral("2"));
        click(bar->removeButton());
        QVERIFY(!p.session());
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Remove watermark"));
        QVERIFY(!p.pane.collection->watermark(1));
        QVERIFY(p.pane.collection->watermark(2));

        // Blank text: Apply does nothing and the bar stays.
        bar = p.openFromMenu();
        retype(bar->textField(), QStringLiteral("   "));
        click(bar->applyButton());
        QVERIFY(p.session());
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Remove watermark"));

        // Escape in a field and the close button leave every sheet as it was.
        const std::optional<WatermarkSpec> before = p.pane.collection->watermark(2);
        retype(bar->textField(), QStringLiteral("CHANGED"));
        QTest::keyClick(bar->textField(), Qt::Key_Return);
        QVERIFY(p.session());
        QTest::keyClick(bar->textField(), Qt::Key_Escape);
        CanvasPane::settle();
        QVERIFY(!p.session());
        bar = p.openFromMenu();
        click(bar->swatch(1));
        click(bar->closeButton());
        QVERIFY(!p.session());
        QCOMPARE(p.pane.collection->watermark(2), before);
        QVERIFY(!p.pane.collection->watermark(0));
        QVERIFY(!p.pane.collection->watermark(1));
    }

    // A drawing without sheets gives Apply and Remove no sheet to act on, which is no range
    // that cannot be read: the bar closes having changed nothing, without its range hint.
    void noSheetsToActOnCloseTheBar_data()
    {
        QTest::addColumn<bool>("removes");
        QTest::newRow("Apply") << false;
        QTest::newRow("Remove") << true;
    }
    void noSheetsToActOnCloseTheBar()
    {
        QFETCH(bool, removes);
        UndoManager undo;
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::create());
        collection->setUndoManager(&undo);
        CanvasPane pane(collection);
        pane.view->watermarkSheets();
        CanvasPane::settle();
        auto* session = pane.canvas->session<WatermarkSession>();
        QVERIFY(session);
        QCOMPARE(session->targetIndices(0), std::optional<QList<int>>(QList<int>()));
        auto* bar = qobject_cast<WatermarkBar*>(pane.overlay->sessionPanel(session)->content());
        QVERIFY(bar);
        if (removes) {
            // Its button shows only once a sheet carries a watermark.
            QVERIFY(!shows(bar->removeButton()));
            WatermarkSession::remove(*pane.canvas);
        } else {
            click(bar->applyButton());
        }
        CanvasPane::settle();
        QVERIFY(!pane.canvas->session<WatermarkSession>());
        QVERIFY(!undo.canUndo());
        QVERIFY(!collection->hasAnyWatermark());
    }

    // The preview follows the typing on the current sheet: the overlay shows the draft's ink.
    void thePreviewFollowsTheTyping()
    {
        WatermarkPane p;
        const QImage bare = p.pane.overlay->grab().toImage();
        WatermarkBar* bar = p.openFromMenu();
        click(bar->swatch(1));
        retype(bar->textField(), QStringLiteral("WWWWWWWW"));
        bar->opacitySlider()->setValue(80);
        CanvasPane::settle();
        const auto reddish = [](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.alpha() > 40 && c.red() > 150 && c.green() < 120 ? 1 : 0;
                }
            return count;
        };
        const int withDraft = reddish(p.pane.overlay->grab().toImage());
        retype(bar->textField(), QString());
        const int cleared = reddish(p.pane.overlay->grab().toImage());
        // The bar's own red swatch may lie over the pane; the draft's ink is far more.
        QVERIFY2(withDraft > cleared + 100, qPrintable(QStringLiteral("%1 %2").arg(withDraft).arg(cleared)));
        QVERIFY2(cleared <= reddish(bare) + 60, qPrintable(QStringLiteral("%1 %2").arg(cleared).arg(reddish(bare))));
    }
};

QTEST_MAIN(TestWatermarkSession)
#include "TestWatermarkSession.moc"

// The details panel in a drawing's window, as a user works with it: a selection sent to the
// detail library lands in the Inbox with its name open for typing; it is found by a word of
// its snipped sheet; a click on it arms it and a click on a sheet at another scale places it
// at true size; a capture filed from the status bar opens its name too.
#include "OverlayInput.h"
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Canvas/MarkupOverlayView.h"
#include "Details/AppDetailLibrary.h"
#include "Details/DetailLibraryPanel.h"
#include "Details/DetailPanelModel.h"
#include "Details/DetailPanelView.h"
#include "Editing/SnipClipboard.h"
#include "Panels/RightPanel.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/StatusBarView.h"
#include "SnipEngine/SnipGeometry.h"
#include "Snips/SnipCapture.h"
#include "Tools/SelectTool.h"
#include "Widgets/FilterField.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Spies on rootChanged and waits up to ten seconds for it, returning whether it came. Only an
// emission after the spy exists counts, so it catches a rescan that finishes while the event loop
// runs inside wait().
bool windowScanLanded(DetailLibraryController& controller)
{
    QSignalSpy spy(&controller, &DetailLibraryController::rootChanged);
    return spy.wait(10000);
}

// A point is 25.4/72 mm on paper, so at 1:50 one point stands for 50 × 0.3528 ≈ 17.64 mm. The
// 1:100 value is exactly twice that, which is why a detail moved from one sheet to the other
// halves.
constexpr double kOneToFifty = 50 * 25.4 / 72;    // 1:50, millimetres per point
constexpr double kOneToHundred = 100 * 25.4 / 72; // 1:100

// Replaces the page's calibrations with this single one, through setMetadata under the step name
// "Calibrate page".
void calibrateSheet(MarkupCollection& collection, int pageIndex, double mmPerPoint)
{
    PageMetadata metadata = collection.metadata(pageIndex);
    metadata.calibrations = {PageCalibration{mmPerPoint}};
    collection.setMetadata(metadata, pageIndex, QStringLiteral("Calibrate page"));
}

// Gathers each row's accessible text in model order, so whole lists of headers and details can be
// compared at once.
QStringList readRows(const DetailLibraryPanel* panel)
{
    QStringList rows;
    for (int i = 0; i < panel->model()->rowCount(); ++i)
        rows.append(panel->model()->index(i).data(Qt::AccessibleTextRole).toString());
    return rows;
}

} // namespace

// Drives real document windows in a shell environment, with one temporary folder as the detail
// library's root for the whole run.
class TestDetailPanelInWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;
    // The library root; the Inbox folder that both tests count files in lives under it.
    QTemporaryDir m_library;

    // Resolves the temporary path to its canonical form before joining "Inbox".
    QString inbox() const { return QDir(QFileInfo(m_library.path()).canonicalFilePath()).filePath("Inbox"); }
    // Counts regular files only, so subfolders in the Inbox do not count.
    int inboxFiles() const { return int(QDir(inbox()).entryList(QDir::Files).size()); }

private slots:
    // The environment is made before the library root is set. If the controller has no root yet,
    // the test waits once for the scan to land and ignores the result.
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        AppDetailLibrary::shared().setRootDirectory(m_library.path());
        if (!AppDetailLibrary::shared().controller().root())
            windowScanLanded(AppDetailLibrary::shared().controller());
    }
    void cleanupTestCase() { m_env.reset(); }

    void aSelectionBecomesADetailPlacedAtTrueScale();
    void aCaptureFiledFromTheStatusBarOpensItsName();
};

void TestDetailPanelInWindow::aSelectionBecomesADetailPlacedAtTrueScale()
{
    // A two-page text PDF. Only sheet 0 holds the word searched for later, and sheet 1 is where
    // the detail is placed.
    DetailLibraryController& library = AppDetailLibrary::shared().controller();
    QFile out(m_env->file(QStringLiteral("Roof.pdf")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(textPdf({{"GUTTERBOARD 150 BY 25", "FASCIA BRACKET"}, {"SECOND SHEET"}}));
    out.close();
    AmbrelithDocument* roof = ShellEnvironment::open(out.fileName());
    QVERIFY(roof);
    DocumentWindowView* window = roof->window();
    window->window()->resize(1300, 900);
    window->window()->activateWindow();
    ShellEnvironment::settle();
    CanvasController* canvas = roof->split()->primary();
    MarkupCollection& collection = *roof->collection();
    // Sheet 0 is 1:50 and sheet 1 is 1:100, so the placed detail must come out at half the
    // captured width.
    calibrateSheet(collection, 0, kOneToFifty);
    calibrateSheet(collection, 1, kOneToHundred);

    // A snip cut around the sheet's words, laid on the sheet where the pane shows it, and a
    // text box beside it.
    const PdfPage sheet = collection.document().page(0);
    // Unites every character box on sheet 0, then grows the rectangle by 4 points on each side, so
    // the cut is 8 points wider and taller than the words.
    QRectF words;
    for (const PdfTextChar& character : sheet.textChars())
        words = words.united(character.box);
    QVERIFY(!words.isEmpty());
    const PageRect cut{words.x() - 4, words.y() - 4, words.width() + 8, words.height() + 8};
    const std::optional<SnipEntry> entry = SnipCapture::cut(*canvas, 0, cut, std::nullopt);
    // The capture must carry sheet 0's scale. Without it, the true-size placement checked at the
    // end has nothing to work from.
    QVERIFY(entry && entry->sourceMMPerPoint);
    canvas->pdfView()->goToSheet(0);
    ShellEnvironment::settle();
    const PagePoint c{306, 396};
    const Markup snip = SnipGeometry::snip(entry->data, 0, cut, PagePoint{c.x - 60, c.y}, 0, 0, 0, MarkupStyle(), 1,
                                           entry->sourceMMPerPoint, std::nullopt);
    // The note's left edge sits 60 points right of where a cut-width snip centred at c.x − 60
    // would end.
    const Markup note = textMarkup(0, PageRect{c.x + cut.width / 2, c.y - 10, 80, 20}, QStringLiteral("Lap 50"));
    collection.add(snip, QStringLiteral("Add"));
    collection.add(note, QStringLiteral("Add"));
    // Ends the undo group so the two adds are finished before the window is driven by mouse.
    roof->undoManager()->closeGroup();
    ShellEnvironment::settle();

    // Shift-drag a marquee around both, right-click, send them as one detail.
    MarkupOverlayView* overlay = canvas->overlay();
    // The marquee reaches 20 points past the snip's left edge and the note's right edge (c.x +
    // cut.width/2 + 80 + 20), and 30 points beyond the cut's height above and below. Both corners
    // must lie inside the overlay, or the drag would miss.
    const QPointF from = *canvas->overlayPoint(PagePoint{c.x - 60 - cut.width / 2 - 20, c.y - cut.height - 30}, 0);
    const QPointF to = *canvas->overlayPoint(PagePoint{c.x + cut.width / 2 + 100, c.y + cut.height + 30}, 0);
    QVERIFY(QRectF(overlay->rect()).contains(from) && QRectF(overlay->rect()).contains(to));
    OverlayInput::drag(overlay, from, to, Qt::ShiftModifier);
    QCOMPARE(canvas->selectedIDs(), (QSet<QUuid>{snip.id, note.id}));
    // A right press and release on the snip opens the select tool's context menu, which is then
    // read from the tool itself.
    const QPointF onSnip = *canvas->overlayPoint(PagePoint{c.x - 60, c.y}, 0);
    OverlayInput::send(overlay, QEvent::MouseButtonPress, onSnip, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    OverlayInput::send(overlay, QEvent::MouseButtonRelease, onSnip, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QMenu* menu = static_cast<SelectTool*>(canvas->tool(ToolKind::select))->contextMenu();
    QVERIFY(menu);
    QAction* send = nullptr;
    // The action is found by its visible text; if several match, the last one wins.
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Send to detail library as one detail"))
            send = action;
    }
    QVERIFY(send && send->isEnabled());
    send->trigger();
    menu->close();
    // The desktop hands the window its turn back when the menu closes; the offscreen one does
    // not.
    window->window()->activateWindow();

    // One file in the Inbox; the Details tab shows its name open, focused.
    QCOMPARE(inboxFiles(), 1);
    RightPanel* right = window->rightPanel();
    QVERIFY(!right->isHidden());
    auto* panel = qobject_cast<DetailLibraryPanel*>(right->detailsPanel());
    QVERIFY(panel);
    QCOMPARE(right->currentContent(), panel);
    // The rename field is only looked for after the scan has picked up the new Inbox file.
    QVERIFY(windowScanLanded(library));
    QLineEdit* field = panel->view()->renameField();
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("Symbol"));
    QTRY_VERIFY(field->hasFocus());
    // The typed "Eaves" replaces the "Symbol" text rather than adding to it, as the row and the
    // armed name below show.
    QTest::keyClicks(field, QStringLiteral("Eaves"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(windowScanLanded(library));
    // Still one file: renaming renamed the file and made no copy.
    QCOMPARE(inboxFiles(), 1);
    QCOMPARE(readRows(panel), (QStringList{"Inbox, 1 detail", "Eaves, Roof.pdf \u00b7 Sheet 1"}));

    // A word only the snipped sheet holds finds it; " x" finds nothing.
    QLineEdit* search = panel->searchField()->lineEdit();
    // Lower-case "gutterboard" matches "GUTTERBOARD" on the snipped sheet. In search results the
    // row shows its folder, Inbox, in place of the source file.
    QTest::keyClicks(search, QStringLiteral("gutterboard"));
    QCOMPARE(readRows(panel), QStringList{"Eaves, Inbox"});
    search->clear();
    // The empty-result message quotes the query exactly as typed, leading space included.
    QTest::keyClicks(search, QStringLiteral(" x"));
    QCOMPARE(panel->model()->index(0).data().toString(), QString::fromUtf8("No details match \u201c x\u201d."));
    QTest::keyClick(search, Qt::Key_Escape);

    // A click on its row arms it; a click on the 1:100 sheet puts it down at half the size it
    // was captured at, on 1:50.
    const int row = panel->model()->rowOfDetail(library.root()->allDetails().first().fileURL);
    QVERIFY(row >= 0);
    QTest::mouseClick(panel->view()->viewport(), Qt::LeftButton, {}, panel->view()->detailRect(row).center());
    QVERIFY(canvas->armedDetail());
    QCOMPARE(canvas->armedDetail()->name, QStringLiteral("Eaves"));
    canvas->pdfView()->goToSheet(1);
    ShellEnvironment::settle();
    QCOMPARE(canvas->currentPageIndex(), std::optional<int>(1));
    // Placing happens on the first click after arming, here at the overlay's centre on sheet 1.
    OverlayInput::click(overlay, QRectF(overlay->rect()).center());
    ShellEnvironment::settle();
    QList<Markup> placed;
    for (const Markup& markup : collection.markups(1)) {
        if (markup.kind == MarkupKind::snip)
            placed.append(markup);
    }
    QCOMPARE(placed.size(), 1);
    // The width is taken from the placed snip's first two points. Worked example: captured at
    // 17.64 mm/pt and placed at 35.28 mm/pt, a 100-point cut should land 50 points wide. The check
    // allows 0.5% and prints the width on failure.
    const double width = std::abs(placed.first().points[1].x - placed.first().points[0].x);
    QVERIFY2(std::abs(width / (cut.width * 0.5) - 1) < 0.005, qPrintable(QString::number(width)));
}

void TestDetailPanelInWindow::aCaptureFiledFromTheStatusBarOpensItsName()
{
    DetailLibraryController& library = AppDetailLibrary::shared().controller();
    // A new two-page drawing opened alongside the first test's window.
    AmbrelithDocument* plan = m_env->openNew(QStringLiteral("Plan.pdf"), 2);
    QVERIFY(plan);
    plan->window()->window()->activateWindow();
    // Turns the right panel to the markups tab, so the test shows that filing switches it to
    // Details.
    AppSettings::instance().setValue(RightPanel::tabKey, QStringLiteral("markups"));
    // The first test has already left a file in the Inbox, so only the increase is checked.
    const int before = inboxFiles();

    // A hand-made capture placed on the snip clipboard; the status bar is refreshed so its
    // file-as-detail button acts on it.
    SnipEntry captured;
    captured.id = QUuid::createUuid();
    captured.label = QStringLiteral("Sheet 1 · 60 × 40 mm");
    captured.data = makeTestPdf({TestPage{QSizeF(170, 113)}});
    captured.sourceRect = PageRect{100, 100, 170, 113};
    captured.sourcePageIndex = 0;
    captured.sourceSheetLabel = QStringLiteral("S-201");
    SnipClipboard::shared().remember(captured);
    StatusBarView* bar = plan->window()->statusBar();
    bar->refresh();
    QTest::mouseClick(bar->fileAsDetailButton(), Qt::LeftButton);
    QCOMPARE(inboxFiles(), before + 1);

    auto* panel = qobject_cast<DetailLibraryPanel*>(plan->window()->rightPanel()->detailsPanel());
    QVERIFY(panel);
    QCOMPARE(plan->window()->rightPanel()->currentContent(), panel);
    QVERIFY(windowScanLanded(library));
    QLineEdit* field = panel->view()->renameField();
    QVERIFY(field);
    // The default name is built from the source sheet label "S-201", not from the capture's label.
    QCOMPARE(field->text(), QString::fromUtf8("Detail \u2014 S-201"));
    QTRY_VERIFY(field->hasFocus());
    // Escape abandons the rename, leaving the controller with no entry being renamed.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!library.renamingEntryID());
    // Empties the shared clipboard so the capture does not carry into later use.
    SnipClipboard::shared().clear();
}

QTEST_MAIN(TestDetailPanelInWindow)
#include "TestDetailPanelInWindow.moc"

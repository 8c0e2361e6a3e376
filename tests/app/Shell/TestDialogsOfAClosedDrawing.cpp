// The dialogs, panels and alerts a drawing opens go with it. Drawings A (edited) and C
// (edited) are tabs of one window; one of A's dialogs is up when the user quits, answers
// Don't Save for A and Cancel for C. A is gone and C stays open; the dialog must have gone
// with A, and whatever it would have done on being accepted (it is accepted here when it is
// still up) must not happen: no file written, A's file as it was, C untouched, no crash
// (the printer and the panes it worked on are freed with A; run it under the sanitizers).
#include "PrinterPapers.h"
#include "ShellTestSupport.h"

#include "Canvas/CanvasController.h"
#include "Output/ExportSession.h"
#include "Output/PrintOptionsTab.h"
#include "Output/WatermarkSession.h"
#include "Overlay/OverlaySession.h"
#include "Panels/SheetOperations.h"
#include "Panels/SheetRangePrompt.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"
#include "Snips/SnipCapture.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "SnipEngine/SnipEngine.h"
#include "TestMarkups.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>

#include <functional>

namespace {

// The visible dialog of that type and object name (any name when empty) among the
// application's windows, other than the one left out.
template <typename T> T* shownDialog(const QString& name = QString(), const QWidget* leftOut = nullptr)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<T*>(window);
        if (dialog && dialog != leftOut && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
            return dialog;
    }
    return nullptr;
}

// Chooses the file and confirms, as the panel's Save or Open button does.
void chooseFile(QDialog* dialog, const QString& path)
{
    auto* panel = qobject_cast<QFileDialog*>(dialog);
    QVERIFY(panel);
    panel->selectFile(path);
    // The panel's own accept (protected there) reads the name field, as its button does.
    dialog->accept();
}

void clickButton(QDialog* dialog, const QString& text)
{
    auto* box = qobject_cast<QMessageBox*>(dialog);
    QVERIFY(box);
    QAbstractButton* button = ShellEnvironment::button(box, text);
    QVERIFY(button);
    button->click();
}

} // namespace

class TestDialogsOfAClosedDrawing : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    struct Fixture
    {
        QPointer<AmbrelithDocument> a;
        QPointer<AmbrelithDocument> c;
        CanvasController* canvas = nullptr; // A's pane
        QString destination;                // where an accepted dialog would write
        QString otherPdf;                   // a drawing of three sheets to add or overlay
        QString image;                      // a picture to stamp
    };

    // One dialog of the drawing: how it is opened for A, and how the user accepts it.
    struct Case
    {
        const char* name;
        std::function<QDialog*(Fixture&)> open;
        std::function<void(QDialog*, Fixture&)> accept;
    };

    static const QList<Case>& cases()
    {
        static const QList<Case> table{
            {"print",
             [](Fixture& f) {
                 f.canvas->pdfView()->printDocument();
                 return shownDialog<QPrintDialog>();
             },
             [](QDialog* dialog, Fixture& f) {
                 // Print to File (PDF), to the destination.
                 auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                 QVERIFY(printers);
                 printers->setCurrentIndex(printers->count() - 1);
                 auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                 QVERIFY(file);
                 file->setText(f.destination);
                 auto* buttons = dialog->findChild<QDialogButtonBox*>();
                 QVERIFY(buttons);
                 buttons->button(QDialogButtonBox::Ok)->click();
             }},
            {"page setup",
             [](Fixture& f) {
                 f.a->runPageLayout();
                 return shownDialog<QPageSetupDialog>();
             },
             [](QDialog* dialog, Fixture&) {
                 auto* buttons = dialog->findChild<QDialogButtonBox*>();
                 QVERIFY(buttons);
                 buttons->button(QDialogButtonBox::Ok)->click();
             }},
            {"export PDF",
             [](Fixture& f) {
                 QTest::mouseClick(f.a->window()->toolbar()->exportButton(), Qt::LeftButton);
                 return shownDialog<QFileDialog>(QStringLiteral("exportPanel"));
             },
             [](QDialog* dialog, Fixture& f) { chooseFile(dialog, f.destination); }},
            {"export PDF from C's second pane showing A",
             [](Fixture& f) {
                 f.c->showInSplit(f.a);
                 ShellEnvironment::settle();
                 CanvasController* pane = f.c->split()->secondary();
                 if (!pane || &pane->collection() != f.a->collection().get())
                     return static_cast<QFileDialog*>(nullptr);
                 ExportSession::beginExport(*pane);
                 return shownDialog<QFileDialog>(QStringLiteral("exportPanel"));
             },
             [](QDialog* dialog, Fixture& f) { chooseFile(dialog, f.destination); }},
            {"export CSV",
             [](Fixture& f) {
                 ExportSession::beginCSVExport(*f.canvas);
                 return shownDialog<QFileDialog>(QStringLiteral("exportPanel"));
             },
             [](QDialog* dialog, Fixture& f) { chooseFile(dialog, f.destination); }},
            {"watermark image",
             [](Fixture& f) {
                 WatermarkSession::toggle(*f.canvas);
                 WatermarkSession* session = f.canvas->session<WatermarkSession>();
                 if (!session)
                     return static_cast<QFileDialog*>(nullptr);
                 session->pickImage();
                 return shownDialog<QFileDialog>(QStringLiteral("watermarkImagePanel"));
             },
             [](QDialog* dialog, Fixture& f) { chooseFile(dialog, f.image); }},
            {"remove sheets",
             [](Fixture& f) {
                 SheetOperations::confirmRemove(*f.canvas, {0});
                 return shownDialog<QMessageBox>(QStringLiteral("removeSheetsAlert"));
             },
             [](QDialog* dialog, Fixture&) { clickButton(dialog, QStringLiteral("Remove")); }},
            {"add sheets from a file",
             [](Fixture& f) {
                 SheetOperations::beginAddFromFile(*f.canvas, 0);
                 return shownDialog<QFileDialog>(QStringLiteral("addSheetsPanel"));
             },
             [](QDialog* dialog, Fixture& f) { chooseFile(dialog, f.otherPdf); }},
            {"sheets to add",
             [](Fixture& f) {
                 SheetOperations::addFromFile(*f.canvas, f.otherPdf, 0);
                 return shownDialog<SheetRangePrompt>();
             },
             [](QDialog* dialog, Fixture&) {
                 auto* prompt = qobject_cast<SheetRangePrompt*>(dialog);
                 QVERIFY(prompt);
                 prompt->field()->setText(QStringLiteral("1-3"));
                 prompt->accept();
             }},
            {"overlay layer",
             [](Fixture& f) {
                 OverlaySession* session = OverlaySession::begin(*f.canvas);
                 if (!session)
                     return static_cast<QFileDialog*>(nullptr);
                 session->chooseLayerFile();
                 return shownDialog<QFileDialog>(QStringLiteral("overlayLayerFileDialog"));
             },
             [](QDialog* dialog, Fixture& f) { chooseFile(dialog, f.otherPdf); }},
            {"overlay export",
             [](Fixture& f) {
                 OverlaySession* session = OverlaySession::begin(*f.canvas);
                 if (!session)
                     return static_cast<QFileDialog*>(nullptr);
                 session->exportOverlayPDF();
                 return shownDialog<QFileDialog>(QStringLiteral("overlayExportDialog"));
             },
             [](QDialog* dialog, Fixture& f) { chooseFile(dialog, f.destination); }},
            {"snip alert",
             [](Fixture& f) {
                 SnipCapture::reportImageError(*f.canvas, SnipEngine::tooLargeMessage());
                 return shownDialog<QMessageBox>(QStringLiteral("snipImageAlert"));
             },
             [](QDialog* dialog, Fixture&) { qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click(); }},
            {"save as",
             [](Fixture& f) {
                 f.a->saveDocumentAs();
                 return shownDialog<QFileDialog>(QStringLiteral("savePanel"));
             },
             [](QDialog* dialog, Fixture& f) { chooseFile(dialog, f.destination); }},
            {"replace the file changed on disk",
             [](Fixture& f) {
                 // Another program writes the file meanwhile; Save asks before replacing it.
                 QFile file(f.a->filePath());
                 if (!file.open(QIODevice::WriteOnly))
                     return static_cast<QMessageBox*>(nullptr);
                 file.write(ShellEnvironment::contents(f.otherPdf));
                 file.close();
                 f.a->saveDocument();
                 return shownDialog<QMessageBox>(QStringLiteral("changedOnDiskAlert"));
             },
             [](QDialog* dialog, Fixture&) { clickButton(dialog, QStringLiteral("Replace")); }},
            {"save over a read-only file",
             [](Fixture& f) {
                 // Save asks first; its Save As… would open a panel for the drawing.
                 QFile::setPermissions(f.a->filePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
                 f.a->saveDocument();
                 return shownDialog<QMessageBox>(QStringLiteral("readOnlyAlert"));
             },
             [](QDialog* dialog, Fixture&) { clickButton(dialog, QStringLiteral("Save As…")); }},
            {"close question",
             [](Fixture& f) {
                 // The tab's close button asks; the quit then asks again about A.
                 DrawingWindow* window = DrawingWindow::windowOf(f.a);
                 window->closeTab(window->documents().indexOf(f.a.data()));
                 return shownDialog<QMessageBox>(QStringLiteral("closeAlert"));
             },
             [](QDialog* dialog, Fixture&) { clickButton(dialog, QStringLiteral("Save")); }},
        };
        return table;
    }

    // A of three sheets with a measured length (so that there is a spreadsheet to export),
    // C of two, both edited, tabs of one window.
    Fixture open()
    {
        Fixture f;
        const QString aPath = m_env->writeDrawing(QStringLiteral("A.pdf"), 3);
        {
            MarkupCollection collection(PdfDocument::open(aPath));
            Markup length = makeMarkup(MarkupKind::measurement, {{100, 300}, {300, 300}}, 0);
            length.measurement = MeasurementInfo{};
            length.measurement->type = MeasurementType::length;
            collection.add(length, QStringLiteral("Add"));
            MarkupStore::save(collection.document(), aPath);
        }
        f.otherPdf = m_env->writeDrawing(QStringLiteral("Other.pdf"), 3);
        f.image = m_env->file(QStringLiteral("logo.png"));
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        picture.save(f.image);
        f.destination = m_env->file(QStringLiteral("written.out"));
        QFile::remove(f.destination);

        f.a = ShellEnvironment::open(aPath);
        f.c = m_env->openNew(QStringLiteral("C.pdf"), 2);
        if (!f.a || !f.c)
            return f;
        f.canvas = f.a->split()->focused();
        f.a->updateChangeCount();
        f.c->updateChangeCount();
        // A in front, as when its dialog was opened.
        f.a->showWindows();
        ShellEnvironment::settle();
        return f;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        offerOnlyA4Paper();
    }
    void cleanupTestCase()
    {
        PrintOptionsTab::paperLookup() = nullptr;
        m_env.reset();
    }
    void cleanup() { ShellEnvironment::clear(); }

    void aDialogGoesWithItsDrawing_data()
    {
        QTest::addColumn<int>("row");
        // Accepted at once, as a click already on its way is; or later, once A is deleted
        // and C's question answered, as the user would go back to it.
        QTest::addColumn<bool>("atOnce");
        for (int row = 0; row < cases().size(); ++row) {
            for (const bool atOnce : {true, false}) {
                QTest::addRow("%s, accepted %s", cases()[row].name, atOnce ? "at once" : "later") << row << atOnce;
            }
        }
    }

    void aDialogGoesWithItsDrawing()
    {
        QFETCH(int, row);
        QFETCH(bool, atOnce);
        const Case& testCase = cases()[row];
        Fixture f = open();
        QVERIFY(f.a && f.c && f.canvas);
        DrawingWindow* window = DrawingWindow::windowOf(f.a);
        QCOMPARE(DrawingWindow::windowOf(f.c), window);
        const int cSheets = f.c->pdfDocument().pageCount();
        const int cMarkups = f.c->collection()->all().size();

        QPointer<QDialog> dialog = testCase.open(f);
        ShellEnvironment::settle();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        const QByteArray aFile = ShellEnvironment::contents(f.a->filePath());
        const QString aPath = f.a->filePath();

        // Quit: Don't Save for A, Cancel for C.
        QCOMPARE(m_env->delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::later);
        QMessageBox* question = shownDialog<QMessageBox>(QStringLiteral("closeAlert"), dialog);
        QVERIFY(question);
        QVERIFY(question->text().contains(QStringLiteral("A.pdf")));
        ShellEnvironment::button(question, QStringLiteral("Don't Save"))->click();
        QVERIFY(f.a && f.a->isClosed());
        bool stayedUp = dialog && dialog->isVisible();
        if (atOnce && dialog)
            testCase.accept(dialog, f);
        ShellEnvironment::settle();
        QVERIFY(!f.a);
        question = shownDialog<QMessageBox>(QStringLiteral("closeAlert"), dialog);
        QVERIFY(question);
        QVERIFY(question->text().contains(QStringLiteral("C.pdf")));
        ShellEnvironment::button(question, QStringLiteral("Cancel"))->click();
        ShellEnvironment::settle();
        QVERIFY(!AppDelegate::isTerminating());
        QCOMPARE(DocumentController::shared().documents(), QList<AmbrelithDocument*>{f.c.data()});
        QCOMPARE(DrawingWindow::windowOf(f.c), window);
        if (!atOnce && dialog) {
            stayedUp = stayedUp || dialog->isVisible();
            testCase.accept(dialog, f);
            ShellEnvironment::settle();
        }

        // Nothing was done for the drawing that is gone, nor to the one left.
        QVERIFY2(!QFile::exists(f.destination), "the dialog wrote for a drawing that is gone");
        QCOMPARE(ShellEnvironment::contents(aPath), aFile);
        QCOMPARE(f.c->pdfDocument().pageCount(), cSheets);
        QCOMPARE(f.c->collection()->all().size(), cMarkups);
        QVERIFY(f.c->isDocumentEdited());
        QVERIFY2(!stayedUp, "the dialog stayed up after its drawing closed");
        QVERIFY(!dialog);
    }
};

QTEST_MAIN(TestDialogsOfAClosedDrawing)
#include "TestDialogsOfAClosedDrawing.moc"

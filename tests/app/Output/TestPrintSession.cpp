// Printing as the user does it: Print… opens the print dialog with the "Ambrelith" tab, the
// tab's choices are made with the mouse and keys, and the job printed to a PDF file is read
// back with poppler.
#include "ImageComparison.h"
#include "Screenshots.h"
#include "ShellTestSupport.h"

#include "Canvas/CanvasController.h"
#include "Output/PrintOptionsTab.h"
#include "Output/PrintSession.h"
#include "SheetView/DrawingView.h"
#include "Shell/SplitController.h"

#include "Export/PrintLayout.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "TestMarkups.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString nameRead(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

const QSizeF a4Points(595.28, 841.89);

} // namespace

class TestPrintSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    struct Drawing
    {
        AmbrelithDocument* document = nullptr;
        CanvasController* canvas = nullptr;
    };

    // "Level 2.pdf": three sheets of 600 × 400 points, the second titled S-101, calibrated
    // 1:100 and shown, a red box on every sheet.
    Drawing openLevel2(int pages = 3)
    {
        const QString path = m_env->writeDrawing(QStringLiteral("Level 2.pdf"), pages);
        {
            MarkupCollection collection(PdfDocument::open(path));
            PageMetadata metadata;
            metadata.sheetLabel = QStringLiteral("S-101");
            metadata.calibrations.append(PageCalibration{100 * PageCalibration::paperMMPerPoint});
            collection.setMetadata(metadata, std::min(1, pages - 1), QStringLiteral("Label"));
            for (int page = 0; page < pages; ++page) {
                Markup box = rectangleMarkup(page, 200, 150, 120, 80);
                box.style.color = MarkupColor{0.9, 0.1, 0.1, 1};
                box.style.fill = MarkupColor{0.9, 0.1, 0.1, 1};
                collection.add(box, QStringLiteral("Add"));
            }
            MarkupStore::save(collection.document(), path);
        }
        Drawing d;
        d.document = ShellEnvironment::open(path);
        if (!d.document)
            return d;
        d.canvas = d.document->split()->focused();
        d.canvas->pdfView()->goToPage(std::min(1, pages - 1));
        ShellEnvironment::settle();
        return d;
    }

    static QPrintDialog* dialogOf(const Drawing& d)
    {
        for (QPrintDialog* dialog : d.canvas->pdfView()->window()->findChildren<QPrintDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Print… as the menu sends it, or the sheet sidebar with its chosen sheets.
    static QPrintDialog* openPrint(const Drawing& d, const QList<int>& sheets = {})
    {
        if (sheets.isEmpty())
            d.canvas->pdfView()->printDocument();
        else
            d.canvas->beginPrint(sheets);
        ShellEnvironment::settle();
        QPrintDialog* dialog = dialogOf(d);
        if (!dialog)
            return nullptr;
        // The options open on the program's tab, as the user opens them.
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().contains(QStringLiteral("Options")) && button->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
        }
        if (auto* tab = dialog->findChild<PrintOptionsTab*>()) {
            for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
                if (tabs->indexOf(tab) >= 0)
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                      tabs->tabBar()->tabRect(tabs->indexOf(tab)).center());
            }
        }
        ShellEnvironment::settle();
        return dialog;
    }

    template <typename T> static T* control(QPrintDialog* dialog, const char* name)
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    static void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
    }

    // Chooses "Print to File (PDF)" with that file and presses Print.
    static void printToFile(QPrintDialog* dialog, const QString& path)
    {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        QVERIFY(printers);
        printers->setCurrentIndex(printers->count() - 1);
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(file);
        file->setText(path);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        click(buttons->button(QDialogButtonBox::Ok));
        ShellEnvironment::settle();
    }

    // Picks a paper of the tab's pop-up by its title.
    static void choosePaper(QPrintDialog* dialog, const QString& title)
    {
        auto* papers = control<QComboBox>(dialog, "printPaper");
        const int index = papers->findText(title, Qt::MatchStartsWith);
        QVERIFY(index >= 0);
        papers->setCurrentIndex(index);
        emit papers->activated(index);
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        // The machine's printers are not the test's: a file gets A4 and A3.
        PrintOptionsTab::paperLookup() = [](const QString&) {
            return QList<PrintSettings::Paper>{
                {QStringLiteral("A4"), QStringLiteral("A4"), a4Points, QMarginsF()},
                {QStringLiteral("A3"), QStringLiteral("A3"), QSizeF(841.89, 1190.55), QMarginsF()},
            };
        };
    }
    void cleanupTestCase()
    {
        PrintOptionsTab::paperLookup() = nullptr;
        m_env.reset();
    }
    void cleanup() { ShellEnvironment::clear(); }

    // All sheets, fit to page, to a PDF file: three A4 pages, each sheet turned and placed as
    // the summary says; with "Print markups" off the boxes are gone.
    void printsAllSheetsToAFile()
    {
        const Drawing d = openLevel2();
        QVERIFY(d.document);
        for (const bool markups : {true, false}) {
            QPrintDialog* dialog = openPrint(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowModality(), Qt::WindowModal);
            QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintPageRange));
            QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));
            QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintSelection));
            auto* tab = dialog->findChild<PrintOptionsTab*>();
            QVERIFY(tab);
            QCOMPARE(tab->windowTitle(), QStringLiteral("Ambrelith"));
            choosePaper(dialog, QStringLiteral("A4"));
            click(control<QPushButton>(dialog, "printPortrait"));
            QCOMPARE(control<QLabel>(dialog, "printSummary")->text().section(u'\n', 0, 0),
                     QStringLiteral("3 sheets · 140% · turned to fit"));
            if (!markups)
                click(control<QCheckBox>(dialog, "printMarkups"));
            QVERIFY(!tab->previewImage().isNull());
            if (markups)
                Screenshots::save(dialog, QStringLiteral("print-dialog.png"));
            const QString path = m_env->file(markups ? QStringLiteral("job.pdf") : QStringLiteral("plain.pdf"));
            printToFile(dialog, path);
            QVERIFY(!ShellEnvironment::alertOf(d.document, QStringLiteral("printFailureAlert")));

            const QByteArray job = fileContents(path);
            const PdfDocument written = PdfDocument::openBytes(job, QStringLiteral("job.pdf"));
            QCOMPARE(written.pageCount(), 3);
            const PrintLayout::Placement placement = PrintLayout::place(
                QSizeF(600, 400), QRectF(QPointF(0, 0), a4Points), PrintLayout::Scaling::fitToPaper(), true);
            for (int p = 0; p < 3; ++p) {
                const QSizeF size = written.page(p).mediaBox().size();
                QVERIFY(std::abs(size.width() - a4Points.width()) < 0.01 &&
                        std::abs(size.height() - a4Points.height()) < 0.01);
                const QImage page = imagetest::popplerRender(job, p, 1);
                QVERIFY(!page.isNull());
                // The box's middle, in page space y down from the sheet's top (200 + 60, 150 + 40).
                const QPointF paper = placement.transform.map(QPointF(260, 400 - 190));
                const QColor seen = page.pixelColor(int(paper.x()), int(page.height() - paper.y()));
                QVERIFY2(markups ? (seen.red() > 180 && seen.green() < 100) : seen == QColor(Qt::white),
                         qPrintable(QStringLiteral("page %1").arg(p + 1)));
            }
            // The paper stays chosen for the next print.
            QCOMPARE(d.document->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        }
    }

    // The tab's rows: the sheet choice, the range and its warning, the scale field, the
    // second summary line of a calibrated sheet; every control reads aloud.
    void theTabFollowsTheChoices()
    {
        const Drawing d = openLevel2();
        QPrintDialog* dialog = openPrint(d);
        QVERIFY(dialog);
        choosePaper(dialog, QStringLiteral("A4"));
        click(control<QPushButton>(dialog, "printPortrait"));
        auto* summary = control<QLabel>(dialog, "printSummary");
        auto* warning = control<QLabel>(dialog, "printRangeWarning");
        auto* range = control<QLineEdit>(dialog, "printRange");
        QCOMPARE(nameRead(control<QPushButton>(dialog, "printThisSheet")), QStringLiteral("This sheet (S-101)"));

        // Sheets… with nothing typed warns at once and prints all.
        QVERIFY(!range->isEnabled());
        click(control<QPushButton>(dialog, "printSomeSheets"));
        QVERIFY(range->isEnabled());
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->text(), QStringLiteral("That range was not understood — printing all sheets."));
        QVERIFY(summary->text().startsWith(QStringLiteral("3 sheets")));
        QTest::keyClicks(range, QStringLiteral("2"));
        QVERIFY(!warning->isVisible());
        QCOMPARE(summary->text(), QStringLiteral("1 sheet · 140% · turned to fit\nThis sheet is 1:100 and prints at "
                                                 "1:71.3 on this paper."));

        // Turning off: the sheet fits upright at 99 %; "Scale" starts from it; typed
        // scales read either decimal sign and ignore words.
        click(control<QCheckBox>(dialog, "printTurn"));
        auto* scaling = control<QComboBox>(dialog, "printScaling");
        auto* scale = control<QLineEdit>(dialog, "printScale");
        QCOMPARE(scale->text(), QStringLiteral("99"));
        scaling->setCurrentIndex(2);
        emit scaling->activated(2);
        QVERIFY(scale->isEnabled());
        QCOMPARE(scale->text(), QStringLiteral("99"));
        scale->selectAll();
        QTest::keyClicks(scale, QStringLiteral("200"));
        QCOMPARE(summary->text().section(u'\n', 0, 0), QStringLiteral("1 sheet · 200% · cut off by the paper"));
        scale->selectAll();
        QTest::keyClicks(scale, QStringLiteral("62,5"));
        QCOMPARE(summary->text().section(u'\n', 0, 0), QStringLiteral("1 sheet · 63%"));
        scale->selectAll();
        QTest::keyClicks(scale, QStringLiteral("half"));
        QCOMPARE(summary->text().section(u'\n', 0, 0), QStringLiteral("1 sheet · 63%"));
        scale->selectAll();
        QTest::keyClicks(scale, QStringLiteral("5000"));
        QCOMPARE(summary->text().section(u'\n', 0, 0), QStringLiteral("1 sheet · 1000% · cut off by the paper"));
        QCOMPARE(scale->text(), QStringLiteral("5000")); // as typed

        // No watermark anywhere: its box is off and the items leave it out.
        QVERIFY(!control<QCheckBox>(dialog, "printWatermark")->isEnabled());
        QVERIFY(!control<QLabel>(dialog, "printItems")->text().contains(QStringLiteral("Watermark")));
        for (const char* name : {"printAllSheets", "printThisSheet", "printSomeSheets", "printRange", "printMarkups",
                                 "printWatermark", "printPaper", "printPortrait", "printLandscape", "printScaling",
                                 "printScale", "printTurn", "printSummary", "printItems", "printPreview"}) {
            QWidget* widget = dialog->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget, name);
            QVERIFY2(!nameRead(widget).isEmpty(), name);
        }
        dialog->reject();
    }

    // The sheet sidebar's choice arrives preselected; a plain Print… afterwards has none.
    void preselectsTheSidebarsSheets()
    {
        const Drawing d = openLevel2();
        QPrintDialog* dialog = openPrint(d, {1});
        QVERIFY(control<QPushButton>(dialog, "printThisSheet")->isChecked());
        dialog->reject();
        ShellEnvironment::settle();
        dialog = openPrint(d, {0, 2});
        QVERIFY(control<QPushButton>(dialog, "printSomeSheets")->isChecked());
        QCOMPARE(control<QLineEdit>(dialog, "printRange")->text(), QStringLiteral("1, 3"));
        dialog->reject();
        ShellEnvironment::settle();
        dialog = openPrint(d);
        QVERIFY(control<QPushButton>(dialog, "printAllSheets")->isChecked());
        dialog->reject();
    }

    void aOneSheetDrawingHasNoRangeChoice()
    {
        const Drawing d = openLevel2(1);
        QPrintDialog* dialog = openPrint(d);
        QVERIFY(dialog);
        QVERIFY(!control<QPushButton>(dialog, "printSomeSheets")->isEnabled());
        dialog->reject();
    }

    // A job that cannot be made says so and why: here a paper the printer cannot print on.
    void aFailedPrintSaysWhy()
    {
        const Drawing d = openLevel2();
        const PrintOptionsTab::PaperLookup usual = PrintOptionsTab::paperLookup();
        PrintOptionsTab::paperLookup() = [](const QString&) {
            return QList<PrintSettings::Paper>{{QStringLiteral("Tag"), QStringLiteral("Tag"), QSizeF(100, 100),
                                                QMarginsF(60, 60, 60, 60)}};
        };
        QPrintDialog* dialog = openPrint(d);
        PrintOptionsTab::paperLookup() = usual;
        QVERIFY(dialog);
        const QString path = m_env->file(QStringLiteral("never.pdf"));
        printToFile(dialog, path);
        QVERIFY(!QFileInfo::exists(path));
        QMessageBox* alert = ShellEnvironment::alertOf(d.document, QStringLiteral("printFailureAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("The drawing was not printed."));
        QVERIFY(!alert->informativeText().isEmpty());
    }
};

QTEST_MAIN(TestPrintSession)
#include "TestPrintSession.moc"

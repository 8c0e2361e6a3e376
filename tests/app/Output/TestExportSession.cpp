// Exporting a drawing as the user does it: the tool bar's button or the menu command opens
// the export panel, the choices under the name field name the file, and the file written is
// read back (pdftoppm for the flattened pages, the storage for live markups).
#include "ImageComparison.h"
#include "Screenshots.h"
#include "ShellTestSupport.h"

#include "Canvas/CanvasController.h"
#include "Output/ExportPanelAccessory.h"
#include "Output/ExportSession.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"

#include "Export/ExportText.h"
#include "Export/Flattener.h"
#include "Export/MeasurementCSV.h"
#include "Navigation/SheetIndexer.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "TestMarkups.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

class TestExportSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;
    QList<Markup> m_markups;

    struct Drawing
    {
        AmbrelithDocument* document = nullptr;
        CanvasController* canvas = nullptr;
        QString path;
    };

    // "Level 2.pdf": three sheets, the second titled S-101 and shown, a red box on every
    // sheet, a callout and a measured length on S-101. Saved, so the drawing opens unedited.
    Drawing openLevel2()
    {
        const QString path = m_env->writeDrawing(QStringLiteral("Level 2.pdf"), 3);
        {
            MarkupCollection collection(PdfDocument::open(path));
            PageMetadata metadata;
            metadata.sheetLabel = QStringLiteral("S-101");
            collection.setMetadata(metadata, 1, QStringLiteral("Label"));
            m_markups.clear();
            for (int page = 0; page < 3; ++page) {
                Markup box = rectangleMarkup(page, 200, 150, 120, 80);
                box.style.color = MarkupColor{0.9, 0.1, 0.1, 1};
                box.style.lineWidth = 4;
                m_markups.append(box);
            }
            m_markups.append(
                textMarkup(1, PageRect{400, 250, 120, 40}, QStringLiteral("Check lintel"), MarkupKind::callout));
            Markup length = makeMarkup(MarkupKind::measurement, {{100, 300}, {300, 300}}, 1);
            length.measurement = MeasurementInfo{};
            length.measurement->type = MeasurementType::length;
            m_markups.append(length);
            for (const Markup& markup : std::as_const(m_markups))
                collection.add(markup, QStringLiteral("Add"));
            MarkupStore::save(collection.document(), path);
        }
        Drawing d;
        d.path = path;
        d.document = ShellEnvironment::open(path);
        if (!d.document)
            return d;
        d.canvas = d.document->split()->focused();
        d.canvas->pdfView()->goToPage(1);
        ShellEnvironment::settle();
        return d;
    }

    static QFileDialog* panelOf(const Drawing& d)
    {
        for (QFileDialog* panel :
             d.canvas->pdfView()->window()->findChildren<QFileDialog*>(QStringLiteral("exportPanel"))) {
            if (panel->isVisible())
                return panel;
        }
        return nullptr;
    }

    static QLineEdit* nameField(QFileDialog* panel)
    {
        return panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }

    // Opens the PDF panel with the tool bar's button.
    static QFileDialog* openPDFPanel(const Drawing& d)
    {
        QToolButton* button = d.document->window()->toolbar()->exportButton();
        QTest::mouseClick(button, Qt::LeftButton);
        ShellEnvironment::settle();
        return panelOf(d);
    }

    // Puts the destination into the name field and presses Return, as the user confirms.
    static void confirm(QFileDialog* panel, const QString& destination)
    {
        // The name field has the keyboard, as when the user types in it: the file chosen in
        // the list then gives way to the typed name.
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        QLineEdit* name = nameField(panel);
        name->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(name->hasFocus());
        name->setText(destination);
        QTest::keyClick(name, Qt::Key_Return);
        ShellEnvironment::settle();
    }

    // A new empty folder for what one export writes, so that no other file's name competes
    // with the typed one in the panel.
    QString freshFile(const QString& name)
    {
        const QString folder = m_env->file(QStringLiteral("exports/%1").arg(++m_exports));
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }
    int m_exports = 0;

    // Picks the choices with the mouse: the scope segment and the flatten check box.
    static void choose(QFileDialog* panel, bool thisSheet, bool flatten)
    {
        auto* segment = panel->findChild<QPushButton*>(thisSheet ? QStringLiteral("exportThisSheet")
                                                                 : QStringLiteral("exportAllSheets"));
        auto* box = panel->findChild<QCheckBox*>(QStringLiteral("exportFlatten"));
        QTest::mouseClick(segment, Qt::LeftButton);
        if (box->isChecked() != flatten)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    }

    static QMessageBox* failureAlert(const Drawing& d)
    {
        for (QMessageBox* box :
             d.canvas->pdfView()->window()->findChildren<QMessageBox*>(QStringLiteral("exportFailureAlert"))) {
            if (box->isVisible())
                return box;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup() { ShellEnvironment::clear(); }

    // The name follows the choices; a name the user typed is replaced by the next choice.
    void suggestedNamesFollowTheChoices_data()
    {
        QTest::addColumn<bool>("thisSheet");
        QTest::addColumn<bool>("flatten");
        QTest::addColumn<QString>("name");
        QTest::newRow("all, flattened") << false << true << "Level 2 flattened.pdf";
        QTest::newRow("this sheet, flattened") << true << true << "Level 2 S-101 flattened.pdf";
        QTest::newRow("this sheet, live") << true << false << "Level 2 S-101.pdf";
        QTest::newRow("all, live") << false << false << "Level 2.pdf";
    }
    void suggestedNamesFollowTheChoices()
    {
        QFETCH(bool, thisSheet);
        QFETCH(bool, flatten);
        QFETCH(QString, name);
        const Drawing d = openLevel2();
        QVERIFY(d.document);
        QFileDialog* panel = openPDFPanel(d);
        QVERIFY(panel);
        QCOMPARE(panel->windowModality(), Qt::WindowModal);
        QCOMPARE(nameField(panel)->text(), QStringLiteral("Level 2 flattened.pdf"));
        QTest::keyClicks(nameField(panel), QStringLiteral("typed"));
        choose(panel, !thisSheet, !flatten);
        choose(panel, thisSheet, flatten);
        QCOMPARE(nameField(panel)->text(), name);
        Screenshots::save(panel, QStringLiteral("export-panel %1.png").arg(QString::fromUtf8(QTest::currentDataTag())));
        auto* explanation = panel->findChild<QLabel*>(QStringLiteral("exportExplanation"));
        QCOMPARE(explanation->text(),
                 flatten ? ExportPanelAccessory::flattenedExplanation() : ExportPanelAccessory::liveExplanation());
        // Every control reads aloud.
        for (QWidget* control :
             {static_cast<QWidget*>(panel->findChild<QPushButton*>(QStringLiteral("exportAllSheets"))),
              static_cast<QWidget*>(panel->findChild<QPushButton*>(QStringLiteral("exportThisSheet"))),
              static_cast<QWidget*>(panel->findChild<QCheckBox*>(QStringLiteral("exportFlatten"))),
              static_cast<QWidget*>(explanation)})
            QVERIFY2(!accessibleName(control).isEmpty(), control->objectName().toUtf8().constData());
        QCOMPARE(accessibleName(panel->findChild<QPushButton*>(QStringLiteral("exportThisSheet"))),
                 QStringLiteral("This sheet (S-101)"));
        // Cancel writes nothing.
        const QStringList before = QDir(m_env->files()).entryList(QDir::Files);
        const QByteArray drawing = readAll(d.path);
        panel->reject();
        ShellEnvironment::settle();
        QCOMPARE(QDir(m_env->files()).entryList(QDir::Files), before);
        QCOMPARE(readAll(d.path), drawing);
    }

    void aOneSheetDrawingOffersNoSheetChoice()
    {
        AmbrelithDocument* document = m_env->openNew(QStringLiteral("Single.pdf"), 1);
        QVERIFY(document);
        const Drawing d{document, document->split()->focused(), QString()};
        QFileDialog* panel = openPDFPanel(d);
        QVERIFY(panel);
        QVERIFY(!panel->findChild<QPushButton*>(QStringLiteral("exportThisSheet"))->isEnabled());
        QVERIFY(!panel->findChild<QPushButton*>(QStringLiteral("exportAllSheets"))->isEnabled());
        panel->reject();
    }

    // Flattened, all sheets: three pages whose markups are part of the page, none live.
    void flattenedAllSheets()
    {
        const Drawing d = openLevel2();
        QFileDialog* panel = openPDFPanel(d);
        QVERIFY(panel);
        const QString destination = freshFile(QStringLiteral("flat.pdf"));
        confirm(panel, destination);
        QVERIFY(!failureAlert(d));
        const QByteArray bytes = readAll(destination);
        QVERIFY(!bytes.isEmpty());
        const PdfDocument written = PdfDocument::openBytes(bytes, QStringLiteral("flat.pdf"));
        QCOMPARE(written.pageCount(), 3);
        QVERIFY(MarkupStore::markups(written).isEmpty());
        // The red box is drawn into every page (poppler, 1 pixel per point, y down).
        for (int page = 0; page < 3; ++page) {
            const QImage image = imagetest::popplerRender(bytes, page, 1);
            QVERIFY(!image.isNull());
            const QColor edge = image.pixelColor(200, 400 - 190);
            QVERIFY2(edge.red() > 180 && edge.green() < 100, qPrintable(QStringLiteral("page %1").arg(page)));
            QCOMPARE(image.pixelColor(260, 400 - 190), QColor(Qt::white)); // inside the box
        }
    }

    // Live exports: all sheets of an unchanged drawing are its file's bytes; after an edit,
    // its current state; this sheet alone is one page with its markups live.
    void liveExports()
    {
        const Drawing d = openLevel2();
        const QString whole = freshFile(QStringLiteral("live-all.pdf"));
        QFileDialog* panel = openPDFPanel(d);
        choose(panel, false, false);
        confirm(panel, whole);
        QCOMPARE(readAll(whole), readAll(d.path));

        // An edit: the export is the saved form of what the drawing shows now.
        Markup added = rectangleMarkup(2, 50, 50);
        d.canvas->collection().add(added, QStringLiteral("Add"));
        QVERIFY(d.document->isDocumentEdited());
        const QString edited = freshFile(QStringLiteral("live-edited.pdf"));
        panel = openPDFPanel(d);
        choose(panel, false, false);
        confirm(panel, edited);
        const QList<Markup> reopened = MarkupStore::markups(PdfDocument::open(edited));
        QCOMPARE(reopened.size(), m_markups.size() + 1);
        // The drawing still stands for its own file and stays edited.
        QVERIFY(d.document->isDocumentEdited());
        QCOMPARE(d.canvas->collection().document().path(), d.path);

        const QString sheet = freshFile(QStringLiteral("live-sheet.pdf"));
        panel = openPDFPanel(d);
        choose(panel, true, false);
        confirm(panel, sheet);
        const PdfDocument one = PdfDocument::open(sheet);
        QCOMPARE(one.pageCount(), 1);
        const QList<Markup> live = MarkupStore::markups(one);
        QCOMPARE(live.size(), 3); // the box, the callout and the length of S-101
        for (const Markup& markup : live)
            QCOMPARE(markup.pageIndex, 0);
    }

    // The byte copy is taken only from a file that still holds what was read: a file another
    // program rewrote since gives the drawing's own state instead.
    void theByteCopyNeedsTheFileAsRead()
    {
        const Drawing d = openLevel2();
        QVERIFY(!d.document->isDocumentEdited());
        const QByteArray other = makeTestPdf({TestPage{QSizeF(300, 300)}});
        QFile file(d.path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(other);
        file.close();
        const QString destination = freshFile(QStringLiteral("copy.pdf"));
        QFileDialog* panel = openPDFPanel(d);
        choose(panel, false, false);
        confirm(panel, destination);
        QVERIFY(!failureAlert(d));
        QVERIFY(readAll(destination) != other);
        const PdfDocument written = PdfDocument::open(destination);
        QCOMPARE(written.pageCount(), 3);
        QCOMPARE(MarkupStore::markups(written).size(), m_markups.size());
    }

    // No export replaces the drawing's own file, flattened or live, also through a link: the
    // alert shows and the file keeps its bytes.
    void theDrawingsOwnFileIsRefused_data()
    {
        QTest::addColumn<bool>("flatten");
        QTest::addColumn<bool>("thisSheet");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("flattened") << true << false << false;
        QTest::newRow("live, all sheets") << false << false << false;
        QTest::newRow("live, this sheet") << false << true << false;
        QTest::newRow("live, this sheet, through a link") << false << true << true;
    }
    void theDrawingsOwnFileIsRefused()
    {
        QFETCH(bool, flatten);
        QFETCH(bool, thisSheet);
        QFETCH(bool, throughLink);
        const Drawing d = openLevel2();
        const QByteArray before = readAll(d.path);
        QString destination = d.path;
        if (throughLink) {
            destination = m_env->file(QStringLiteral("link.pdf"));
            QFile::remove(destination);
            QVERIFY(QFile::link(d.path, destination));
        }
        QFileDialog* panel = openPDFPanel(d);
        choose(panel, thisSheet, flatten);
        // The panel asks before an existing file is written over: the user says yes.
        bool asked = false;
        ShellEnvironment::answerNextModal([&asked](QMessageBox* ask) {
            asked = true;
            ask->button(QMessageBox::Yes)->click();
        });
        confirm(panel, destination);
        QTRY_VERIFY(asked);
        ShellEnvironment::settle();
        QMessageBox* alert = failureAlert(d);
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("The PDF was not exported."));
        QCOMPARE(alert->informativeText(),
                 ExportText::failureDetail(
                     Flattener::ExportError(Flattener::ExportError::Kind::replacesDrawing).description()));
        QCOMPARE(readAll(d.path), before);
        alert->accept();
    }

    // The spreadsheet: its name, the kit's text byte for byte; a folder that cannot be
    // written shows the export alert and leaves nothing behind.
    void csvExport()
    {
        const Drawing d = openLevel2();
        QVERIFY(d.canvas->pdfView()->validateCommand("exportCSV", nullptr));
        d.canvas->pdfView()->exportCSV();
        ShellEnvironment::settle();
        QFileDialog* panel = panelOf(d);
        QVERIFY(panel);
        QCOMPARE(nameField(panel)->text(), QStringLiteral("Level 2 markups.csv"));
        const QString destination = freshFile(QStringLiteral("Level 2 markups.csv"));
        confirm(panel, destination);
        const PdfDocument document = d.canvas->collection().document();
        const QString expected = MeasurementCSV::csv(d.canvas->collection().all(), [&document](int page) {
            return SheetIndexer::cheapSheetTitle(document, page);
        });
        QCOMPARE(readAll(destination), expected.toUtf8());
        QVERIFY(expected.contains(QStringLiteral("S-101")));

        // A destination under a file, not a folder.
        const QString blocker = freshFile(QStringLiteral("blocker"));
        QFile block(blocker);
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.write("not a folder");
        block.close();
        d.canvas->pdfView()->exportCSV();
        ShellEnvironment::settle();
        panel = panelOf(d);
        QVERIFY(panel);
        confirm(panel, blocker + QStringLiteral("/out.csv"));
        QMessageBox* alert = failureAlert(d);
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("The PDF was not exported."));
        QVERIFY(alert->informativeText().endsWith(
            QStringLiteral("\n\nTry a different folder, or export one sheet to narrow it down.")));
        QCOMPARE(readAll(blocker), QByteArray("not a folder"));
        alert->accept();
    }

    // A flattened export into a place that cannot be written: the alert, nothing written.
    void aFailedFlattenedWriteShowsTheAlert()
    {
        const Drawing d = openLevel2();
        const QString blocker = freshFile(QStringLiteral("blocker"));
        QFile block(blocker);
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.write("not a folder");
        block.close();
        QFileDialog* panel = openPDFPanel(d);
        confirm(panel, blocker + QStringLiteral("/out.pdf"));
        QMessageBox* alert = failureAlert(d);
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("The PDF was not exported."));
        QCOMPARE(readAll(blocker), QByteArray("not a folder"));
        alert->accept();
    }

    // Only pen strokes: no spreadsheet row, so the command is off and does nothing.
    void csvWithoutRowsDoesNothing()
    {
        AmbrelithDocument* document = m_env->openNew(QStringLiteral("Pen.pdf"), 1);
        const Drawing d{document, document->split()->focused(), QString()};
        d.canvas->collection().add(makeMarkup(MarkupKind::pen, {{10, 10}, {50, 60}, {90, 20}}), QStringLiteral("Add"));
        QVERIFY(!d.canvas->pdfView()->validateCommand("exportCSV", nullptr));
        ExportSession::beginCSVExport(*d.canvas);
        ShellEnvironment::settle();
        QVERIFY(!panelOf(d));
    }
};

QTEST_MAIN(TestExportSession)
#include "TestExportSession.moc"

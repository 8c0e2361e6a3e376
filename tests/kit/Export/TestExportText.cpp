/*
 * Checks the texts an export shows the user: the suggested PDF and CSV file names, and the
 * messages for a failed export. drawingName reduces a drawing's path to a base name. pdfFileName
 * and csvFileName then extend that name, pdfFileName using an optional sheet title and whether the
 * export is flattened. Each Flattener::ExportError kind has one reason text, which failureDetail
 * follows with fixed advice under the general failureMessage.
 */
#include "Export/ExportText.h"
#include "Export/Flattener.h"

#include <QTest>

class TestExportText : public QObject
{
    Q_OBJECT

private slots:
    void suggestedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("oneSheet");
        QTest::addColumn<bool>("flattens");
        QTest::addColumn<QString>("name");
        // One path serves the first four rows: a sheet title is added only for a one-sheet export,
        // and the word "flattened" only when the export flattens.
        const QString level2 = QStringLiteral("/plans/Level 2.pdf");
        QTest::newRow("all sheets, flattened") << level2 << false << true << "Level 2 flattened.pdf";
        QTest::newRow("this sheet, flattened") << level2 << true << true << "Level 2 S-101 flattened.pdf";
        QTest::newRow("this sheet, editable") << level2 << true << false << "Level 2 S-101.pdf";
        QTest::newRow("all sheets, editable") << level2 << false << false << "Level 2.pdf";
        // With no path the base name falls back to "Drawing".
        QTest::newRow("no file") << QString() << false << true << "Drawing flattened.pdf";
        // Only the final ".pdf" is stripped, so the dot inside "Tower.v2" stays in the name.
        QTest::newRow("dots in the name") << QStringLiteral("/p/Tower.v2.pdf") << false << false << "Tower.v2.pdf";
    }

    void suggestedNames()
    {
        QFETCH(QString, path);
        QFETCH(bool, oneSheet);
        QFETCH(bool, flattens);
        QFETCH(QString, name);
        const std::optional<QString> title = oneSheet ? std::optional<QString>(QStringLiteral("S-101")) : std::nullopt;
        QCOMPARE(ExportText::pdfFileName(ExportText::drawingName(path), title, flattens), name);
    }

    void csvNames()
    {
        QCOMPARE(ExportText::csvFileName(ExportText::drawingName(QStringLiteral("/plans/Level 2.pdf"))),
                 QStringLiteral("Level 2 markups.csv"));
        QCOMPARE(ExportText::csvFileName(ExportText::drawingName(QString())), QStringLiteral("Drawing markups.csv"));
    }

    void aSlashInTheTitleStaysOneFileName()
    {
        // A slash in a sheet title would turn the file name into a folder and a file, so the
        // expected name has a hyphen in its place.
        QCOMPARE(ExportText::pdfFileName(QStringLiteral("Set"), QStringLiteral("A/101"), true),
                 QStringLiteral("Set A-101 flattened.pdf"));
    }

    void failureTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        using Kind = Flattener::ExportError::Kind;
        QTest::newRow("unreadable") << int(Kind::unreadableSource)
                                    << "The drawing's pages could not be read for export.";
        QTest::newRow("no pages") << int(Kind::noPages) << "There are no sheets to export.";
        QTest::newRow("context") << int(Kind::contextFailed) << "The exported PDF could not be created.";
        QTest::newRow("own file") << int(Kind::replacesDrawing)
                                  << "The export would replace the drawing itself. Choose another name.";
    }

    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        // The int column is cast back to the enum kind. description() and what() must give the
        // same text, the first as a QString and the second as UTF-8 bytes.
        const Flattener::ExportError error(static_cast<Flattener::ExportError::Kind>(kind));
        QCOMPARE(error.description(), reason);
        QCOMPARE(QString::fromUtf8(error.what()), reason);
        QCOMPARE(ExportText::failureMessage(), QStringLiteral("The PDF was not exported."));
        QCOMPARE(ExportText::failureDetail(error.description()),
                 reason + QStringLiteral("\n\nTry a different folder, or export one sheet to narrow it down."));
    }
};

// No application object is created, since nothing here needs an event loop or painting.
QTEST_APPLESS_MAIN(TestExportText)
#include "TestExportText.moc"

/*
 * Tests the page-metadata and watermark annotations on a one-page document whose media box is
 * offset to (10, 20, 400, 300) and whose page is rotated 90. init reopens that document before
 * every slot, so each test starts from an untouched page. The helpers build sample metadata and a
 * sample watermark spec. verifyInvisibleBox checks the dictionary shape that both annotation kinds
 * share. readingPageRecords writes raw JSON strings, or a dictionary, under each annotation's key
 * and checks which of them the static readers accept.
 */
#include "BlankPdf.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/PageMetadataAnnotation.h"
#include "Persistence/WatermarkAnnotation.h"

#include <QGuiApplication>
#include <QtTest>

class TestPageAnnotations : public QObject
{
    Q_OBJECT

private:
    // Replaced by init before every test slot, so no slot sees another slot's annotations.
    PdfDocument m_doc;

    static PageMetadata labelled(double mmPerPoint, const QString& label)
    {
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{mmPerPoint}};
        metadata.sheetLabel = label;
        return metadata;
    }

    static WatermarkSpec draft()
    {
        WatermarkSpec spec;
        spec.text = QStringLiteral("ENTWURF \u2014 nicht f\u00fcr Bau");
        spec.color = {0.8, 0.1, 0.1, 1};
        spec.opacity = 0.25;
        spec.angleDegrees = 45;
        return spec;
    }

    // Both annotation kinds are stored as a Square with an empty C array (no colour) and a
    // three-entry Border whose third entry, the width, is 0.
    static void verifyInvisibleBox(const PdfObject& dict)
    {
        QCOMPARE(dict.name("Subtype"), QByteArray("Square"));
        QVERIFY(dict.get("C").isArray());
        QCOMPARE(dict.get("C").size(), 0);
        QCOMPARE(dict.get("Border").size(), 3);
        QCOMPARE(dict.get("Border").at(2).toNumber(), 0.0);
    }

private slots:
    void init() { m_doc = PdfDocument::openBytes(blankPdf({QRectF(10, 20, 400, 300)}, {90}), "offset.pdf"); }

    void metadataAnnotationIsUnitSquareAtOrigin()
    {
        PageMetadataAnnotation annot(m_doc, labelled(1.5, "A-101"));
        PdfPage page = m_doc.page(0);
        annot.addToPage(page);
        // The bounds stay the unit square at the origin rather than following the offset media
        // box. Calling setMetadata below must keep it there.
        QCOMPARE(annot.bounds(), QRectF(0, 0, 1, 1));
        verifyInvisibleBox(annot.dictionary());
        QCOMPARE(PageMetadataAnnotation::metadataFrom(annot.dictionary()), labelled(1.5, "A-101"));

        annot.setMetadata(labelled(2, "A-102"));
        QCOMPARE(annot.bounds(), QRectF(0, 0, 1, 1));
        QCOMPARE(PageMetadataAnnotation::metadataFrom(annot.dictionary()), labelled(2, "A-102"));
    }

    void watermarkAnnotationCoversMediaBox()
    {
        const QRectF box = m_doc.page(0).mediaBox();
        // Pins the offset box first, so the next comparison proves the watermark spans the real
        // media box rather than one anchored at the origin.
        QCOMPARE(box, QRectF(10, 20, 400, 300));
        WatermarkAnnotation annot(m_doc, draft(), box);
        QCOMPARE(annot.bounds(), box);
        verifyInvisibleBox(annot.dictionary());
        QCOMPARE(WatermarkAnnotation::specFrom(annot.dictionary()), draft());
        QVERIFY(!annot.suppressesRendering());

        WatermarkSpec other = draft();
        other.text = QStringLiteral("COPY");
        annot.setSpec(other);
        QCOMPARE(annot.bounds(), box);
        QCOMPARE(annot.spec(), other);
        QCOMPARE(WatermarkAnnotation::specFrom(annot.dictionary()), other);
    }

    void readingPageRecords_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("json"); // empty: a dictionary value instead of a string
        QTest::addColumn<bool>("yields");

        const QByteArray meta = PageMetadataAnnotation::pageMetadataAnnotationKey;
        const QByteArray mark = WatermarkAnnotation::watermarkAnnotationKey;
        QTest::newRow("metadata with only the required keys")
            << meta << QByteArray("{\"calibrations\":[],\"schemaVersion\":1}") << true;
        // A schema version newer than 1 is accepted and kept as it is, not rejected.
        QTest::newRow("metadata of version 7 is read as stored")
            << meta << QByteArray("{\"calibrations\":[{\"mmPerPoint\":2.5}],\"schemaVersion\":7}") << true;
        QTest::newRow("metadata without calibrations") << meta << QByteArray("{\"schemaVersion\":1}") << false;
        QTest::newRow("metadata with calibrations of wrong type")
            << meta << QByteArray("{\"calibrations\":{},\"schemaVersion\":1}") << false;
        // An empty json column stores a dictionary under the key instead of a string. Both readers
        // must refuse it.
        QTest::newRow("metadata as a dictionary") << meta << QByteArray() << false;
        QTest::newRow("watermark as a dictionary") << mark << QByteArray() << false;
        QTest::newRow("watermark with an unknown anchor")
            << mark
            << QByteArray("{\"anchor\":\"middle\",\"angleDegrees\":0,\"color\":{\"alpha\":1,\"blue\":0,\"green\":0,"
                          "\"red\":0},\"opacity\":1,\"scale\":1,\"schemaVersion\":1}")
            << false;
    }

    void readingPageRecords()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, json);
        QFETCH(bool, yields);
        // A fresh Square annotation carries the record; its rectangle plays no part in the
        // reading.
        PdfObject annot = m_doc.page(0).createAnnotation("Square", QRectF(0, 0, 5, 5));
        if (json.isEmpty()) {
            PdfObject dict = m_doc.newDictionary();
            dict.putInt("schemaVersion", 1);
            annot.put(key.constData(), dict);
        } else {
            annot.putString(key.constData(), json);
        }
        const bool read = key == PageMetadataAnnotation::pageMetadataAnnotationKey
                              ? PageMetadataAnnotation::metadataFrom(annot).has_value()
                              : WatermarkAnnotation::specFrom(annot).has_value();
        QCOMPARE(read, yields);
        if (key == PageMetadataAnnotation::pageMetadataAnnotationKey && yields) {
            const PageMetadata metadata = *PageMetadataAnnotation::metadataFrom(annot);
            // Neither accepted JSON row has a sheetLabel key, so the optional must stay empty.
            QVERIFY(!metadata.sheetLabel);
            if (json.contains("7"))
                QCOMPARE(metadata.schemaVersion, 7);
        }
    }
};

QTEST_MAIN(TestPageAnnotations)
#include "TestPageAnnotations.moc"

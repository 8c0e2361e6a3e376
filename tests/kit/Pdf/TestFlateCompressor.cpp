#include "Pdf/FlateCompressor.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// qUncompress wants the uncompressed length in front of the zlib data.
QByteArray inflated(const QByteArray& zlib, qsizetype length)
{
    QByteArray framed(4, '\0');
    framed[0] = char((length >> 24) & 0xff);
    framed[1] = char((length >> 16) & 0xff);
    framed[2] = char((length >> 8) & 0xff);
    framed[3] = char(length & 0xff);
    return qUncompress(framed + zlib);
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator random(7);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

class TestFlateCompressor : public QObject
{
    Q_OBJECT

private slots:
    // One compressor serves stream after stream: each comes out whole and alone, whatever
    // came before it (content text, incompressible bytes, a single byte, a large stream).
    void streamAfterStream()
    {
        const QList<QByteArray> inputs{
            QByteArray("q 1 0 0 1 0 0 cm 0 0 1 RG 4 w 10 10 m 200 300 l S Q\n").repeated(40),
            noise(5000),
            QByteArray("Q"),
            QByteArray("0.5 0.5 0.5 rg 0 0 100 100 re f\n").repeated(20000),
            noise(17),
        };
        FlateCompressor compressor;
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray& input : inputs) {
                const QByteArray zlib = compressor.deflate(input);
                QCOMPARE(inflated(zlib, input.size()), input);
            }
        }
        QVERIFY(compressor.deflate(QByteArray()).isEmpty());
        QCOMPARE(inflated(FlateCompressor::forThisThread().deflate(inputs[0]), inputs[0].size()), inputs[0]);
    }
};

QTEST_GUILESS_MAIN(TestFlateCompressor)
#include "TestFlateCompressor.moc"

// The reader of the symbols' SVG subset: path data, circular arcs, attributes, and every
// message it fails with.
#include "Symbols/SVGSymbolParser.h"

#include "Near.h"

#include <QTest>

#include <cmath>
#include <numbers>

using Segments = QList<SymbolSegment>;
Q_DECLARE_METATYPE(Segments)

class TestSVGSymbolParser : public QObject
{
    Q_OBJECT

private slots:
    void pathData_data();
    void pathData();
    void pathDataFailures_data();
    void pathDataFailures();
    void arcs_data();
    void arcs();
    void paintAttributes();
    void documentFailures_data();
    void documentFailures();
    void numbersIgnoreTheLocale();
};

// Each row pairs a path data string with the exact segment list it must yield, and QCOMPARE on the
// lists checks the count and the order as well as each segment.
void TestSVGSymbolParser::pathData_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<Segments>("expected");
    using S = SymbolSegment;
    // Extra coordinate pairs after L repeat the line command, so "10 0 10 10" gives two lines, and
    // Z adds a close segment that takes no coordinates.
    QTest::newRow("implicit lines after L")
        << "M 0 0 L 10 0 10 10 Z" << Segments{S::move(0, 0), S::line(10, 0), S::line(10, 10), S::close()};
    // Extra pairs after M become lines rather than further moves, so "M 0 0 10 10" gives one move
    // and one line.
    QTest::newRow("pairs after M are lines") << "M 0 0 10 10" << Segments{S::move(0, 0), S::line(10, 10)};
    QTest::newRow("commas and line feeds separate") << "M 1,2\nL 3,4" << Segments{S::move(1, 2), S::line(3, 4)};
    // The number reader accepts exponents ("-1e1" is -10), an explicit plus sign ("+2.5") and a
    // missing leading digit (".5" is 0.5).
    QTest::newRow("exponents and signs") << "M -1e1 +2.5 L .5 -0" << Segments{S::move(-10, 2.5), S::line(0.5, 0)};
    // Z does not end the data: a later M starts a new subpath and appends another move.
    QTest::newRow("Z returns to the subpath start")
        << "M 2 2 L 4 2 Z M 5 5" << Segments{S::move(2, 2), S::line(4, 2), S::close(), S::move(5, 5)};
    // With a zero radius the arc is replaced by a straight line to its end point (10, 0).
    QTest::newRow("a zero radius draws the chord")
        << "M 0 0 A 0 0 0 0 1 10 0" << Segments{S::move(0, 0), S::line(10, 0)};
    // When the end point equals the current point, no segment is emitted, so only the move
    // remains.
    QTest::newRow("an arc ending where it starts adds nothing") << "M 0 0 A 5 5 0 0 1 0 0" << Segments{S::move(0, 0)};
}

void TestSVGSymbolParser::pathData()
{
    QFETCH(QString, d);
    QFETCH(Segments, expected);
    QCOMPARE(SVGSymbolParser::parsePathData(d), expected);
}

// Token positions in the messages count from zero: in "M 0 x" the tokens are M (0), 0 (1) and x
// (2), so the missing or bad operand is token 2. The whole input is quoted after "of".
void TestSVGSymbolParser::pathDataFailures_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<QString>("message");
    // After Z no command is active for implicit repetition, so "5 5" is reported as a number
    // before any command instead of becoming a line.
    QTest::newRow("operand after Z") << "M 0 0 Z 5 5"
                                     << "number before any command in M 0 0 Z 5 5";
    QTest::newRow("missing operand") << "M 0"
                                     << "expected a number at token 2 of M 0";
    QTest::newRow("operand not a number") << "M 0 x"
                                          << "expected a number at token 2 of M 0 x";
    // Only upper-case command letters are accepted, so relative commands such as m are rejected by
    // name.
    QTest::newRow("lower-case command") << "m 0 0"
                                        << "unsupported path command m";
    QTest::newRow("curve command") << "M 0 0 C 1 1 2 2 3 3"
                                   << "unsupported path command C";
    // Tokens are not split between a letter and a digit, so "M10" is not read as the command M
    // followed by 10.
    QTest::newRow("command joined to its number") << "M10 10"
                                                  << "number before any command in M10 10";
    // Spaces, commas and line feeds separate tokens, but a tab does not, so "M\t0" stays a single
    // token.
    QTest::newRow("tab is no separator") << "M\t0 0"
                                         << "number before any command in M\t0 0";
    // A number token must be finite. Both the literal "inf" and "1e999", which overflows a double,
    // are rejected as non-numbers.
    QTest::newRow("infinite is no number") << "M 0 inf"
                                           << "expected a number at token 2 of M 0 inf";
    QTest::newRow("overflow is no number") << "M 0 1e999"
                                           << "expected a number at token 2 of M 0 1e999";
    // An arc's two radii must agree and its rotation must be zero. Here 5 and 6 differ by far more
    // than the tolerance that the arcs rows accept.
    QTest::newRow("elliptical arc") << "M 0 0 A 5 6 0 0 1 10 0"
                                    << "elliptical or rotated arcs are unsupported";
    QTest::newRow("rotated arc") << "M 0 0 A 5 5 30 0 1 10 0"
                                 << "elliptical or rotated arcs are unsupported";
}

// parsePathData must throw ParseError for every row, because QFAIL fires if parsing returns
// normally.
void TestSVGSymbolParser::pathDataFailures()
{
    QFETCH(QString, d);
    QFETCH(QString, message);
    try {
        SVGSymbolParser::parsePathData(d);
        QFAIL("parsed");
    } catch (const SVGSymbolParser::ParseError& error) {
        QCOMPARE(error.message(), message);
        // description() is message() with a fixed prefix, so both accessors are checked against
        // the same text.
        QCOMPARE(error.description(), "SVG symbol parse error: " + message);
    }
}

// Expected arcs are given by centre, radius, start and end angle in radians, and the direction of
// travel.
void TestSVGSymbolParser::arcs_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<double>("centerX");
    QTest::addColumn<double>("centerY");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("positive");
    const double pi = std::numbers::pi;
    // From (0, 0) to (10, 0) with radius 5 the centre is the chord's midpoint (5, 0). The start
    // lies at angle π from it and the end at angle 0. Sweep flag 1 gives sweepsPositive true.
    QTest::newRow("half circle, sweep 1") << "M 0 0 A 5 5 0 0 1 10 0" << 5.0 << 0.0 << 5.0 << pi << 0.0 << true;
    QTest::newRow("half circle, sweep 0") << "M 0 0 A 5 5 0 0 0 10 0" << 5.0 << 0.0 << 5.0 << pi << 0.0 << false;
    // A radius of 1 is too short to span a 10-long chord, so it is enlarged to half the chord, 5,
    // and the result matches the first row.
    QTest::newRow("small radius grows to half the chord")
        << "M 0 0 A 1 1 0 0 1 10 0" << 5.0 << 0.0 << 5.0 << pi << 0.0 << true;
    // Radii 5 and 5.00005 differ by 0.00005 and are accepted as one circle, unlike the 5 and 6
    // rejected in pathDataFailures.
    QTest::newRow("radii within a ten-thousandth are one circle")
        << "M 0 0 A 5 5.00005 0 0 1 10 0" << 5.0 << 0.0 << 5.0 << pi << 0.0 << true;
    // The radii's signs are dropped, so -5 behaves as 5.
    QTest::newRow("negative radius counts by its size")
        << "M 0 0 A -5 -5 0 0 1 10 0" << 5.0 << 0.0 << 5.0 << pi << 0.0 << true;
    // A quarter circle of radius 10 from (10, 0) to (0, 10): the small arc about the origin
    // in the direction of increasing angle, the large one about (10, 10).
    QTest::newRow("small arc") << "M 10 0 A 10 10 0 0 1 0 10" << 0.0 << 0.0 << 10.0 << 0.0 << pi / 2 << true;
    // The large-arc flag picks the other centre, (10, 10). From there, (10, 0) lies at angle -π/2
    // and (0, 10) at π, so a positive sweep covers 3π/2.
    QTest::newRow("large arc") << "M 10 0 A 10 10 0 1 1 0 10" << 10.0 << 10.0 << 10.0 << -pi / 2 << pi << true;
}

// Each arc row must yield exactly a move followed by one arc. The computed geometry is compared
// with near() because it comes from trigonometry.
void TestSVGSymbolParser::arcs()
{
    QFETCH(QString, d);
    QFETCH(double, centerX);
    QFETCH(double, centerY);
    QFETCH(double, radius);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, positive);
    const Segments segments = SVGSymbolParser::parsePathData(d);
    QCOMPARE(segments.size(), 2);
    const SymbolSegment arc = segments[1];
    QCOMPARE(arc.kind, SymbolSegment::Kind::arc);
    QVERIFY2(near(arc.centerX, centerX) && near(arc.centerY, centerY),
             qPrintable(QStringLiteral("centre %1, %2").arg(arc.centerX).arg(arc.centerY)));
    QVERIFY(near(arc.radius, radius));
    QVERIFY2(near(arc.startAngle, start) && near(arc.endAngle, end),
             qPrintable(QStringLiteral("angles %1 to %2").arg(arc.startAngle).arg(arc.endAngle)));
    QCOMPARE(arc.sweepsPositive, positive);
}

// All four paths sit under a scale(2) group, yet the widths read remain the raw attribute values.
// The last path's width is 0.5, not 1.
void TestSVGSymbolParser::paintAttributes()
{
    const SymbolGeometry geometry = SVGSymbolParser::parse(QStringLiteral(
        "<svg viewBox=\"0 0 24 24\"><g transform=\"scale(2)\">"
        "<path d=\"M 0 0 L 1 1\" stroke=\"none\" stroke-width=\"3\"/>"
        "<path d=\"M 0 0 L 1 1\" stroke=\"#000\" fill=\"none\"/>"
        "<path d=\"M 0 0 L 1 1\" stroke=\"#000\" stroke-width=\"wide\" fill-rule=\"evenodd\"/>"
        "<path d=\"M 0 0 L 1 1\" stroke-dasharray=\"4, 2 x\" stroke=\"red\" stroke-width=\"2\" stroke-width=\"0.5\" "
        "stroke-linecap=\"round\" stroke-linejoin=\"round\"></path></g></svg>"));
    // The last path, closed with a separate </path> tag, is counted like the self-closing ones.
    QCOMPARE(geometry.paths.size(), 4);
    const SymbolPath& unstroked = geometry.paths[0];
    // stroke="none" leaves no stroke width even though stroke-width="3" is present.
    QVERIFY(!unstroked.strokeWidth);
    // With no fill attribute the path is filled, and no cap or join rounding is set.
    QVERIFY(unstroked.isFilled);
    QVERIFY(!unstroked.hasRoundCaps && !unstroked.hasRoundJoins);
    // A stroke with no stroke-width gets width 1, and fill="none" clears isFilled.
    QCOMPARE(geometry.paths[1].strokeWidth, std::optional<double>(1));
    QVERIFY(!geometry.paths[1].isFilled);
    // The unparseable width "wide" falls back to the same default, 1.
    QCOMPARE(geometry.paths[2].strokeWidth, std::optional<double>(1));
    QVERIFY(geometry.paths[2].usesEvenOddFill);
    const SymbolPath& dashed = geometry.paths[3];
    // From "4, 2 x" the non-numeric "x" is dropped, keeping 4 and 2.
    QCOMPARE(dashed.dashPattern, (QList<double>{4, 2}));
    QCOMPARE(dashed.strokeWidth, std::optional<double>(0.5)); // the later value wins
    QVERIFY(dashed.hasRoundCaps && dashed.hasRoundJoins);
}

// Each row pairs a whole document with the message its ParseError must carry.
void TestSVGSymbolParser::documentFailures_data()
{
    QTest::addColumn<QString>("svg");
    QTest::addColumn<QString>("message");
    // Other shapes such as rect are not read, so a document without paths fails.
    QTest::newRow("no path") << "<svg><rect width=\"3\"/></svg>"
                             << "no <path> elements";
    // A <path tag that never reaches its closing > is reported rather than skipped.
    QTest::newRow("unterminated") << "<svg><path d=\"M 0 0 L 1 1\""
                                  << "unterminated <path> element";
    QTest::newRow("no d") << "<svg><path stroke=\"#000\"/></svg>"
                          << "<path> without d";
    // Only a double-quoted d attribute is found, so the single-quoted one counts as absent.
    QTest::newRow("single-quoted d is not seen") << "<svg><path d='M 0 0 L 1 1'/></svg>"
                                                 << "<path> without d";
    // No <svg> root is required. Every path's data is parsed, and the second path's path-data
    // error rejects the whole document with its message unchanged.
    QTest::newRow("bad path data in a later path") << "<path d=\"M 0 0 L 1 1\"/><path d=\"M 0 0 Q 1 1 2 2\"/>"
                                                   << "unsupported path command Q";
}

void TestSVGSymbolParser::documentFailures()
{
    QFETCH(QString, svg);
    QFETCH(QString, message);
    try {
        SVGSymbolParser::parse(svg);
        QFAIL("parsed");
    } catch (const SVGSymbolParser::ParseError& error) {
        QCOMPARE(error.message(), message);
    }
}

void TestSVGSymbolParser::numbersIgnoreTheLocale()
{
    // Under a decimal-comma locale the C library reads "1.5" as 1; the reader must not.
    const Segments segments = SVGSymbolParser::parsePathData(QStringLiteral("M 1.5 2.25 L 1e-1 3"));
    // The expected values are exact decimal readings, including 1e-1 as 0.1.
    QCOMPARE(segments, (Segments{SymbolSegment::move(1.5, 2.25), SymbolSegment::line(0.1, 3)}));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSVGSymbolParser)
#include "TestSVGSymbolParser.moc"

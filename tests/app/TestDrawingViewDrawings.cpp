/*
 * Declares an empty test object with no test slots, run by QTEST_MAIN.
 */
#include <QTest>
class TestDrawingViewDrawings : public QObject { Q_OBJECT };
QTEST_MAIN(TestDrawingViewDrawings)
#include "TestDrawingViewDrawings.moc"

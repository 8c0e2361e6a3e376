/*
 * Declares an empty test object with no test slots, run by QTEST_MAIN.
 */
#include <QTest>
class TestPaneContainer : public QObject { Q_OBJECT };
QTEST_MAIN(TestPaneContainer)
#include "TestPaneContainer.moc"

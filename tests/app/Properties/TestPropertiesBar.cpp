#include <QTest>
class TestPropertiesBar : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(TestPropertiesBar)
#include "TestPropertiesBar.moc"

/*
 * Tests PanelSectionHeader. A plain header ignores clicks and has no tool tip. A collapsible one
 * flips its expanded state on a click, emits expandedChanged with the new state, and names the
 * next action with its title in the tool tip.
 */
#include "Widgets/PanelSectionHeader.h"

#include <QSignalSpy>
#include <QtTest>

class TestPanelSectionHeader : public QObject
{
    Q_OBJECT

private slots:
    void plainHeaderIgnoresClicks()
    {
        PanelSectionHeader header(QStringLiteral("RECENT"));
        header.setCount(3);
        header.resize(200, header.sizeHint().height());
        QSignalSpy toggled(&header, &PanelSectionHeader::expandedChanged);
        QTest::mouseClick(&header, Qt::LeftButton);
        QCOMPARE(toggled.count(), 0);
        QVERIFY(header.toolTip().isEmpty());
        // count is an optional, and after setCount(3) it holds 3.
        QCOMPARE(header.count(), std::optional<int>(3));
    }

    void collapsibleHeaderTogglesItsFlag()
    {
        PanelSectionHeader header(QStringLiteral("Stamps"));
        header.setCollapsible(true);
        // The header is set expanded before the click, so the click below must report false.
        header.setExpanded(true);
        header.resize(200, header.sizeHint().height());
        QCOMPARE(header.toolTip(), QStringLiteral("Collapse Stamps"));
        QSignalSpy toggled(&header, &PanelSectionHeader::expandedChanged);
        QTest::mouseClick(&header, Qt::LeftButton);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), false);
        QVERIFY(!header.isExpanded());
        QCOMPARE(header.toolTip(), QStringLiteral("Expand Stamps"));
        // A press that leaves the header before release does nothing.
        QTest::mousePress(&header, Qt::LeftButton);
        // The release lands at (-5, -5), outside the header's rect, so the press is dropped
        // without a toggle.
        QTest::mouseRelease(&header, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(toggled.count(), 1);
    }
};

QTEST_MAIN(TestPanelSectionHeader)
#include "TestPanelSectionHeader.moc"

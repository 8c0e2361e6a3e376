#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// Types text into a utility window's filter field and presses Escape twice: the first clears
// the filter and keeps the window, the second closes it. The caller returns when
// QTest::currentTestFailed().
inline void escapeClearsTheFilterThenCloses(QWidget* shown, QLineEdit* filter, const QString& text,
                                            const std::function<QString()>& query)
{
    QVERIFY(filter);
    filter->setFocus();
    QTest::keyClicks(filter, text);
    QTest::keyClick(filter, Qt::Key_Escape);
    QVERIFY(shown->isVisible());
    QVERIFY(query().isEmpty());
    QTest::keyClick(filter, Qt::Key_Escape);
    QVERIFY(!shown->isVisible());
}

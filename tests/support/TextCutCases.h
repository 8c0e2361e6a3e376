#pragma once

// Test helper: the rows of a _data() table of texts cut to a length, each with a character
// lying across the cut (a surrogate pair, a letter and its marks, a flag, an emoji sequence)
// and the units of the text a cut between characters keeps. Columns "text" and "kept".

#include <QString>
#include <QTest>

namespace TextCutCases {

inline void addColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");
}

inline void addRows(int length)
{
    const auto before = [](int count) { return QString(count, u'a'); };
    const auto tailed = [](const char32_t* character) {
        return QString::fromUcs4(character) + QStringLiteral(" and on");
    };
    const int n = length;
    QTest::newRow("a short text") << QStringLiteral("Door 01") << 7;
    QTest::newRow("an emoji across the cut") << before(n - 1) + tailed(U"\U0001F600") << n - 1;
    QTest::newRow("an emoji ending at the cut") << before(n - 2) + tailed(U"\U0001F600") << n;
    QTest::newRow("a letter whose accent follows the cut") << before(n - 1) + tailed(U"e\u0301") << n - 1;
    QTest::newRow("a letter with two marks across the cut") << before(n - 2) + tailed(U"e\u0323\u0301") << n - 2;
    QTest::newRow("a flag across the cut") << before(n - 3) + tailed(U"\U0001F1F3\U0001F1FF") << n - 3;
    QTest::newRow("the second of two flags across the cut")
        << before(n - 6) + tailed(U"\U0001F1F3\U0001F1FF\U0001F1E6\U0001F1FA") << n - 2;
    QTest::newRow("a skin tone right after the cut") << before(n - 2) + tailed(U"\U0001F44D\U0001F3FD") << n - 2;
    QTest::newRow("a family across the cut") << before(n - 3) + tailed(U"\U0001F469\u200D\U0001F467") << n - 3;
}

} // namespace TextCutCases

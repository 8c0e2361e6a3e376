// The names a screen reader reads for controls whose faces show no words: the words of their
// help texts, following the help as it changes.
#include "Widgets/AccessibleName.h"

#include <QAccessible>
#include <QTest>
#include <QToolButton>

class TestAccessibleName : public QObject
{
    Q_OBJECT

    static QString readName(QWidget* widget)
    {
        // Goes through the same QAccessible interface a screen reader would query. A widget with
        // no interface reads as an empty name.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Name) : QString();
    }

private slots:
    void theNameIsTheHelpsWords_data()
    {
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Keyboard shortcuts"
                               << "Keyboard shortcuts";
        // Trailing key hints in parentheses are dropped. That includes hints with punctuation or
        // bracket keys, single letters, named keys, plus-joined keys, a doubled plus and function
        // keys.
        QTest::newRow("keys") << "Save as… (Ctrl Shift S)"
                              << "Save as…";
        QTest::newRow("punctuation key") << "Settings (Ctrl ,)"
                                         << "Settings";
        QTest::newRow("bracket key") << "Previous view (Ctrl [)"
                                     << "Previous view";
        QTest::newRow("one letter") << "Measure path (K)"
                                    << "Measure path";
        QTest::newRow("named key") << "Close without placing (Esc)"
                                   << "Close without placing";
        QTest::newRow("keys joined by plus") << "Previous match (Shift+Return)"
                                             << "Previous match";
        QTest::newRow("plus key") << "Zoom in (Ctrl++)"
                                  << "Zoom in";
        // Both the dash and the key hint are cut, leaving only the words before the dash.
        QTest::newRow("modifier symbols") << "Ungroup — back to separate markups (⇧⌘G)"
                                          << "Ungroup";
        QTest::newRow("function key") << "Full screen (F11)"
                                      << "Full screen";
        QTest::newRow("help after a dash") << "Detail library — your filed snips"
                                           << "Detail library";
        QTest::newRow("keys, then help") << "Paste (Ctrl V) — copied markups or a remembered snip"
                                         << "Paste";
        QTest::newRow("help, then keys") << "Bring to front — above everything else on the sheet (Ctrl+Alt+Shift+])"
                                         << "Bring to front";
        // A colon followed by text ends the name, but "1:100" shows that a colon between digits
        // does not.
        QTest::newRow("help after a colon") << "Move: click a start point, then where it goes — both points snap"
                                            << "Move";
        QTest::newRow("step named in it") << "Undo Add markup (Ctrl Z)"
                                          << "Undo Add markup";
        // Words in parentheses that are not keys stay, and so does a dash inside them.
        QTest::newRow("words in parentheses") << "This sheet (the added sheet)"
                                              << "This sheet (the added sheet)";
        QTest::newRow("dash in parentheses") << "Go to this markup (pinned — unpin to rename)"
                                             << "Go to this markup (pinned — unpin to rename)";
        QTest::newRow("a ratio is not a colon") << "Scale 1:100"
                                                << "Scale 1:100";
        // Only the first line of a multi-line help becomes the name.
        QTest::newRow("first line") << "Rotate\nby a quarter turn"
                                    << "Rotate";
        // When nothing precedes the dash, the help is kept whole rather than yielding an empty
        // name.
        QTest::newRow("nothing before the dash") << "— unpin first"
                                                 << "— unpin first";
        QTest::newRow("no help") << ""
                                 << "";
    }

    void theNameIsTheHelpsWords()
    {
        QFETCH(QString, help);
        QFETCH(QString, name);
        QCOMPARE(AccessibleName::fromHelp(help), name);
    }

    // The name follows the tool tip as it changes with the control's state; a name the
    // code gives is kept.
    void theNameFollowsTheToolTip()
    {
        QToolButton button;
        button.setToolTip(QStringLiteral("Hide sheets"));
        // After this call, later tool-tip changes update the accessible name without being called
        // again. The checks at 532 and 536 show this.
        AccessibleName::followToolTip(&button);
        QCOMPARE(readName(&button), QStringLiteral("Hide sheets"));
        button.setToolTip(QStringLiteral("Show sheets"));
        QCOMPARE(readName(&button), QStringLiteral("Show sheets"));
        // Asked twice, it still follows once.
        AccessibleName::followToolTip(&button);
        button.setToolTip(QStringLiteral("Overlay sheets on this one (Ctrl Shift O)"));
        QCOMPARE(readName(&button), QStringLiteral("Overlay sheets on this one"));
        // The whole help is read as the description.
        QCOMPARE(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Description),
                 QStringLiteral("Overlay sheets on this one (Ctrl Shift O)"));

        // Once the code sets an accessible name itself, later tool-tip changes leave that name in
        // place.
        button.setAccessibleName(QStringLiteral("Overlay"));
        button.setToolTip(QStringLiteral("Close the overlay"));
        QCOMPARE(readName(&button), QStringLiteral("Overlay"));
    }
};

QTEST_MAIN(TestAccessibleName)
#include "TestAccessibleName.moc"

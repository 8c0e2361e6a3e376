/*
 * Tests ComboField, an editable combo box, by sending real mouse and key events to a shown, active
 * window. Typing completes against the item list in any case. Return, keypad Enter and Tab commit,
 * and Escape restores the last committed text. The committed signal fires only when the value
 * changes. ComboFieldFixture builds the window with the field and a following line edit. Each test
 * then spies on the field's signals and checks the box's text and editing state. Further tests
 * check that a drop-down choice commits once, that list refreshes and outside values leave an edit
 * in progress alone, and that the wheel changes nothing.
 */
#include "Widgets/ComboField.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window holding the field and a plain line edit after it, so Tab has somewhere to go.
struct ComboFieldFixture
{
    // The layout parents field and next to window, so destroying the fixture destroys both.
    QWidget window;
    ComboField* field;
    QLineEdit* next;

    // The items hold both "Acme" and the lower-case "acorn", so "Ac" has two candidates in any
    // case. The completion rows expect Acme.
    explicit ComboFieldFixture(const QString& text)
    {
        auto* layout = new QVBoxLayout(&window);
        field = new ComboField(QStringLiteral("Company"));
        next = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(next);
        field->setItems({QStringLiteral("Acme"), QStringLiteral("Beton AG"), QStringLiteral("acorn")});
        field->setText(text);
        window.show();
        // A failing QVERIFY2 returns from this constructor only. The test function carries on, but
        // QTest has already recorded the failure.
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "window shown");
        window.activateWindow();
        // The clicks and Tab presses below move focus, which starts and ends an edit, so the
        // window has to be active first.
        QVERIFY2(QTest::qWaitForWindowActive(&window), "window active");
    }
};

} // namespace

class TestComboField : public QObject
{
    Q_OBJECT

private slots:
    // Typed text and how the edit ends: the text left in the box and what is committed.
    void typingAndEnding_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("endKey");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("commits");
        // Keys are kept as plain ints in the int column and turned back into Qt::Key before they
        // are pressed.
        const int ret = Qt::Key_Return;
        const int tab = Qt::Key_Tab;
        const int esc = Qt::Key_Escape;
        // Worked row: an empty box, "Ac" typed, then Return. The box shows the completed "Acme",
        // and committed fires once with it.
        QTest::newRow("Ac completes to Acme, Return") << ""
                                                      << "Ac" << ret << "Acme" << QStringList{"Acme"};
        QTest::newRow("Ac completes to Acme, Tab") << ""
                                                   << "Ac" << tab << "Acme" << QStringList{"Acme"};
        QTest::newRow("acm, any case, completes to Acme") << ""
                                                          << "acm" << ret << "Acme" << QStringList{"Acme"};
        QTest::newRow("no match stays as typed") << ""
                                                 << "Zeta" << ret << "Zeta" << QStringList{"Zeta"};
        // Escape goes back to "Beton AG", the text the box held before the edit, and reports
        // nothing.
        QTest::newRow("Escape restores the text from before") << "Beton AG"
                                                              << "Zeta" << esc << "Beton AG" << QStringList{};
        QTest::newRow("Escape on an empty box") << ""
                                                << "Ac" << esc << "" << QStringList{};
        // The box already holds Acme. Typing "Ac" completes back to Acme, so Tab ends the edit
        // without a commit because the value is unchanged.
        QTest::newRow("retyping the same value commits nothing") << "Acme"
                                                                 << "Ac" << tab << "Acme" << QStringList{};
        QTest::newRow("Enter on the keypad commits too")
            << ""
            << "Bet" << int(Qt::Key_Enter) << "Beton AG" << QStringList{"Beton AG"};
    }

    void typingAndEnding()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(int, endKey);
        QFETCH(QString, after);
        QFETCH(QStringList, commits);
        ComboFieldFixture f(before);
        QSignalSpy committed(f.field, &ComboField::committed);
        QSignalSpy edited(f.field, &ComboField::textEdited);

        // The click starts the edit. QTRY_VERIFY polls because the editing state may arrive after
        // the click returns.
        QTest::mouseClick(f.field->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(f.field->isEditing());
        // Selecting everything makes the typed text replace the old value instead of being
        // inserted into it.
        f.field->lineEdit()->selectAll();
        QTest::keyClicks(f.field, typed);
        // textEdited fires at least once per typed character, so the spy holds at least as many
        // entries as typed has characters.
        QVERIFY(edited.size() >= typed.size());
        QVERIFY2(committed.isEmpty(), "typing alone commits nothing");
        QTest::keyClick(f.field, Qt::Key(endKey));

        QCOMPARE(f.field->text(), after);
        QStringList got;
        for (const auto& args : committed)
            got << args.first().toString();
        QCOMPARE(got, commits);
        // Only Tab and Escape must end the edit. Return commits but leaves the box editing, as the
        // next test shows.
        if (endKey == Qt::Key_Tab || endKey == Qt::Key_Escape)
            QVERIFY(!f.field->isEditing());
    }

    // Return commits once and leaves the box editing; Escape then goes back to the returned
    // value, which is not reported again.
    void returnThenEscapeKeepsTheReturnedValue()
    {
        ComboFieldFixture f(QStringLiteral("Beton AG"));
        QSignalSpy committed(f.field, &ComboField::committed);
        QTest::mouseClick(f.field->lineEdit(), Qt::LeftButton);
        f.field->lineEdit()->selectAll();
        QTest::keyClicks(f.field, QStringLiteral("Ac"));
        // Return accepts the completion "Acme", so the "xyz" typed next is appended to it instead
        // of replacing a selection.
        QTest::keyClick(f.field, Qt::Key_Return);
        QCOMPARE(committed.size(), 1);
        QVERIFY(f.field->isEditing());
        QTest::keyClicks(f.field, QStringLiteral("xyz"));
        QCOMPARE(f.field->text(), QStringLiteral("Acmexyz"));
        QTest::keyClick(f.field, Qt::Key_Escape);
        // Escape now restores the value committed by Return, "Acme", not "Beton AG" from before.
        QCOMPARE(f.field->text(), QStringLiteral("Acme"));
        QCOMPARE(committed.size(), 1);
        QCOMPARE(committed.last().first().toString(), QStringLiteral("Acme"));
    }

    // A choice in the drop-down commits exactly once, with the chosen text already in the box
    // (the list closing and the matching text each report the end of the same edit).
    void listChoiceCommitsOnce()
    {
        ComboFieldFixture f(QStringLiteral("Zeta"));
        QStringList seenInBox;
        // This lambda reads the box at the moment committed fires, which shows whether the chosen
        // text is already in place.
        connect(f.field, &ComboField::committed, f.field,
                [&](const QString&) { seenInBox << f.field->lineEdit()->text(); });
        QSignalSpy committed(f.field, &ComboField::committed);

        QTest::mouseClick(f.field->lineEdit(), Qt::LeftButton);
        f.field->showPopup();
        QAbstractItemView* list = f.field->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(committed.size(), 0);
        // Model row 1 is "Beton AG", the second item the fixture set.
        const QRect item = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(!list->isVisible());
        QTest::qWait(50); // any late commit from the list closing would land here
        QCOMPARE(committed.size(), 1);
        QCOMPARE(committed.first().first().toString(), QStringLiteral("Beton AG"));
        QCOMPARE(seenInBox, QStringList{QStringLiteral("Beton AG")});
    }

    // A refreshed list never disturbs what is being typed, and an outside value never
    // overwrites the box while it is being edited.
    void refreshesLeaveTypingAlone()
    {
        // Braces are needed here: with parentheses, f(QString()) would declare a function instead
        // of a fixture.
        ComboFieldFixture f{QString()};
        QTest::mouseClick(f.field->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(f.field, QStringLiteral("Zet"));
        f.field->setItems({QStringLiteral("Acme"), QStringLiteral("Delta")});
        QCOMPARE(f.field->text(), QStringLiteral("Zet"));
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(f.field->items(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Delta")}));
        f.field->setText(QStringLiteral("From outside"));
        QCOMPARE(f.field->text(), QStringLiteral("Zet"));
        QTest::keyClicks(f.field, QStringLiteral("a"));
        QCOMPARE(f.field->text(), QStringLiteral("Zeta"));

        // Moving focus to next ends the edit. Only after that does an outside setText show in the
        // box.
        f.next->setFocus();
        QTRY_VERIFY(!f.field->isEditing());
        f.field->setText(QStringLiteral("Delta"));
        QCOMPARE(f.field->text(), QStringLiteral("Delta"));
    }

    // The wheel over the box never steps to another value.
    void wheelLeavesTheValue()
    {
        ComboFieldFixture f(QStringLiteral("Acme"));
        QSignalSpy committed(f.field, &ComboField::committed);
        const QPoint centre = f.field->rect().center();
        // An angle delta of -120 is one notch down, given in eighths of a degree. The event goes
        // straight to the field, so the pointer position plays no part.
        QWheelEvent wheel(centre, f.field->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.field, &wheel);
        QCOMPARE(f.field->text(), QStringLiteral("Acme"));
        QCOMPARE(committed.size(), 0);
    }
};

QTEST_MAIN(TestComboField)
#include "TestComboField.moc"

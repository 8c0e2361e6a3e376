/*
 * Tests the settings view and its window with Qt Test. Each test function gets its own
 * TestSettingsStore, made in init and dropped in cleanup. Each test then builds a fresh
 * SettingsView or SettingsWindow and finds its controls by object name, which is the AppSettings
 * key they edit. Checks go both ways: clicks and slider moves must reach AppSettings::instance(),
 * and values written straight to AppSettings must reach the open view. The tests cover remembering
 * the chosen tab, falling back to General, dimming the snap row, slider readouts, segmented
 * choices, captions, reset to defaults, closing, and reuse of one window.
 */
#include "Foundation/AppSettings.h"
#include "Shell/SettingsWindow.h"
#include "TestSettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private:
    // Replaced before every test function and data row and released after it, so no stored value
    // carries over between tests; the tests never use it directly and read and write through
    // AppSettings::instance().
    std::unique_ptr<TestSettingsStore> m_settings;

    static AppSettings& settings() { return AppSettings::instance(); }

    // findChild searches every descendant, not just direct children, and returns the first widget
    // of type T with that object name. On a miss it records a test failure naming the control and
    // then returns null.
    template <typename T> static T* control(const SettingsView& view, const QString& name)
    {
        T* widget = view.findChild<T*>(name);
        if (!widget)
            QTest::qFail(qPrintable(QStringLiteral("no control ") + name), __FILE__, __LINE__);
        return widget;
    }

    // Readouts and captions are QLabels named after their key plus a suffix, such as
    // "recentDrawingsListed.readout" or "restoreLastSession.caption".
    static QString text(const SettingsView& view, const QString& name) { return control<QLabel>(view, name)->text(); }

    // A segmented choice is a widget named by its key whose QPushButton children carry the choice
    // titles. Returns the first button whose text matches exactly, or null when no title matches.
    static QPushButton* segment(const SettingsView& view, const QString& key, const QString& title)
    {
        for (QPushButton* button : control<QWidget>(view, key)->findChildren<QPushButton*>()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    }

    // Gives the titles of every checked button, in child order. An empty list means no choice
    // matches the stored value; more than one entry would mean the group lets several stay
    // checked.
    static QStringList checkedSegments(const SettingsView& view, const QString& key)
    {
        QStringList out;
        for (QPushButton* button : control<QWidget>(view, key)->findChildren<QPushButton*>()) {
            if (button->isChecked())
                out.append(button->text());
        }
        return out;
    }

private slots:
    void init() { m_settings = std::make_unique<TestSettingsStore>(); }
    void cleanup() { m_settings.reset(); }

    // Each row pairs a tab with the exact lower-case string that must end up stored under
    // settingsTabKey.
    void choosingATabWritesSettingsTab_data()
    {
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<QString>("stored");
        QTest::newRow("general") << SettingsTab::general << "general";
        QTest::newRow("viewing") << SettingsTab::viewing << "viewing";
        QTest::newRow("drawing") << SettingsTab::drawing << "drawing";
        QTest::newRow("library") << SettingsTab::library << "library";
    }

    void choosingATabWritesSettingsTab()
    {
        QFETCH(SettingsTab, tab);
        QFETCH(QString, stored);
        if (tab == SettingsTab::general) // start elsewhere so that the click changes something
            settings().setValue(AppSettings::settingsTabKey, QStringLiteral("library"));
        SettingsView view;
        view.show();
        QTest::mouseClick(view.tabButton(tab), Qt::LeftButton);
        QCOMPARE(settings().value(AppSettings::settingsTabKey).toString(), stored);
        QCOMPARE(view.selectedTab(), tab);
        // Exactly one tab button is checked: the one just clicked.
        for (SettingsTab other : SettingsView::allTabs())
            QCOMPARE(view.tabButton(other)->isChecked(), other == tab);

        // A later window opens on the same tab.
        SettingsView later;
        QCOMPARE(later.selectedTab(), tab);
    }

    // None of these rows is one of the four lower-case tab names: a missing key, an unknown name,
    // a name differing only in case, and a value that is a number rather than a string.
    void storedTabOutsideTheFourOpensGeneral_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("unknown") << QVariant(QStringLiteral("advanced"));
        QTest::newRow("wrong case") << QVariant(QStringLiteral("Viewing"));
        QTest::newRow("number") << QVariant(2.0);
    }

    void storedTabOutsideTheFourOpensGeneral()
    {
        QFETCH(QVariant, stored);
        // The absent row leaves the key unset instead of storing an invalid QVariant.
        if (stored.isValid())
            settings().setValue(AppSettings::settingsTabKey, stored);
        SettingsView view;
        QCOMPARE(view.selectedTab(), SettingsTab::general);
        QVERIFY(view.tabButton(SettingsTab::general)->isChecked());
    }

    void snappingOffDisablesTheSnapDistanceRow()
    {
        // A non-default distance is stored first, so the test can show that turning snapping off
        // leaves both the slider and the stored distance alone.
        settings().setValue(AppSettings::snapDistanceViewPointsKey, 14.0);
        SettingsView view;
        auto* snap = control<QCheckBox>(view, AppSettings::snapToLineworkKey);
        auto* distance = control<QSlider>(view, AppSettings::snapDistanceViewPointsKey);
        // The dimming is a QGraphicsOpacityEffect on the row; qobject_cast gives null for any
        // other effect, and the QVERIFY below catches that.
        auto* dim = qobject_cast<QGraphicsOpacityEffect*>(view.snapDistanceRow()->graphicsEffect());
        QVERIFY(snap && distance && dim);
        // With a fresh store, snapping starts on and the row is fully opaque and enabled.
        QVERIFY(snap->isChecked());
        QVERIFY(view.snapDistanceRow()->isEnabled());
        QCOMPARE(dim->opacity(), 1.0);

        // click() toggles the box and emits its signals like a user click, so the view writes
        // false to the store and then disables the row and dims it to 0.4.
        snap->click();
        QCOMPARE(settings().value(AppSettings::snapToLineworkKey), QVariant(false));
        QVERIFY(!view.snapDistanceRow()->isEnabled());
        QVERIFY(!distance->isEnabled());
        QCOMPARE(dim->opacity(), 0.4);
        QCOMPARE(distance->value(), 14);
        QCOMPARE(settings().snapDistanceViewPoints(), 14.0);

        // Turned back on elsewhere (the status bar writes the same key): the row follows.
        settings().setValue(AppSettings::snapToLineworkKey, true);
        // The view follows changes made to the store itself, not only its own clicks.
        QVERIFY(snap->isChecked());
        QVERIFY(distance->isEnabled());
        QCOMPARE(dim->opacity(), 1.0);
    }

    void slidersWriteAndReadOut()
    {
        SettingsView view;
        auto* recent = control<QSlider>(view, AppSettings::recentDrawingsListedKey);
        // A fresh store gives 20 drawings.
        QCOMPARE(recent->value(), 20);
        QCOMPARE(text(view, "recentDrawingsListed.readout"), QStringLiteral("20 drawings"));
        // setValue emits valueChanged, and the view stores the number as a double (12 becomes
        // 12.0).
        recent->setValue(12);
        QCOMPARE(settings().value(AppSettings::recentDrawingsListedKey).toDouble(), 12.0);
        QCOMPARE(text(view, "recentDrawingsListed.readout"), QStringLiteral("12 drawings"));

        // Stored values outside a slider's range: the wheel readout shows what is stored.
        settings().setValue(AppSettings::wheelZoomStepPercentKey, 30.0);
        QCOMPARE(text(view, "wheelZoomStepPercent.readout"), QStringLiteral("30% per notch"));
        // QSlider clamps a value to its range, so the handle sits at 16 while the readout reports
        // the stored 30.
        QCOMPARE(control<QSlider>(view, AppSettings::wheelZoomStepPercentKey)->value(), 16);
        settings().setValue(AppSettings::snapDistanceViewPointsKey, 12.7);
        // The readout rounds the stored distance: 12.7 becomes 13.
        QCOMPARE(text(view, "snapDistanceViewPoints.readout"), QStringLiteral("13 px"));
        // ... while the recent-drawings readout shows the number in force.
        settings().setValue(AppSettings::recentDrawingsListedKey, 100.0);
        // The readout shows 40, not the stored 100, unlike the wheel readout above.
        QCOMPARE(text(view, "recentDrawingsListed.readout"), QStringLiteral("40 drawings"));
    }

    void segmentsWriteTheirValues()
    {
        SettingsView view;
        // A fresh store selects 15°, and exactly one segment is checked.
        QCOMPARE(checkedSegments(view, AppSettings::angleLockStepDegreesKey), QStringList{"15°"});
        // Clicking a segment stores its numeric value, 22.5, not its title.
        segment(view, AppSettings::angleLockStepDegreesKey, "22.5°")->click();
        QCOMPARE(settings().value(AppSettings::angleLockStepDegreesKey).toDouble(), 22.5);
        QCOMPARE(checkedSegments(view, AppSettings::angleLockStepDegreesKey), QStringList{"22.5°"});
        // A step that is none of the choices shows none.
        settings().setValue(AppSettings::angleLockStepDegreesKey, 20.0);
        QCOMPARE(checkedSegments(view, AppSettings::angleLockStepDegreesKey), QStringList{});

        // Stored values are lower-case identifiers, not titles: "Continuous" is stored as
        // "continuous" and "Scroll" as "scroll".
        QCOMPARE(checkedSegments(view, AppSettings::pageDisplayModeKey), QStringList{"Page by page"});
        segment(view, AppSettings::pageDisplayModeKey, "Continuous")->click();
        QCOMPARE(settings().value(AppSettings::pageDisplayModeKey).toString(), QStringLiteral("continuous"));
        segment(view, AppSettings::wheelActionKey, "Scroll")->click();
        QCOMPARE(settings().value(AppSettings::wheelActionKey).toString(), QStringLiteral("scroll"));
    }

    void captionsFollowTheirControls()
    {
        SettingsView view;
        QCOMPARE(text(view, "restoreLastSession.caption"),
                 QStringLiteral("Opening the app brings back the drawings that were open when it closed."));
        // Clicking turns the option off; the caption is rewritten from the new value.
        control<QCheckBox>(view, AppSettings::restoreLastSessionKey)->click();
        QCOMPARE(settings().value(AppSettings::restoreLastSessionKey), QVariant(false));
        QCOMPARE(text(view, "restoreLastSession.caption"),
                 QStringLiteral("Opening the app shows the drawings window."));

        QCOMPARE(text(view, "wheelZoomReversed.caption"), QStringLiteral("Scrolling up zooms in."));
        // This caption depends on two settings. With the default zoom action and no reversal it
        // reads "Scrolling up zooms in."; after switching to Scroll and reversing, it names Ctrl.
        segment(view, AppSettings::wheelActionKey, "Scroll")->click();
        control<QCheckBox>(view, AppSettings::wheelZoomReversedKey)->click();
        QCOMPARE(text(view, "wheelZoomReversed.caption"), QStringLiteral("Scrolling up zooms out while Ctrl is held."));
        QCOMPARE(text(view, "wheelAction.caption"),
                 QStringLiteral("The wheel moves the sheet up and down. Hold Ctrl and the wheel to zoom."));
    }

    void resetReturnsEveryControlAndKeepsTheTab()
    {
        // This key is set before the view exists and is not one the reset clears. It must survive
        // the reset and still show as the folder label's tooltip.
        settings().setValue(QStringLiteral("detailLibraryFolder"), QStringLiteral("/srv/details"));
        SettingsView view;
        // Moving to the Drawing tab lets the test check that reset neither moves the tab nor
        // clears its stored value.
        QTest::mouseClick(view.tabButton(SettingsTab::drawing), Qt::LeftButton);
        control<QCheckBox>(view, AppSettings::snapToLineworkKey)->click();
        control<QCheckBox>(view, AppSettings::angleLockKey)->click();
        control<QSlider>(view, AppSettings::recentDrawingsListedKey)->setValue(33);
        segment(view, AppSettings::wheelActionKey, "Scroll")->click();

        // Every setting the window edits is stored; a key of another part of the program too.
        const QStringList resetKeys{
            "restoreLastSession", "recentDrawingsListed",   "pageDisplayMode", "wheelAction", "wheelZoomStepPercent",
            "wheelZoomReversed",  "snapDistanceViewPoints", "snapToLinework",  "angleLock",   "angleLockStepDegrees"};
        // The rest of these edits make sure every key in resetKeys has been written at least once;
        // the loop below checks that before the reset.
        segment(view, AppSettings::pageDisplayModeKey, "Continuous")->click();
        control<QSlider>(view, AppSettings::wheelZoomStepPercentKey)->setValue(12);
        control<QCheckBox>(view, AppSettings::wheelZoomReversedKey)->click();
        control<QSlider>(view, AppSettings::snapDistanceViewPointsKey)->setValue(20);
        segment(view, AppSettings::angleLockStepDegreesKey, "45°")->click();
        control<QCheckBox>(view, AppSettings::restoreLastSessionKey)->click();
        // Written straight to the store as a key this window does not edit; reset must leave it at
        // 300.
        settings().setValue(QStringLiteral("rightPanelWidth"), 300.0);
        for (const QString& key : resetKeys)
            QVERIFY2(settings().contains(key), qPrintable(key));

        // Reset removes each edited key from the store instead of writing defaults, and every
        // control then shows its default again.
        control<QPushButton>(view, "resetToDefaults")->click();
        for (const QString& key : resetKeys)
            QVERIFY2(!settings().contains(key), qPrintable(key));
        QCOMPARE(settings().value(QStringLiteral("rightPanelWidth")).toDouble(), 300.0);
        QCOMPARE(view.selectedTab(), SettingsTab::drawing);
        QCOMPARE(settings().value(AppSettings::settingsTabKey).toString(), QStringLiteral("drawing"));
        // After reset, snapping is back on and the snap row is enabled again.
        QVERIFY(control<QCheckBox>(view, AppSettings::snapToLineworkKey)->isChecked());
        QVERIFY(view.snapDistanceRow()->isEnabled());
        QVERIFY(!control<QCheckBox>(view, AppSettings::angleLockKey)->isChecked());
        QCOMPARE(control<QSlider>(view, AppSettings::recentDrawingsListedKey)->value(), 20);
        QCOMPARE(checkedSegments(view, AppSettings::wheelActionKey), QStringList{"Zoom"});
        QCOMPARE(checkedSegments(view, AppSettings::pageDisplayModeKey), QStringList{"Page by page"});
        QCOMPARE(checkedSegments(view, AppSettings::angleLockStepDegreesKey), QStringList{"15°"});
        QCOMPARE(text(view, "wheelZoomStepPercent.readout"), QStringLiteral("8% per notch"));
        QCOMPARE(text(view, "snapDistanceViewPoints.readout"), QStringLiteral("10 px"));
        QVERIFY(!control<QCheckBox>(view, AppSettings::wheelZoomReversedKey)->isChecked());
        QVERIFY(control<QCheckBox>(view, AppSettings::restoreLastSessionKey)->isChecked());
        QCOMPARE(settings().value(QStringLiteral("detailLibraryFolder")).toString(), QStringLiteral("/srv/details"));
        QCOMPARE(control<QLabel>(view, "detailLibraryFolder")->toolTip(), QStringLiteral("/srv/details"));
    }

    // Escape closes the window, wherever the keyboard is in it; so does its Close button.
    void escapeOrCloseClosesTheWindow()
    {
        // SettingsWindow is not itself the top-level widget; window() gives the widget that is
        // shown and hidden.
        SettingsWindow window;
        window.show();
        QWidget* shown = window.window();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QTest::mouseClick(window.view()->tabButton(SettingsTab::viewing), Qt::LeftButton);
        // Escape goes to whatever has keyboard focus inside the window, falling back to the
        // top-level widget when nothing does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key_Escape);
        QVERIFY(!shown->isVisible());

        // Shown again, the same window is reused, so its Close button can be looked up on it.
        window.show();
        auto* close = shown->findChild<QPushButton*>(QStringLiteral("close"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!shown->isVisible());
    }

    void windowIsMadeOnceAndKeepsItsSizeOnEveryTab()
    {
        SettingsWindow window;
        window.show();
        QWidget* first = window.window();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(first->width(), 620);
        QStringList tabTitles;
        for (SettingsTab tab : SettingsView::allTabs())
            tabTitles.append(window.view()->tabButton(tab)->text());
        QCOMPARE(tabTitles, (QStringList{"General", "Viewing", "Drawing", "Library"}));
        QCOMPARE(window.view()->selectedTab(), SettingsTab::general);
        // The size after the first show is the reference; clicking through all four tabs must not
        // change it.
        const QSize size = first->size();
        for (SettingsTab tab : SettingsView::allTabs()) {
            QTest::mouseClick(window.view()->tabButton(tab), Qt::LeftButton);
            QCOMPARE(first->size(), size);
        }
        // Closing and showing again gives the same top-level widget, still on Library, the last
        // tab clicked in allTabs order.
        first->close();
        window.show();
        QCOMPARE(window.window(), first);
        QCOMPARE(window.view()->selectedTab(), SettingsTab::library);
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in order. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSettingsWindow)
#include "TestSettingsWindow.moc"

/*
 * Checks how AppSettings reads stored values: defaults from an empty store, numbers rounded or
 * pinned to a range, strings and Booleans taken only in their exact form, types kept through the
 * settings file, one change signal per real change, and which keys a reset removes. init() makes a
 * new TestSettingsStore before every test function, so each test starts from the store that makes.
 * The data-driven number test writes through setValue and reads back through the typed getter for
 * that key.
 */
#include "Foundation/AppSettings.h"
#include "TestSettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

class TestAppSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;
    // All reads and writes go through the shared instance, not through the test's own store
    // object.
    AppSettings& settings() { return AppSettings::instance(); }

private slots:
    void init()
    {
        m_store = std::make_unique<TestSettingsStore>();
    }

    void emptyStoreGivesDefaults()
    {
        QCOMPARE(settings().restoresLastSession(), true);
        QCOMPARE(settings().recentDrawingsListed(), 20);
        QCOMPARE(settings().pageDisplay(), AppSettings::PageDisplay::pageByPage);
        QCOMPARE(settings().wheelAction(), AppSettings::WheelAction::zoom);
        QCOMPARE(settings().wheelZoomStepPercent(), 8.0);
        QCOMPARE(settings().wheelZoomReversed(), false);
        QCOMPARE(settings().snapToLinework(), true);
        QCOMPARE(settings().snapDistanceViewPoints(), 10.0);
        QCOMPARE(settings().angleLock(), false);
        QCOMPARE(settings().angleLockStepDegrees(), 15.0);
        QCOMPARE(settings().settingsTab(), QStringLiteral("general"));
    }

    // Recent drawings round to the nearest whole number and are pinned to 5–40: 4.4 → 4 → 5, 5.5 →
    // 6, 100 → 40. A negative value is pinned to 5, while 0 or a string gives the default 20. The
    // zoom step is pinned to 2–16 without rounding, and 0 gives 8. Snap distance is pinned to
    // 4–24, and 0 or infinity gives 10. For the angle step, 5, 22.5 and 90 are kept, while 20, 0
    // and a Boolean give 15.
    void numbersInForce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expected");
        const QString recent = AppSettings::recentDrawingsListedKey;
        const QString step = AppSettings::wheelZoomStepPercentKey;
        const QString snap = AppSettings::snapDistanceViewPointsKey;
        const QString angle = AppSettings::angleLockStepDegreesKey;
        QTest::newRow("recent 4.4") << recent << QVariant(4.4) << 5.0;
        QTest::newRow("recent -3") << recent << QVariant(-3) << 5.0;
        QTest::newRow("recent 5") << recent << QVariant(5) << 5.0;
        QTest::newRow("recent 5.4") << recent << QVariant(5.4) << 5.0;
        QTest::newRow("recent 5.5") << recent << QVariant(5.5) << 6.0;
        QTest::newRow("recent 40.4") << recent << QVariant(40.4) << 40.0;
        QTest::newRow("recent 100") << recent << QVariant(100) << 40.0;
        QTest::newRow("recent 0") << recent << QVariant(0) << 20.0;
        QTest::newRow("recent string") << recent << QVariant(QStringLiteral("30")) << 20.0;
        QTest::newRow("step 1") << step << QVariant(1) << 2.0;
        QTest::newRow("step -5") << step << QVariant(-5) << 2.0;
        QTest::newRow("step 2.5") << step << QVariant(2.5) << 2.5;
        QTest::newRow("step 12") << step << QVariant(12) << 12.0;
        QTest::newRow("step 16") << step << QVariant(16) << 16.0;
        QTest::newRow("step 30") << step << QVariant(30) << 16.0;
        QTest::newRow("step 0") << step << QVariant(0) << 8.0;
        QTest::newRow("snap 3") << snap << QVariant(3) << 4.0;
        QTest::newRow("snap 12.7") << snap << QVariant(12.7) << 12.7;
        QTest::newRow("snap 24.5") << snap << QVariant(24.5) << 24.0;
        QTest::newRow("snap 0") << snap << QVariant(0) << 10.0;
        QTest::newRow("snap infinite") << snap << QVariant(std::numeric_limits<double>::infinity()) << 10.0;
        QTest::newRow("angle 20") << angle << QVariant(20) << 15.0;
        QTest::newRow("angle 0") << angle << QVariant(0) << 15.0;
        QTest::newRow("angle 22.5") << angle << QVariant(22.5) << 22.5;
        QTest::newRow("angle 90") << angle << QVariant(90) << 90.0;
        QTest::newRow("angle 5") << angle << QVariant(5) << 5.0;
        QTest::newRow("angle boolean") << angle << QVariant(true) << 15.0;
    }

    void numbersInForce()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(double, expected);
        settings().setValue(key, stored);
        double actual = 0;
        // Picks the getter by key; any other key is treated as the angle step.
        if (key == AppSettings::recentDrawingsListedKey)
            actual = settings().recentDrawingsListed();
        else if (key == AppSettings::wheelZoomStepPercentKey)
            actual = settings().wheelZoomStepPercent();
        else if (key == AppSettings::snapDistanceViewPointsKey)
            actual = settings().snapDistanceViewPoints();
        else
            actual = settings().angleLockStepDegrees();
        QCOMPARE(actual, expected);
    }

    // Rounding takes halves away from zero (6.5 → 7, 39.5 → 40). NaN gives the default 20, but
    // negative infinity is pinned to 5 rather than defaulted.
    void recentListedRule()
    {
        QCOMPARE(AppSettings::recentListed(39.5), 40);
        QCOMPARE(AppSettings::recentListed(6.5), 7); // halves away from zero
        QCOMPARE(AppSettings::recentListed(std::nan("")), 20);
        QCOMPARE(AppSettings::recentListed(-std::numeric_limits<double>::infinity()), 5);
    }

    // Enum strings match only in lower case: "Continuous" and "Scroll" fall back to page-by-page
    // and zoom.
    void stringsAndBooleansInForce()
    {
        settings().setValue(AppSettings::pageDisplayModeKey, QStringLiteral("Continuous"));
        QCOMPARE(settings().pageDisplay(), AppSettings::PageDisplay::pageByPage);
        settings().setValue(AppSettings::pageDisplayModeKey, QStringLiteral("continuous"));
        QCOMPARE(settings().pageDisplay(), AppSettings::PageDisplay::continuous);
        settings().setValue(AppSettings::wheelActionKey, QStringLiteral("Scroll"));
        QCOMPARE(settings().wheelAction(), AppSettings::WheelAction::zoom);
        settings().setValue(AppSettings::wheelActionKey, QStringLiteral("scroll"));
        QCOMPARE(settings().wheelAction(), AppSettings::WheelAction::scroll);

        // A Boolean key holding a string counts as its default.
        settings().setValue(AppSettings::restoreLastSessionKey, QStringLiteral("false"));
        QCOMPARE(settings().restoresLastSession(), true);
        settings().setValue(AppSettings::angleLockKey, QStringLiteral("true"));
        QCOMPARE(settings().angleLock(), false);
        // An integer 0 is not a Boolean either, so snapping stays at its default of on until a
        // real false is stored.
        settings().setValue(AppSettings::snapToLineworkKey, 0);
        QCOMPARE(settings().snapToLinework(), true);
        settings().setValue(AppSettings::snapToLineworkKey, false);
        QCOMPARE(settings().snapToLinework(), false);
        // wheelZoomReversed takes the store's own Boolean reading.
        settings().setValue(AppSettings::wheelZoomReversedKey, QStringLiteral("yes"));
        QCOMPARE(settings().wheelZoomReversed(), true);
        settings().setValue(AppSettings::wheelZoomReversedKey, 0);
        QCOMPARE(settings().wheelZoomReversed(), false);

        // The settings tab matches case-sensitively, so "Drawing" falls back to "general".
        settings().setValue(AppSettings::settingsTabKey, QStringLiteral("drawing"));
        QCOMPARE(settings().settingsTab(), QStringLiteral("drawing"));
        settings().setValue(AppSettings::settingsTabKey, QStringLiteral("Drawing"));
        QCOMPARE(settings().settingsTab(), QStringLiteral("general"));
    }

    void typesSurviveTheFile()
    {
        settings().setValue(AppSettings::angleLockKey, true);
        settings().setValue(AppSettings::restoreLastSessionKey, QStringLiteral("false"));
        settings().setValue(AppSettings::snapDistanceViewPointsKey, 12.7);
        settings().setValue(AppSettings::pageDisplayModeKey, QStringLiteral("continuous"));
        // useStore on the same path reopens the file, so every read below comes back from disk.
        const QString path = m_store->path();
        // Reopen the same file: the types come back as written.
        AppSettings::instance().useStore(path);
        QVERIFY(QFile::exists(path));
        // The Boolean stays a Boolean, and the string "false" stays a string that still reads as
        // the default true.
        QCOMPARE(settings().value(AppSettings::angleLockKey).typeId(), int(QMetaType::Bool));
        QCOMPARE(settings().angleLock(), true);
        QCOMPARE(settings().restoresLastSession(), true); // still a string
        QCOMPARE(settings().snapDistanceViewPoints(), 12.7);
        QCOMPARE(settings().pageDisplay(), AppSettings::PageDisplay::continuous);
    }

    void writesEmitChangedOnce()
    {
        // The spy records the key name with each change.
        QSignalSpy spy(&settings(), &AppSettings::changed);
        settings().setValue(AppSettings::wheelActionKey, QStringLiteral("scroll"));
        // Writing the value already stored emits nothing more.
        settings().setValue(AppSettings::wheelActionKey, QStringLiteral("scroll"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), AppSettings::wheelActionKey);
        settings().remove(AppSettings::wheelActionKey);
        // Removing a key already gone emits nothing, so two removals add one signal.
        settings().remove(AppSettings::wheelActionKey);
        QCOMPARE(spy.count(), 2);
    }

    void resetRemovesExactlyTheSettingsKeys()
    {
        const QStringList reset = AppSettings::resetKeys();
        // Exactly these ten keys, in this order; the settings tab, library folder, panel width and
        // session paths are left out.
        QCOMPARE(reset, (QStringList{"restoreLastSession", "recentDrawingsListed", "pageDisplayMode", "wheelAction",
                                     "wheelZoomStepPercent", "wheelZoomReversed", "snapDistanceViewPoints",
                                     "snapToLinework", "angleLock", "angleLockStepDegrees"}));
        // Every reset key is set first, so the reset emits one change per key, ten in all.
        for (const QString& key : reset)
            settings().setValue(key, 1);
        const QStringList kept{"settingsTab", "detailLibraryFolder", "rightPanelWidth", "lastSessionPaths"};
        for (const QString& key : kept)
            settings().setValue(key, QStringLiteral("kept"));

        QSignalSpy spy(&settings(), &AppSettings::changed);
        settings().resetToDefaults();
        QCOMPARE(spy.count(), reset.size());
        for (const QString& key : reset)
            QVERIFY2(!settings().contains(key), qPrintable(key));
        for (const QString& key : kept)
            QCOMPARE(settings().value(key).toString(), QStringLiteral("kept"));
        // With the keys gone, the getters fall back to their defaults.
        QCOMPARE(settings().wheelZoomStepPercent(), 8.0);
        QCOMPARE(settings().restoresLastSession(), true);
    }
};

// Runs under a core application, since no widgets are made.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "TestAppSettings.moc"

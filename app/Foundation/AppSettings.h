#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

// The user settings: their keys, defaults, the rules that turn a stored value into the
// value in force, and the reset. There is no in-memory copy of the values in force: every
// reader asks at the moment of use, so a change (a reset included) takes effect at once.
//
// Values are kept in a JSON file so that a Boolean stays a Boolean and a number a number
// (the plain settings formats on Linux store strings only). All writes go through the one
// object, which emits changed(key) after a key's stored value changed.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    enum class PageDisplay { pageByPage, continuous };
    enum class WheelAction { zoom, scroll };

    // Stored names of the enumerations.
    static QString toString(PageDisplay value);
    static QString toString(WheelAction value);

    // Keys, as stored.
    static inline const QString settingsTabKey = QStringLiteral("settingsTab");
    static inline const QString restoreLastSessionKey = QStringLiteral("restoreLastSession");
    static inline const QString recentDrawingsListedKey = QStringLiteral("recentDrawingsListed");
    static inline const QString pageDisplayModeKey = QStringLiteral("pageDisplayMode");
    static inline const QString wheelActionKey = QStringLiteral("wheelAction");
    static inline const QString wheelZoomStepPercentKey = QStringLiteral("wheelZoomStepPercent");
    static inline const QString wheelZoomReversedKey = QStringLiteral("wheelZoomReversed");
    static inline const QString snapToLineworkKey = QStringLiteral("snapToLinework");
    static inline const QString snapDistanceViewPointsKey = QStringLiteral("snapDistanceViewPoints");
    static inline const QString angleLockKey = QStringLiteral("angleLock");
    static inline const QString angleLockStepDegreesKey = QStringLiteral("angleLockStepDegrees");

    // The keys "Reset to defaults" removes, in the order it removes them.
    static QStringList resetKeys();

    // The program's one settings object, on the user's store unless useStore() was called.
    static AppSettings& instance();

    // Points the settings at another store file (a JSON file; created on first write).
    // Tests use this so that they never read or write the user's settings.
    void useStore(const QString& filePath);
    QString storePath() const;

    // Raw access to any key of the program. setValue() and remove() emit changed(key) when
    // the stored value actually changes.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // The store's own readings: a number is 0 when the key is absent or holds no finite
    // number; a Boolean reading takes true, non-zero numbers and the strings "true", "yes"
    // and non-zero integers as true.
    double number(const QString& key) const;
    bool boolReading(const QString& key) const;

    // Values in force.
    QString settingsTab() const;
    bool restoresLastSession() const;
    int recentDrawingsListed() const;
    PageDisplay pageDisplay() const;
    WheelAction wheelAction() const;
    double wheelZoomStepPercent() const;
    bool wheelZoomReversed() const;
    bool snapToLinework() const;
    double snapDistanceViewPoints() const;
    bool angleLock() const;
    double angleLockStepDegrees() const;

    // The rules, for a stored number x.
    // recentDrawingsListed: 0 gives 20; otherwise clamped to 5...40 and rounded, halves away from zero.
    static int recentListed(double x);
    // wheelZoomStepPercent: 0 gives 8; 2 or less gives 2; above 16 gives 16; otherwise x.
    static double wheelZoomStep(double x);
    // snapDistanceViewPoints: 0 gives 10; 4 or less gives 4; above 24 gives 24; otherwise x.
    static double snapDistance(double x);
    // angleLockStepDegrees: 90, 45, 30, 22.5, 15, 10 or 5 as they are; anything else 15.
    static double angleLockStep(double x);

    // Removes the keys of resetKeys(); every other key stays.
    void resetToDefaults();

signals:
    void changed(const QString& key);

private:
    AppSettings();
    ~AppSettings() override;

    QSettings& store() const;
    // The stored Boolean itself, or fallback when the key is absent or holds no Boolean.
    bool storedBool(const QString& key, bool fallback) const;

    mutable std::unique_ptr<QSettings> m_store;
};

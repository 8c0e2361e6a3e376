/*
 * Keeps settings in a JSON file through a custom QSettings format and turns raw stored values into
 * the values in force. The store opens lazily on first use or is replaced by useStore(). Every
 * getter reads it afresh and applies a fixed rule (allowed strings, strict Booleans or numeric
 * clamps), so a missing or malformed value yields the default. Writes go through setValue() and
 * remove(), which emit changed(key) only on a real change, and the reset removes its listed keys
 * one at a time.
 */
#include "AppSettings.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>

#include <cmath>

namespace {

// A settings file as one JSON object, so that stored values keep their types.
bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    // An empty or whitespace-only file reads as an empty store rather than as a format error.
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Returning false makes QSettings treat the file as unreadable; a JSON array or a scalar at
    // the top level counts as invalid too.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    // Nested JSON objects and arrays arrive as variant maps and lists.
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    // A failed write (negative byte count) reports failure to QSettings.
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    // The function-local static registers the format once per process; later calls return the same
    // format id.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

bool isNumber(const QVariant& v)
{
    // Only integer and floating types count; a Bool or a numeric string is not a number here, so
    // number() reads it as 0.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

QString AppSettings::toString(PageDisplay value)
{
    return value == PageDisplay::continuous ? QStringLiteral("continuous") : QStringLiteral("pageByPage");
}

QString AppSettings::toString(WheelAction value)
{
    return value == WheelAction::scroll ? QStringLiteral("scroll") : QStringLiteral("zoom");
}

QStringList AppSettings::resetKeys()
{
    // The settings tab key is not listed, so a reset leaves the last opened tab in place.
    return {restoreLastSessionKey,   recentDrawingsListedKey,   pageDisplayModeKey, wheelActionKey,
            wheelZoomStepPercentKey, wheelZoomReversedKey,      snapDistanceViewPointsKey,
            snapToLineworkKey,       angleLockKey,              angleLockStepDegreesKey};
}

AppSettings& AppSettings::instance()
{
    // Never destroyed: views may still read settings while the application shuts down.
    static AppSettings* settings = new AppSettings();
    return *settings;
}

AppSettings::AppSettings() = default;

QSettings& AppSettings::store() const
{
    // The user's store is opened on first use, so that a test that points the settings
    // elsewhere first never opens it at all.
    if (!m_store)
        m_store = std::make_unique<QSettings>(jsonFormat(), QSettings::UserScope, QStringLiteral("Ambrelith"),
                                              QStringLiteral("Ambrelith"));
    return *m_store;
}

// Defined here, where QSettings is a complete type, because the unique_ptr member needs that to
// delete the store.
AppSettings::~AppSettings() = default;

void AppSettings::useStore(const QString& filePath)
{
    // Flushes pending writes to the old file before it is replaced.
    if (m_store)
        m_store->sync();
    m_store = std::make_unique<QSettings>(filePath, jsonFormat());
}

QString AppSettings::storePath() const
{
    return store().fileName();
}

QVariant AppSettings::value(const QString& key) const
{
    return store().value(key);
}

bool AppSettings::contains(const QString& key) const
{
    return store().contains(key);
}

void AppSettings::setValue(const QString& key, const QVariant& value)
{
    const QVariant old = store().value(key);
    // The type is compared as well as the value: storing the double 1.0 over the int 1 still emits
    // changed(). The value is written even when it is the same.
    const bool same = store().contains(key) && old.typeId() == value.typeId() && old == value;
    store().setValue(key, value);
    if (!same)
        emit changed(key);
}

void AppSettings::remove(const QString& key)
{
    // Removing an absent key neither writes nor emits.
    if (!store().contains(key))
        return;
    store().remove(key);
    emit changed(key);
}

double AppSettings::number(const QString& key) const
{
    const QVariant v = store().value(key);
    // A string such as "12" is not a number here and reads as 0, which each rule then maps to its
    // default.
    if (!isNumber(v))
        return 0;
    const double x = v.toDouble();
    // A value another tool wrote that is not a finite number counts as absent.
    return std::isfinite(x) ? x : 0;
}

bool AppSettings::boolReading(const QString& key) const
{
    const QVariant v = store().value(key);
    // A Boolean comes first; numbers follow, where 0.5 counts as true because any non-zero value
    // does.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    // Trimmed and case-insensitive: " Yes " is true, "on" is false, "2" is true and "0" is false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const long long n = s.toLongLong(&ok);
        return ok && n != 0;
    }
    return false;
}

bool AppSettings::storedBool(const QString& key, bool fallback) const
{
    const QVariant v = store().value(key);
    // A string "true" or the number 1 is not a Boolean here, so either gives the fallback.
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

QString AppSettings::settingsTab() const
{
    const QVariant v = store().value(settingsTabKey);
    // Only the four known tab names are accepted; any other value, or any other type, opens the
    // general tab.
    if (v.typeId() == QMetaType::QString) {
        const QString tab = v.toString();
        if (tab == QLatin1String("general") || tab == QLatin1String("viewing") || tab == QLatin1String("drawing")
            || tab == QLatin1String("library"))
            return tab;
    }
    return QStringLiteral("general");
}

bool AppSettings::restoresLastSession() const
{
    return storedBool(restoreLastSessionKey, true);
}

int AppSettings::recentDrawingsListed() const
{
    return recentListed(number(recentDrawingsListedKey));
}

AppSettings::PageDisplay AppSettings::pageDisplay() const
{
    const QVariant v = store().value(pageDisplayModeKey);
    // Only the exact string "continuous" selects continuous display; any other value falls back to
    // page by page.
    if (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("continuous"))
        return PageDisplay::continuous;
    return PageDisplay::pageByPage;
}

AppSettings::WheelAction AppSettings::wheelAction() const
{
    const QVariant v = store().value(wheelActionKey);
    if (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("scroll"))
        return WheelAction::scroll;
    return WheelAction::zoom;
}

double AppSettings::wheelZoomStepPercent() const
{
    return wheelZoomStep(number(wheelZoomStepPercentKey));
}

bool AppSettings::wheelZoomReversed() const
{
    return boolReading(wheelZoomReversedKey);
}

bool AppSettings::snapToLinework() const
{
    return storedBool(snapToLineworkKey, true);
}

double AppSettings::snapDistanceViewPoints() const
{
    return snapDistance(number(snapDistanceViewPointsKey));
}

bool AppSettings::angleLock() const
{
    return storedBool(angleLockKey, false);
}

double AppSettings::angleLockStepDegrees() const
{
    return angleLockStep(number(angleLockStepDegreesKey));
}

int AppSettings::recentListed(double x)
{
    // NaN and 0 both mean unset; a negative number falls through to the lower bound.
    if (x == 0 || std::isnan(x))
        return 20;
    // The upper bound is applied first: 100 gives 40, 12.5 gives 13, 5.4 rounds to 5, 3 or -1
    // gives 5, and infinity gives 40.
    const double y = x > 40 ? 40 : x;
    if (x <= 5)
        return 5;
    return int(std::round(y)); // std::round rounds halves away from zero
}

double AppSettings::wheelZoomStep(double x)
{
    if (x == 0 || std::isnan(x))
        return 8;
    if (x <= 2)
        return 2;
    if (x > 16)
        return 16;
    return x;
}

double AppSettings::snapDistance(double x)
{
    if (x == 0 || std::isnan(x))
        return 10;
    if (x <= 4)
        return 4;
    if (x > 24)
        return 24;
    return x;
}

double AppSettings::angleLockStep(double x)
{
    // Exact comparison: 22.4 or 15.0001 gives 15.
    for (double step : {90.0, 45.0, 30.0, 22.5, 15.0, 10.0, 5.0}) {
        if (x == step)
            return step;
    }
    return 15;
}

void AppSettings::resetToDefaults()
{
    // Each remove() emits changed() only for a key that was stored.
    for (const QString& key : resetKeys())
        remove(key);
}

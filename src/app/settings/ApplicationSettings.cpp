/*
 * Each read or write goes through a short-lived QSettings object; both writers end in
 * storeSetting, which skips a write that would change nothing.
 */
#include "app/settings/ApplicationSettings.h"

namespace quenwick::app {

QString readStringSetting(QAnyStringView key, const QString& defaultValue)
{
    const QSettings settings;
    return settings.contains(key) ? settings.value(key).toString() : defaultValue;
}

void writeSetting(QAnyStringView key, const QString& value)
{
    QSettings settings;
    storeSetting(settings, key, value);
}

void writeSwitchSetting(QAnyStringView key, bool value)
{
    QSettings settings;
    storeSetting(settings, key, value);
}

void storeSetting(QSettings& settings, QAnyStringView key, const QVariant& value)
{
    if (settings.contains(key)) {
        const QVariant stored = settings.value(key);
        // A stored text "true" and the boolean true differ in type, so their texts are compared;
        // they match and nothing is written.
        const bool same = stored.metaType() == value.metaType() ? stored == value
                                                                 : stored.toString() == value.toString();
        if (same) {
            return;
        }
    }
    settings.setValue(key, value);
}

}  // namespace quenwick::app

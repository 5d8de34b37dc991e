/*
 * Builds the persistent-settings keys of search components and resolves each component's settings
 * map from them. Reading goes through readComponentSettings, which probes QSettings for one
 * default key after another and falls back from the newest place to the oldest. Writing goes
 * through writeConfigurationValue, which builds the same key, so both sides meet at one entry. The
 * remaining helpers turn registration data into the variant maps the modifier pipeline is made of.
 */
#include "app/configuration/ConfigurationSettings.h"

#include "app/settings/ApplicationSettings.h"

#include <QtCore/QSettings>

#include <optional>

namespace quenwick::app {

namespace configuration_settings_detail {

// Tells an absent entry from a stored empty text: the empty text counts as found and stops the
// fallbacks in readComponentSettings.
std::optional<QString> storedText(const QSettings& settings, const QString& key)
{
    if (!settings.contains(key)) {
        return std::nullopt;
    }
    return settings.value(key).toString();
}

}  // namespace configuration_settings_detail

QString configurationSettingsKey(QStringView group, QStringView id, QStringView key)
{
    // One pass, so a placeholder inside an id or a key stays as it is.
    return QStringLiteral("configuration/%1/%2/%3").arg(group, id, key);
}

void writeConfigurationValue(QStringView group, QStringView id, QStringView key, const QString& value)
{
    QSettings settings;
    storeSetting(settings, configurationSettingsKey(group, id, key), value);
}

QVariantMap readComponentSettings(QStringView group, const std::string& id, const std::vector<std::string>& aliases,
                                  const SettingsMap& defaultSettings,
                                  const std::map<std::string, std::string>& legacySettingKeys)
{
    using configuration_settings_detail::storedText;
    QSettings settings;
    const QString ownId = QString::fromStdString(id);
    QVariantMap resolved;
    for (const auto& [key, defaultValue] : defaultSettings) {
        const QString settingKey = QString::fromStdString(key);
        const QString ownKey = configurationSettingsKey(group, ownId, settingKey);
        std::optional<QString> value = storedText(settings, ownKey);
        // Runs only while nothing is found, so an own entry is not overwritten and the first alias
        // in list order wins.
        for (auto alias = aliases.begin(); !value && alias != aliases.end(); ++alias) {
            value = storedText(settings, configurationSettingsKey(group, QString::fromStdString(*alias), settingKey));
            if (value) {
                // Later reads then stop at the own id; the alias's entry itself stays in place.
                settings.setValue(ownKey, *value);
            }
        }
        // A legacy value is not copied forward, so this lookup repeats until an own entry is
        // written.
        if (const auto legacy = legacySettingKeys.find(key); !value && legacy != legacySettingKeys.end()) {
            value = storedText(settings, QString::fromStdString(legacy->second));
        }
        resolved.insert(settingKey, value.value_or(QString::fromStdString(defaultValue)));
    }
    return resolved;
}

QVariantMap toVariantMap(const SettingsMap& settings)
{
    QVariantMap map;
    for (const auto& [key, value] : settings) {
        map.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    return map;
}

QVariantMap makeModifierPass(const InputMutatorRegistration& registration, const QVariantMap& settings)
{
    return {{QStringLiteral("id"), QString::fromStdString(registration.id)}, {QStringLiteral("settings"), settings}};
}

}  // namespace quenwick::app

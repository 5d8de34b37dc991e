#pragma once

#include "search/registry/SearchRegistration.h"
#include "search/settings/SettingsMap.h"

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariantMap>

#include <map>
#include <string>
#include <vector>

// Where the settings of the search's components live: one text per setting
// under "configuration/<group>/<component id>/<key>", the group being
// "search", "mutation" or "evaluation".
namespace quenwick::app {

QString configurationSettingsKey(QStringView group, QStringView id, QStringView key);

void writeConfigurationValue(QStringView group, QStringView id, QStringView key, const QString& value);

// Each default key of a component, from the first place that holds it: its
// own id's entry, an alias's entry (copied forward to its own id), the key
// an older settings layout used, or else the default.
QVariantMap readComponentSettings(QStringView group, const std::string& id, const std::vector<std::string>& aliases,
                                  const SettingsMap& defaultSettings,
                                  const std::map<std::string, std::string>& legacySettingKeys);

template <class Component>
QVariantMap readRegistrationSettings(QStringView group, const SearchComponentRegistration<Component>& registration)
{
    return readComponentSettings(group, registration.id, registration.aliases, registration.defaultSettings,
                                 registration.legacySettingKeys);
}

QVariantMap toVariantMap(const SettingsMap& settings);

// {"id": the registration's own id, "settings": the map}.
QVariantMap makeModifierPass(const InputMutatorRegistration& registration, const QVariantMap& settings);

}  // namespace quenwick::app

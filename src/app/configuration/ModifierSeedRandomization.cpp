/*
 * Draws fresh seeds for the modifier passes that have a seed setting, then saves the pipeline once
 * if at least one changed.
 */
#include "app/configuration/SearchConfigurationStore.h"

#include <random>

namespace quenwick::app {

bool SearchConfigurationStore::randomizeModifierSeeds(std::uint32_t seed)
{
    std::mt19937 generator(seed);
    bool changed = false;
    const QString seedKey = QStringLiteral("seed");
    const QString settingsKey = QStringLiteral("settings");
    for (QVariant& entry : modifierPasses_) {
        QVariantMap pass = entry.toMap();
        QVariantMap settings = pass.value(settingsKey).toMap();
        if (!settings.contains(seedKey)) {
            continue;
        }
        std::uint32_t value = static_cast<std::uint32_t>(generator());
        // A draw equal to the present seed moves on by one, so the text differs; 4294967295 wraps
        // to 0.
        if (QString::number(value) == settings.value(seedKey).toString()) {
            ++value;
        }
        settings.insert(seedKey, QString::number(value));
        // Both maps are copies; without the two write-backs the list would keep the old seed.
        pass.insert(settingsKey, settings);
        entry = pass;
        changed = true;
    }
    if (changed) {
        saveModifierPasses();
    }
    return changed;
}

}  // namespace quenwick::app

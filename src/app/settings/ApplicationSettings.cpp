#include "app/settings/ApplicationSettings.h"

#include <QtCore/QSettings>

namespace quenwick::app {

QString readStringSetting(QAnyStringView key, const QString& defaultValue)
{
    const QSettings settings;
    return settings.contains(key) ? settings.value(key).toString() : defaultValue;
}

void writeSetting(QAnyStringView key, const QString& value)
{
    QSettings settings;
    settings.setValue(key, value);
}

}  // namespace quenwick::app

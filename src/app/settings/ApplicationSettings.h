#pragma once

#include <QtCore/QAnyStringView>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One setting of the application's own settings (organisation and
// application names of the running program, native format). Every call opens
// its own settings object: nothing is cached between operations.
namespace quenwick::app {

// The stored value as text (a stored boolean reads "true" or "false"), or the
// default when the key is absent; a stored empty text is present.
QString readStringSetting(QAnyStringView key, const QString& defaultValue);

void writeSetting(QAnyStringView key, const QString& value);
void writeSwitchSetting(QAnyStringView key, bool value);

// Sets the value unless the settings hold it already (as text, for a value
// the file keeps as text): every write rewrites the whole settings file.
void storeSetting(QSettings& settings, QAnyStringView key, const QVariant& value);

}  // namespace quenwick::app

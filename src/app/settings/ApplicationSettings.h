#pragma once

#include <QtCore/QAnyStringView>
#include <QtCore/QString>

// One setting of the application's own settings (organisation and
// application names of the running program, native format). Every call opens
// its own settings object: nothing is cached between operations.
namespace quenwick::app {

// The stored value as text (a stored boolean reads "true" or "false"), or the
// default when the key is absent; a stored empty text is present.
QString readStringSetting(QAnyStringView key, const QString& defaultValue);

void writeSetting(QAnyStringView key, const QString& value);

}  // namespace quenwick::app

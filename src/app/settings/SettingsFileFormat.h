#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QIODevice>
#include <QtCore/QSettings>

// The application's settings file: sections of "key=value" lines, as Qt's
// own INI format reads and writes them, so that a file of either reads the
// same through the other. Unlike Qt's writer, a write that does not take
// every byte (a full disk) fails, and the settings object then keeps the
// former file.
namespace quenwick::app {

// Far beyond what the program writes (each of its large values is bounded
// at 16 MiB, and escaping at most quadruples one): a larger file is no
// settings file of this program and is not read.
inline constexpr qint64 kMaximumSettingsFileBytes = qint64{256} << 20;

void ParseSettingsText(QByteArrayView text, QSettings::SettingsMap& map);

// For QSettings::registerFormat: the device is the whole file. A file over
// the bound is refused.
bool ReadSettingsFile(QIODevice& device, QSettings::SettingsMap& map);
bool WriteSettingsFile(QIODevice& device, const QSettings::SettingsMap& map);

}  // namespace quenwick::app

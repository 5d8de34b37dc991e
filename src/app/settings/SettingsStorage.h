#pragma once

#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Where the program keeps its settings: the native location and file name,
// in the format of SettingsFileFormat.h.
namespace quenwick::app {

// Registered once per process.
QSettings::Format ApplicationSettingsFormat();

// The files a default settings object reads, most specific first: the
// application's and the organisation's, in the user's folder and then in
// the system's.
QStringList ApplicationSettingsFiles();

// Makes the application's format the default, then checks the files it
// would read. One that is no regular file (a FIFO would block the first
// read for ever) or is larger than any settings file the program writes is
// left untouched: the run keeps its settings in an empty folder of its own
// and starts from the defaults. Answers the message for the user, empty
// when every file is fine. Call after the application's names are set and
// before any settings object exists.
QString InstallApplicationSettings();

}  // namespace quenwick::app

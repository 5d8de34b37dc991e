#pragma once

#include <QtGui/QPalette>

namespace quenwick::app {

// The dark or light palette of the widgets the program shows (its file
// dialogs); roles it does not set keep the platform's defaults.
QPalette applicationPalette(bool darkMode);

// Installs it, only when the application object is a widgets application.
void applyApplicationPalette(bool darkMode);

}  // namespace quenwick::app

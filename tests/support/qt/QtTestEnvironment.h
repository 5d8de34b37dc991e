#pragma once

#include <QtCore/QTemporaryDir>

namespace quenwick::test {

// Points the settings and runtime folders of a Qt test run into `home`, so no
// test reads or writes the user's, and picks the offscreen platform unless
// the caller chose one. Call before the application object exists.
bool PrepareQtTestEnvironment(const QTemporaryDir& home);

}  // namespace quenwick::test

#pragma once

namespace quenwick::viewer {

// Registers the program's own item types, and the controllers' types by
// name only, in the QML module "Quenwick.Viewer" 1.0. Safe to call more than once: each type is
// registered on the first call only.
void registerQmlTypes();

}  // namespace quenwick::viewer

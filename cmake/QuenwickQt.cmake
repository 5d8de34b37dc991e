# Qt 6 for the window and its tests. Only the user-interface targets link it:
# the simulation library and the debug worker stay free of Qt.
#
# Debian 12 ships Qt 6.4, so nothing newer may be used. The QML module
# `Quenwick` (src/qml) and its Qt Quick Test runner (tests/qml) are one user;
# the application's C++ (src/app) and its QtTest suite (tests/app) the other.

# A sanitizer build leaves it out by default: Qt and the QML engine are not
# built with the sanitizers, so they would watch only the test runner, at the
# price of compiling the QML module once more.
if(QUENWICK_SANITIZE OR QUENWICK_BUILD_FUZZERS)
  set(QUENWICK_USER_INTERFACE_BY_DEFAULT OFF)
else()
  set(QUENWICK_USER_INTERFACE_BY_DEFAULT ON)
endif()
option(QUENWICK_BUILD_USER_INTERFACE "Build the QML user interface and its tests (needs Qt 6.4)"
  ${QUENWICK_USER_INTERFACE_BY_DEFAULT})

if(QUENWICK_BUILD_USER_INTERFACE)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Concurrent Gui Qml Quick QuickControls2 QuickTest Test)
endif()

# The application's C++ is ours and instrumented like the rest of it, so the
# sanitizer build keeps it and its tests; Qt itself links uninstrumented.
option(QUENWICK_BUILD_APPLICATION "Build the application's C++ and its tests (needs Qt 6.4)" ON)

if(QUENWICK_BUILD_APPLICATION)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Quick3D Test)
endif()

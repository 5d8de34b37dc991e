# Qt 6 for the window and its tests. Only the user-interface targets link it:
# the simulation library and the debug worker stay free of Qt.
#
# Debian 12 ships Qt 6.4, so nothing newer may be used. The QML module
# `Quenwick` (src/qml) and its Qt Quick Test runner (tests/qml) are its first
# users; the application's C++ adds the components it needs to this list.

option(QUENWICK_BUILD_USER_INTERFACE "Build the QML user interface and its tests (needs Qt 6.4)" ON)

if(QUENWICK_BUILD_USER_INTERFACE)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Qml Quick QuickControls2 QuickTest)
endif()

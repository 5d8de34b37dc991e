import QtQuick

// A square, frameless button for glyphs over panels and the 3D view.
ThemedButton {
    flat: true
    implicitWidth: 34
    implicitHeight: 34
    leftPadding: 6
    rightPadding: 6
    topPadding: 4
    bottomPadding: 4
}

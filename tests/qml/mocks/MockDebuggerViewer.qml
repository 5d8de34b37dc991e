import QtQuick

// The race viewer's members that the debugger panel uses.
QtObject {
    property var simulationDebugger: null
    property bool loaded: true
    property bool loading: false
    property int startCount: 0
    property int pauseCount: 0

    function startSimulationDebugger() { startCount += 1; return true }
    function pause() { pauseCount += 1 }
}

import QtQuick

// The main window as the viewport's overlays see it.
QtObject {
    property string renderMode: "textured"
    property real measuredFps: 59.6
    property bool rayTracingEnabled: renderMode === "textured-rt"
    property int telemetryEditorOpenings: 0
    // The keys the window's manual-drive handler was offered, "+key" on a press, "-key" on a release.
    property var manualKeys: []

    function handleManualKey(event, active) {
        manualKeys = manualKeys.concat([(active ? "+" : "-") + event.key])
    }

    function runColor(index) {
        const colours = ["#ff8a3d", "#3d8dff", "#63c77b", "#c57aeb", "#e7c24f", "#54c7c1"]
        return colours[Math.max(0, Math.floor(index)) % colours.length]
    }

    function openTelemetryEditor() {
        telemetryEditorOpenings += 1
    }
}

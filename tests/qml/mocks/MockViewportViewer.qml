import QtQuick

// The race viewer as the viewport and its overlays see it. Calls are
// recorded; the manual drive starts only when `manualDriveStarts` is set.
QtObject {
    id: viewer

    property bool loaded: false
    property bool loading: false
    property string statusText: "No map loaded"
    property int runCount: 0
    property var runOptions: []
    property string selectedRunId: ""
    property int selectedRunIndex: -1
    property var runPoses: []
    property vector3d carPosition: Qt.vector3d(10, 2, -4)
    property quaternion carRotation: Qt.quaternion(1, 0, 0, 0)
    property int cameraPreset: 1
    property bool carCameraAvailable: false
    property vector3d carCameraPosition: Qt.vector3d(10, 6, 8)
    property quaternion carCameraRotation: Qt.quaternion(1, 0, 0, 0)
    property vector3d carCameraTarget: Qt.vector3d(10, 2, -4)
    property real carCameraFieldOfView: 70
    property bool hideSelectedCar: cameraPreset === 3 && carCameraAvailable
    property string telemetryScript: "Camera {camera.x:2}"
    property int timeMs: 0
    property var checkpointSplits: []
    property bool playing: false
    property bool takeOverOnInput: false
    property bool manualDriving: false
    property bool manualLeft: false
    property bool manualRight: false
    property bool manualAccelerate: false
    property bool manualBrake: false
    property var trajectoryPaths: []
    readonly property int trajectoryCount: trajectoryPaths.length
    property var trajectoryRuns: ({})
    property bool previews: false
    property real visualTriangleCount: 0
    property real visualBatchCount: 0
    property var visualMaterials: []
    property var visualBatches: []
    property var carEllipsoids: []
    property var ellipsoidFilledGeometries: []
    property var ellipsoidWireGeometry: null
    property var selectedEllipsoidFilledGeometry: null
    property var trackFilledGeometry: null
    property var trackWireGeometry: null
    property bool manualDriveStarts: false
    property var calls: []

    signal sceneChanged()
    signal runsChanged()
    signal selectedRunChanged()

    onSelectedRunIdChanged: selectedRunChanged()
    onRunOptionsChanged: runsChanged()

    function record(name, args) {
        calls = calls.concat([{ name: name, args: Array.prototype.slice.call(args) }])
    }

    function callsOf(name) {
        return calls.filter(call => call.name === name)
    }

    function hasTrajectoryForRun(runId) { return trajectoryRuns[runId] !== undefined }
    function trajectoryVisibleForRun(runId) { return trajectoryRuns[runId] === true }
    function setTrajectoryVisibleForRun(runId, visible) { record("setTrajectoryVisibleForRun", arguments) }
    function hasPreviewTrajectories() { return previews }
    function clearPreviewTrajectories() { record("clearPreviewTrajectories", arguments) }
    function jumpToStart() { record("jumpToStart", arguments) }
    function jumpToEnd() { record("jumpToEnd", arguments) }
    function togglePlayback() { record("togglePlayback", arguments) }
    function releaseManualInputs() { record("releaseManualInputs", arguments) }
    function stopManualDrive() {
        record("stopManualDrive", arguments)
        manualDriving = false
    }
    function startManualDrive() {
        record("startManualDrive", arguments)
        if (manualDriveStarts)
            manualDriving = true
    }
    function renderTelemetry(script, cameraPosition) {
        return script.replace("{camera.x:2}", cameraPosition.x.toFixed(2))
    }
    function cameraClipPlanes(position, distance) {
        return Qt.vector2d(0.05, 5000)
    }
}

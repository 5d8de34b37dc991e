import QtQuick
import Quenwick.Viewer
import "Registry.js" as Registry

// The search controller as the settings kit uses it: its properties, and
// slots that record each call and answer as the controller does (store a
// changed value and publish a new map or list; ignore the rest).
QtObject {
    id: controller

    property bool running: false
    property var calls: []

    readonly property var searchAlgorithmOptions: Registry.searchAlgorithmOptions
    readonly property var modifierOptions: Registry.modifierOptions
    readonly property var evaluationTargetOptions: Registry.evaluationTargetOptions
    property string searchAlgorithmId: "basic-brute-force"
    property string evaluationTargetId: "velocity"
    property var searchAlgorithmSettings: ({ autoPromoteBest: "false" })
    property var evaluationTargetSettings: Registry.copy(Registry.evaluationDefaults[evaluationTargetId] || {})
    property var modifierPasses: []
    property bool customVolumeDrawing: false
    property var cuboidTargets: MockCuboidTargetModel {}
    property var customVolumeTargets: MockCustomVolumeTargetModel {}
    property var poseTargets: MockPoseTargetModel {}

    function record(name, args) {
        calls.push([name].concat(Array.prototype.slice.call(args)))
    }

    function callsOf(name) {
        return calls.filter(call => call[0] === name).map(call => call.slice(1))
    }

    function changed(settings, key, value) {
        if (!(key in settings) || settings[key] === value)
            return null
        const updated = Registry.copy(settings)
        updated[key] = value
        return updated
    }

    function setSearchAlgorithmSetting(key, value) {
        record("setSearchAlgorithmSetting", arguments)
        const updated = changed(searchAlgorithmSettings, key, value)
        if (updated)
            searchAlgorithmSettings = updated
    }

    function setEvaluationTargetSetting(key, value) {
        record("setEvaluationTargetSetting", arguments)
        const updated = changed(evaluationTargetSettings, key, value)
        if (updated)
            evaluationTargetSettings = updated
    }

    function modifierKnown(id) {
        return Registry.modifierDefaults[id] !== undefined
    }

    function addModifierPass(id) {
        record("addModifierPass", arguments)
        if (modifierKnown(id))
            modifierPasses = modifierPasses.concat([{ id: id, settings: Registry.copy(Registry.modifierDefaults[id]) }])
    }

    function removeModifierPass(index) {
        record("removeModifierPass", arguments)
        if (index >= 0 && index < modifierPasses.length)
            modifierPasses = modifierPasses.filter((pass, position) => position !== index)
    }

    function moveModifierPass(fromIndex, toIndex) {
        record("moveModifierPass", arguments)
        const count = modifierPasses.length
        if (fromIndex === toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count)
            return
        const passes = modifierPasses.slice()
        passes.splice(toIndex, 0, passes.splice(fromIndex, 1)[0])
        modifierPasses = passes
    }

    function setModifierPassId(index, id) {
        record("setModifierPassId", arguments)
        if (index < 0 || index >= modifierPasses.length || !modifierKnown(id) || modifierPasses[index].id === id)
            return
        const passes = modifierPasses.slice()
        passes[index] = { id: id, settings: Registry.copy(Registry.modifierDefaults[id]) }
        modifierPasses = passes
    }

    function setModifierPassSetting(index, key, value) {
        record("setModifierPassSetting", arguments)
        if (index < 0 || index >= modifierPasses.length)
            return
        const updated = changed(modifierPasses[index].settings, key, value)
        if (!updated)
            return
        const passes = modifierPasses.slice()
        passes[index] = { id: passes[index].id, settings: updated }
        modifierPasses = passes
    }

    function focusSelectedPoseTarget() { record("focusSelectedPoseTarget", arguments) }
    function focusSelectedCuboid() { record("focusSelectedCuboid", arguments) }
    function focusSelectedCustomVolume() { record("focusSelectedCustomVolume", arguments) }

    function beginCustomVolumeDrawing() {
        record("beginCustomVolumeDrawing", arguments)
        if (evaluationTargetId !== "custom-volume-entry-time" || !customVolumeTargets.editingEnabled || customVolumeDrawing)
            return
        customVolumeTargets.startDrawing()
        customVolumeDrawing = true
    }

    function finishCustomVolumeDrawing() {
        record("finishCustomVolumeDrawing", arguments)
        if (!customVolumeDrawing || !customVolumeTargets.selectedTarget.valid)
            return
        customVolumeTargets.endDrawing(true)
        customVolumeDrawing = false
    }

    function cancelCustomVolumeDrawing() {
        record("cancelCustomVolumeDrawing", arguments)
        customVolumeTargets.endDrawing(false)
        customVolumeDrawing = false
    }

    function targetModel(kindId) {
        const kind = TargetKinds.kinds.find(row => row.id === kindId)
        return kind ? controller[kind.modelProperty] : null
    }

    onEvaluationTargetIdChanged: evaluationTargetSettings = Registry.copy(Registry.evaluationDefaults[evaluationTargetId] || {})
    onRunningChanged: {
        if (running)
            cancelCustomVolumeDrawing()
        for (const kind of TargetKinds.kinds)
            controller[kind.modelProperty].editingEnabled = !running
    }
}

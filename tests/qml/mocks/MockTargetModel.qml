import QtQuick

// What the three target models share, as the settings pages use it: a list of
// records with one selected, edits that record the call, refuse while editing
// is off and publish the whole list anew.
QtObject {
    id: model

    property var targets: []
    property int selectedIndex: 0
    property int maximumCount: 256
    property bool editingEnabled: true
    property string namePrefix: "Target"
    property var calls: []
    property int nextId: 1
    readonly property int count: targets.length
    readonly property var selectedTarget: selectedIndex >= 0 && selectedIndex < targets.length
        ? targets[selectedIndex] : ({})

    function record(name, args) {
        calls.push([name].concat(Array.prototype.slice.call(args)))
    }

    function callsOf(name) {
        return calls.filter(call => call[0] === name).map(call => call.slice(1))
    }

    function inRange(index) {
        return index >= 0 && index < targets.length
    }

    function publish(records, index) {
        targets = records.map((target, position) => Object.assign({}, target, { selected: position === index }))
        selectedIndex = index
    }

    function replaced(index, changes) {
        const records = targets.slice()
        records[index] = Object.assign({}, records[index], changes)
        publish(records, selectedIndex)
    }

    function newName() {
        const taken = targets.map(target => target.name.toLowerCase())
        let number = 1
        while (taken.indexOf((namePrefix + " " + number).toLowerCase()) >= 0)
            ++number
        return namePrefix + " " + number
    }

    function append(target) {
        target.id = "target-" + nextId++
        target.name = target.name || newName()
        publish(targets.concat([target]), targets.length)
        return targets.length - 1
    }

    function selectTarget(index) {
        record("selectTarget", arguments)
        if (!editingEnabled || !inRange(index) || index === selectedIndex)
            return false
        publish(targets, index)
        return true
    }

    function removeTarget(index) {
        record("removeTarget", arguments)
        if (!editingEnabled || !inRange(index) || targets.length === 1)
            return false
        const records = targets.filter((target, position) => position !== index)
        const selection = index < selectedIndex ? selectedIndex - 1 : Math.min(selectedIndex, records.length - 1)
        publish(records, selection)
        return true
    }

    function duplicateSelected() {
        record("duplicateSelected", arguments)
        if (!editingEnabled || !inRange(selectedIndex) || targets.length >= maximumCount)
            return -1
        return append(Object.assign({}, selectedTarget, { name: "" }))
    }

    function setName(index, name) {
        record("setName", arguments)
        const trimmed = String(name).trim().slice(0, 80)
        if (!editingEnabled || !inRange(index) || trimmed === "" || trimmed === targets[index].name)
            return false
        replaced(index, { name: trimmed })
        return true
    }

    function acceptedNumber(value) {
        const number = Number(value)
        return value !== "" && isFinite(number) && Math.abs(number) <= 10000000 ? number : null
    }
}

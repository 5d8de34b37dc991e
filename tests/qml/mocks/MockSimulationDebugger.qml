import QtQuick

// The debugger model's members that the debugger panel reads and calls,
// with a paused session on a three-line file; calls are recorded.
QtObject {
    property bool available: true
    property bool preparing: false
    property bool active: true
    property bool running: false
    property bool stepping: false
    property bool compiling: false
    property bool loadingReplay: false
    property bool canStepSource: true
    property bool canStepTick: true
    property bool hasEdits: false
    property bool darkMode: false
    property string statusText: "Paused at Step.cpp:2."
    property string editError: ""
    property string selectedFilePath: "src/engine/physics/Step.cpp"
    property string activeFilePath: "src/engine/physics/Step.cpp"
    property int activeLine: 2
    property var executionTick: 57
    property var fileEntries: [
        { path: "src", name: "src", depth: 0, directory: true, expanded: true, modified: true, breakpoint: true, selected: false },
        { path: "src/engine/physics/Step.cpp", name: "Step<&>.cpp", depth: 1, directory: false, expanded: false,
          modified: true, breakpoint: true, selected: true, active: true }
    ]
    property var lines: [
        { number: 1, text: "void Step()", original: "void Step()", highlighted: "<pre>void Step()</pre>", active: false,
          breakpoint: false, modified: false, inserted: false, editable: true, inlineValue: "" },
        { number: 2, text: "    speed += 1;", original: "    speed += 1;", highlighted: "<pre>    speed += 1;</pre>",
          active: true, breakpoint: true, modified: false, inserted: false, editable: true, inlineValue: "speed = 3" },
        { number: 3, text: "}", original: "}", highlighted: "<pre>}</pre>", active: false, breakpoint: false,
          modified: false, inserted: false, editable: false, inlineValue: "" }
    ]
    property var debugOutput: []
    property var calls: []

    signal executionChanged()
    signal sourceLocationRequested(int line)

    function record(name, args) { calls = calls.concat([{ name: name, args: args }]) }
    function selectFile(path) { record("selectFile", [path]); return true }
    function toggleFolder(path) { record("toggleFolder", [path]) }
    function updateLine(number, text) { record("updateLine", [number, text]); return true }
    function insertLineAfter(number) { record("insertLineAfter", [number]); return -1 }
    function deleteLine(number) { record("deleteLine", [number]); return true }
    function toggleBreakpoint(path, number) { record("toggleBreakpoint", [path, number]); return true }
    function clearDebugOutput() { record("clearDebugOutput", []) }
    function openDebugOutput(index) { record("openDebugOutput", [index]); return true }
    function resetEdits() { record("resetEdits", []) }
    function stepSubstep() { record("stepSubstep", []); return true }
    function stepSourceLine() { record("stepSourceLine", []); return true }
    function stepTick() { record("stepTick", []); return true }
}

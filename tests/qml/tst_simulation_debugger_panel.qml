import QtQuick
import QtTest
import Quenwick
import "mocks"

// The debugger panel: its controls against a recorded model, the real model
// in its unavailable state, and screenshots of both.
Item {
    id: scene
    width: 520
    height: 780

    Component {
        id: mockDebugger
        MockSimulationDebugger {}
    }
    Component {
        id: mockViewer
        MockDebuggerViewer {}
    }
    Component {
        id: panelComponent
        SimulationDebuggerPanel {
            width: scene.width
            height: scene.height
        }
    }

    QuenwickTestCase {
        name: "SimulationDebuggerPanel"

        function makePanel(debuggerModel) {
            // The model and the viewer outlive the test's panel, as they do in the window.
            const viewer = mockViewer.createObject(scene, { simulationDebugger: debuggerModel })
            return createTemporaryObject(panelComponent, scene, { viewer: viewer })
        }

        function child(panel, name) {
            const found = findChild(panel, name)
            verify(found, name)
            return found
        }

        function test_stepButtonsFollowTheModel() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            verify(child(panel, "debuggerTickStepButton").enabled)
            mouseClick(child(panel, "debuggerTickStepButton"))
            mouseClick(child(panel, "debuggerSourceLineStepButton"))
            mouseClick(child(panel, "debuggerSubstepForwardButton"))
            compare(model.calls.map(call => call.name), ["stepTick", "stepSourceLine", "stepSubstep"])
            model.canStepSource = false
            model.canStepTick = false
            verify(!child(panel, "debuggerSubstepForwardButton").enabled)
            verify(!child(panel, "debuggerTickStepButton").enabled)
        }

        function test_restartNeedsALoadedMapAndAnAvailableDebugger() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            const restart = child(panel, "restartLiveSimulationButton")
            verify(restart.enabled)
            mouseClick(restart)
            compare(panel.viewer.startCount, 1)
            panel.viewer.loading = true
            verify(!restart.enabled)
            panel.viewer.loading = false
            model.available = false
            verify(!restart.enabled)
        }

        function test_resetNeedsEditsAndCancelsFirst() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            const reset = child(panel, "resetLiveEditsButton")
            verify(!reset.enabled)
            panel.hasDraftEdit = true
            verify(reset.enabled)
            panel.hasDraftEdit = false
            model.hasEdits = true
            mouseClick(reset)
            compare(model.calls[model.calls.length - 1].name, "resetEdits")
        }

        function test_expansionIsRequestedNotTaken() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            const requests = createTemporaryObject(signalSpyComponent, scene, { target: panel, signalName: "expansionRequested" })
            const button = child(panel, "toggleCodeEditorExpansionButton")
            compare(button.text, "\u26f6")
            mouseClick(button)
            compare(requests.signalArguments[0][0], true)
            verify(!panel.expanded)
            panel.expanded = true
            compare(button.text, "\u2715")
            compare(button.Accessible.name, "Restore code panel")
        }

        function test_loadingReplayShowsTheWarningInstead() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            model.statusText = "Loading scenario in the Reference engine..."
            model.loadingReplay = true
            verify(child(panel, "referenceLoadingWarning").visible)
            verify(!child(panel, "simulationDebuggerStatusText").visible)
            compare(child(panel, "referenceLoadingWarningText").text, "Loading scenario in the Reference engine...")
        }

        function test_sourceNamesAlternateColoursWhenEditedWithBreakpoints() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            const styled = panel.sourceName(model.fileEntries[1])
            verify(styled.startsWith("<font color=\"" + AppTheme.codeBreakpoint + "\">S</font>"))
            verify(styled.indexOf("&lt;") > 0 && styled.indexOf("&amp;") > 0)
            compare(panel.sourceName({ name: "A.cpp", modified: true, breakpoint: false }), "A.cpp")
        }

        function test_outputRowsOpenTheirLocation() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            verify(child(panel, "simulationDebugOutputEmptyState").visible)
            verify(!child(panel, "clearSimulationDebugOutputButton").enabled)
            model.debugOutput = [{ sequence: 1, message: "speed 3", tick: 57, context: "tick step",
                                   path: "src/engine/physics/Step.cpp", line: 2, location: "Step.cpp:2" }]
            verify(!child(panel, "simulationDebugOutputEmptyState").visible)
            const list = child(panel, "simulationDebugOutput")
            waitForRendering(list)
            mouseClick(list.itemAtIndex(0))
            compare(model.calls[model.calls.length - 1].name, "openDebugOutput")
            mouseClick(child(panel, "clearSimulationDebugOutputButton"))
            compare(model.calls[model.calls.length - 1].name, "clearDebugOutput")
        }

        function test_aClickOnTheGutterTogglesAtOnce() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            const code = child(panel, "simulationCodeViewer")
            waitForRendering(code)
            mouseClick(code.itemAtIndex(0), 8, 14)
            compare(model.calls[0].name, "toggleBreakpoint")
            compare(model.calls[0].args, ["src/engine/physics/Step.cpp", 1])
        }

        function test_editingCommitsOnReturnAndOpensTheNextLine() {
            const model = mockDebugger.createObject(scene)
            const panel = makePanel(model)
            const code = child(panel, "simulationCodeViewer")
            waitForRendering(code)
            const line = code.itemAtIndex(1)
            line.beginEdit()
            verify(line.editing)
            compare(panel.editingLine, line)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            verify(panel.hasDraftEdit)
            keyClick(Qt.Key_Return)
            compare(model.calls[0].name, "updateLine")
            compare(model.calls[0].args, [2, "    speed += 1;x"])
            compare(model.calls[1].name, "insertLineAfter")
        }

        function test_theRealModelUnavailable() {
            verify(unavailableSimulationDebugger)
            tryVerify(() => !unavailableSimulationDebugger.preparing, 10000)
            const panel = makePanel(unavailableSimulationDebugger)
            compare(child(panel, "simulationDebuggerStatusText").text,
                    "Native source debugging requires the reference worker, LLDB, and a terminal bridge.")
            verify(!child(panel, "restartLiveSimulationButton").enabled)
            verify(!child(panel, "debuggerTickStepButton").enabled)
            verify(!child(panel, "simulationDebuggerTick").visible)
            const tree = child(panel, "simulationSourceTree")
            verify(tree.count > 3)
            const code = child(panel, "simulationCodeViewer")
            verify(code.count > 10)
            waitForRendering(panel)
            if (screenshotDirectory !== "") {
                grabImage(panel).save(screenshotDirectory + "/simulation-debugger-unavailable.png")
            }
        }

        function test_screenshotOfAPausedSession() {
            if (screenshotDirectory === "")
                skip("no screenshot folder")
            const model = mockDebugger.createObject(scene)
            model.debugOutput = [{ sequence: 1, message: "speed 3", tick: 57, context: "tick step",
                                   path: "src/engine/physics/Step.cpp", line: 2, location: "Step.cpp:2" }]
            const panel = makePanel(model)
            waitForRendering(panel)
            grabImage(panel).save(screenshotDirectory + "/simulation-debugger-paused.png")
        }

        property Component signalSpyComponent: Component { SignalSpy {} }
    }
}

import QtQuick
import QtTest

// The test case of this suite. Tests run once the window is shown, and a QML
// warning inside a test function fails it (see QmlWarningGuard).
TestCase {
    when: windowShown

    // A panel bound to stand-ins the test made must go before them, as in the
    // window: a stand-in destroyed first turns the panel's typed properties
    // null under its live bindings. Temporary objects go in creation order.
    property var panels: []

    function createPanel(component, parent, properties) {
        const panel = createTemporaryObject(component, parent, properties)
        panels.push(panel)
        return panel
    }

    // A test case with a cleanup() of its own calls this first.
    function destroyPanels() {
        for (let i = panels.length - 1; i >= 0; --i)
            panels[i].destroy()
        panels = []
    }

    function cleanup() {
        destroyPanels()
    }

    onRunningChanged: {
        if (running)
            warningGuard.install()
    }
}

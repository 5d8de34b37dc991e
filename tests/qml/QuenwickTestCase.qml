import QtQuick
import QtTest

// The test case of this suite. Tests run once the window is shown, and a QML
// warning inside a test function fails it (see QmlWarningGuard).
TestCase {
    when: windowShown
    // What a test made goes in the reverse order, as in the window: a panel
    // before the objects it is bound to, whose typed properties would otherwise
    // turn null under live bindings. TestCase destroys in creation order.
    function qtest_destroyTemporaryObjects() {
        for (let i = qtest_temporaryObjects.length - 1; i >= 0; --i) {
            const temporaryObject = qtest_temporaryObjects[i]
            if (temporaryObject && typeof temporaryObject.destroy === "function")
                temporaryObject.destroy()
        }
        qtest_temporaryObjects = []
    }

    onRunningChanged: {
        if (running)
            warningGuard.install()
    }
}

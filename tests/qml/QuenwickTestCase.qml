import QtQuick
import QtTest

// The test case of this suite. Tests run once the window is shown, and a QML
// warning inside a test function fails it (see QmlWarningGuard).
TestCase {
    when: windowShown
    onRunningChanged: {
        if (running)
            warningGuard.install()
    }
}

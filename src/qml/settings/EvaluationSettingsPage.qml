import QtQuick
import QtQuick.Layouts

// What an evaluation-target page is: a form over the controller's settings of
// the chosen target. The controller arrives after the page is created, so
// every binding here tolerates its absence.
ColumnLayout {
    property var controller
    readonly property var settings: controller ? controller.evaluationTargetSettings : ({})
    readonly property bool running: controller ? controller.running : false

    function updateSetting(key, value) {
        controller.setEvaluationTargetSetting(key, value)
    }

    Layout.fillWidth: true
    spacing: 8
}

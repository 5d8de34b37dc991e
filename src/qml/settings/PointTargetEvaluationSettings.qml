import QtQuick

EvaluationSettingsPage {
    id: page
    objectName: "pointTargetEvaluationSettings"

    TimeWindowSettings {
        settings: page.settings
        updateSetting: page.updateSetting
        running: page.running
    }

    Vector3Settings {
        title: qsTr("Target point")
        settings: page.settings
        updateSetting: page.updateSetting
        running: page.running
    }
}

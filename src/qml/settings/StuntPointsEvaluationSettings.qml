import QtQuick

EvaluationSettingsPage {
    id: page
    objectName: "stuntPointsEvaluationSettings"

    FormTextField {
        form: page
        key: "targetTimeMs"
        label: qsTr("Target time (ms)")
        fieldObjectName: "stuntPointsTimeField"
        dragStep: 10
        minimum: 0
    }
}

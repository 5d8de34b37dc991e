import QtQuick

EvaluationSettingsPage {
    id: page
    objectName: "velocityEvaluationSettings"

    TimeWindowSettings {
        settings: page.settings
        updateSetting: page.updateSetting
        running: page.running
    }

    FormCombo {
        form: page
        key: "mode"
        fallback: "total"
        label: qsTr("Velocity objective")
        comboObjectName: "velocityModeCombo"
        options: [
            { label: qsTr("Total speed"), value: "total" },
            { label: qsTr("Projected direction"), value: "projected" }
        ]
    }

    FormSwitch {
        form: page
        key: "alignmentEnabled"
        label: qsTr("Require direction alignment")
    }

    Vector3Settings {
        title: qsTr("Direction")
        settings: page.settings
        updateSetting: page.updateSetting
        running: page.running
        xKey: "directionX"
        yKey: "directionY"
        zKey: "directionZ"
    }

    FormSlider {
        form: page
        key: "minAlignmentPercent"
        label: qsTr("Minimum alignment (%)")
        sliderObjectName: "minimumAlignmentSlider"
        from: -100
        to: 100
        suffix: "%"
    }
}

import QtQuick

PassSettingsPage {
    id: page
    objectName: "existingEventPerturbationSettings"

    FormTextField { form: page; key: "seed"; label: qsTr("Seed"); minimum: 0 }
    FormTextField { form: page; key: "minCount"; label: qsTr("Minimum event count"); minimum: 0 }
    FormTextField { form: page; key: "maxCount"; label: qsTr("Maximum event count"); minimum: 0 }
    FormTextField { form: page; key: "maxTimeShiftMs"; label: qsTr("Maximum timing shift (ms)"); minimum: 0; dragStep: 10 }
    FormCombo {
        form: page; key: "steerMode"; fallback: "delta"; label: qsTr("Steering perturbation")
        comboObjectName: "perturbationSteeringModeCombo"
        options: [{ label: qsTr("Delta"), value: "delta" }, { label: qsTr("Absolute"), value: "absolute" }]
    }
    FormTextField {
        form: page; key: "steerDeltaMin"; label: qsTr("Steering delta minimum")
        integer: false; decimals: 3; dragStep: 0.01
    }
    FormTextField {
        form: page; key: "steerDeltaMax"; label: qsTr("Steering delta maximum")
        integer: false; decimals: 3; dragStep: 0.01
    }
    FormSlider {
        form: page; key: "steerAbsoluteMin"; label: qsTr("Steering absolute minimum")
        sliderObjectName: "perturbationAbsoluteMinimumSlider"; from: -1; to: 1; stepSize: 0.01; decimals: 2
    }
    FormSlider {
        form: page; key: "steerAbsoluteMax"; label: qsTr("Steering absolute maximum")
        sliderObjectName: "perturbationAbsoluteMaximumSlider"; from: -1; to: 1; stepSize: 0.01; decimals: 2
    }
    FormSwitch { form: page; key: "toggleAccelerate"; label: qsTr("Toggle accelerate events") }
    FormSwitch { form: page; key: "toggleBrake"; label: qsTr("Toggle brake events") }
}

import QtQuick
import QtQuick.Controls.Basic

PassSettingsPage {
    id: page
    objectName: "inputInsertionSettings"

    FormTextField { form: page; key: "seed"; label: qsTr("Seed"); minimum: 0 }

    Label { text: qsTr("Steering"); font.weight: Font.Medium }
    FormSwitch { form: page; key: "steerEnabled"; label: qsTr("Enable steering insertion") }
    FormCombo {
        form: page; key: "steerMode"; fallback: "offset"; label: qsTr("Steering value mode")
        comboObjectName: "insertionSteeringModeCombo"
        options: [{ label: qsTr("Offset"), value: "offset" }, { label: qsTr("Absolute"), value: "absolute" }]
    }
    FormTextField { form: page; key: "steerMinCount"; label: qsTr("Minimum steering insertions"); minimum: 0 }
    FormTextField { form: page; key: "steerMaxCount"; label: qsTr("Maximum steering insertions"); minimum: 0 }
    FormTextField { form: page; key: "steerMaxHoldMs"; label: qsTr("Maximum steering hold (ms)"); minimum: 0; dragStep: 10 }
    FormSlider {
        form: page; key: "steerAbsoluteMin"; label: qsTr("Absolute steering minimum")
        sliderObjectName: "insertionAbsoluteMinimumSlider"; from: -1; to: 1; stepSize: 0.01; decimals: 2
    }
    FormSlider {
        form: page; key: "steerAbsoluteMax"; label: qsTr("Absolute steering maximum")
        sliderObjectName: "insertionAbsoluteMaximumSlider"; from: -1; to: 1; stepSize: 0.01; decimals: 2
    }
    FormTextField {
        form: page; key: "steerOffsetMin"; label: qsTr("Steering offset minimum")
        integer: false; decimals: 3; dragStep: 0.01
    }
    FormTextField {
        form: page; key: "steerOffsetMax"; label: qsTr("Steering offset maximum")
        integer: false; decimals: 3; dragStep: 0.01
    }

    Label { text: qsTr("Accelerate"); font.weight: Font.Medium }
    FormSwitch { form: page; key: "accelerateEnabled"; label: qsTr("Enable accelerate insertion") }
    FormTextField { form: page; key: "accelerateMinCount"; label: qsTr("Minimum accelerate insertions"); minimum: 0 }
    FormTextField { form: page; key: "accelerateMaxCount"; label: qsTr("Maximum accelerate insertions"); minimum: 0 }
    FormTextField { form: page; key: "accelerateMaxHoldMs"; label: qsTr("Maximum accelerate hold (ms)"); minimum: 0; dragStep: 10 }

    Label { text: qsTr("Brake"); font.weight: Font.Medium }
    FormSwitch { form: page; key: "brakeEnabled"; label: qsTr("Enable brake insertion") }
    FormTextField { form: page; key: "brakeMinCount"; label: qsTr("Minimum brake insertions"); minimum: 0 }
    FormTextField { form: page; key: "brakeMaxCount"; label: qsTr("Maximum brake insertions"); minimum: 0 }
    FormTextField { form: page; key: "brakeMaxHoldMs"; label: qsTr("Maximum brake hold (ms)"); minimum: 0; dragStep: 10 }
}

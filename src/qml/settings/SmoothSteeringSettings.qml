import QtQuick

PassSettingsPage {
    id: page
    objectName: "smoothSteeringSettings"

    FormTextField { form: page; key: "seed"; label: qsTr("Seed"); minimum: 0 }
    FormTextField { form: page; key: "deformationCount"; label: qsTr("Deformation count"); minimum: 1 }
    FormTextField { form: page; key: "radiusMs"; label: qsTr("Radius (ms)"); minimum: 0; dragStep: 10 }
    FormTextField {
        form: page; key: "amplitudeMin"; label: qsTr("Amplitude minimum")
        integer: false; decimals: 3; dragStep: 0.01
    }
    FormTextField {
        form: page; key: "amplitudeMax"; label: qsTr("Amplitude maximum")
        integer: false; decimals: 3; dragStep: 0.01
    }
}

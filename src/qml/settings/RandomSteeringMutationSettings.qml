import QtQuick

PassSettingsPage {
    id: page
    objectName: "randomSteeringMutationSettings"
    spacing: 8

    FormTextField { form: page; key: "seed"; label: qsTr("Seed"); minimum: 0 }
}

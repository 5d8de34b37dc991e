import QtQuick

PassSettingsPage {
    id: page
    objectName: "inputDeletionSettings"

    FormTextField { form: page; key: "seed"; label: qsTr("Seed"); minimum: 0 }
    FormSwitch { form: page; key: "steerEnabled"; label: qsTr("Delete steering events") }
    FormTextField { form: page; key: "steerMaxCount"; label: qsTr("Maximum steering deletions"); minimum: 0 }
    FormSwitch { form: page; key: "accelerateEnabled"; label: qsTr("Delete accelerate events") }
    FormTextField { form: page; key: "accelerateMaxCount"; label: qsTr("Maximum accelerate deletions"); minimum: 0 }
    FormSwitch { form: page; key: "brakeEnabled"; label: qsTr("Delete brake events") }
    FormTextField { form: page; key: "brakeMaxCount"; label: qsTr("Maximum brake deletions"); minimum: 0 }
}

import QtQuick
import QtQuick.Layouts

ColumnLayout {
    id: page
    objectName: "basicBruteForceSearchSettings"

    property var controller
    readonly property var settings: controller ? controller.searchAlgorithmSettings : ({})

    Layout.fillWidth: true

    SettingSwitch {
        objectName: "autoPromoteBestSwitch"
        label: qsTr("Promote each best result to baseline")
        checked: page.settings.autoPromoteBest === "true"
        running: page.controller ? page.controller.running : false
        onToggled: checked => page.controller.setSearchAlgorithmSetting("autoPromoteBest", checked ? "true" : "false")
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as ThemeControls

// The editor of the input-modifier pipeline: one card per pass with its
// modifier's settings page, and a row that adds a pass. Every action is one
// call of the controller; its answer comes back as a new `passes` list.
ColumnLayout {
    id: composition
    objectName: "modifierComposition"

    property var controller
    property var options: []
    property var passes: []
    readonly property int passCount: passes ? passes.length : 0
    readonly property int renderedPassCount: passRepeater.count
    readonly property int passModelCount: passModel.count
    readonly property var firstRenderedPass: passRepeater.count > 0 ? passRepeater.itemAt(0) : null
    readonly property int firstPassOptionCount: firstRenderedPass ? firstRenderedPass.optionCount : -1
    readonly property string firstPassSelectedId: firstRenderedPass ? firstRenderedPass.selectedId : ""
    readonly property bool firstPassSettingsLoaded: firstRenderedPass ? firstRenderedPass.settingsLoaded : false
    readonly property string firstPassSettingsObjectName: firstRenderedPass ? firstRenderedPass.settingsObjectName : ""
    readonly property var firstPassSettingsItem: firstRenderedPass ? firstRenderedPass.settingsItem : null
    readonly property bool firstPassSlotStyled: firstRenderedPass ? firstRenderedPass.slotStyled : false
    readonly property bool firstPassHeaderLayoutValid: firstRenderedPass ? firstRenderedPass.headerLayoutValid : false
    property int rebuildCount: 0

    function rebuildPassModel() {
        ++rebuildCount
        passModel.clear()
        for (const pass of passes)
            passModel.append({ passId: pass.id, passSettings: pass.settings })
    }

    // A list of the same length updates the cards in place, so a move or a
    // new setting keeps every card and page; any other list rebuilds them.
    function synchronizePassModel() {
        if (passModel.count !== passCount) {
            rebuildPassModel()
            return
        }
        for (let index = 0; index < passCount; ++index) {
            passModel.setProperty(index, "passId", passes[index].id)
            passModel.setProperty(index, "passSettings", passes[index].settings)
        }
    }

    function optionIndex(id) {
        for (let index = 0; index < options.length; ++index) {
            if (options[index].id === id)
                return index
        }
        return -1
    }

    function option(id) {
        const index = optionIndex(id)
        return index >= 0 ? options[index] : null
    }

    spacing: 8
    onPassesChanged: Qt.callLater(synchronizePassModel)
    Component.onCompleted: synchronizePassModel()

    QtObject {
        id: pipeline
        readonly property bool running: composition.controller ? composition.controller.running : false
    }

    ListModel {
        id: passModel
        dynamicRoles: true
    }

    Label {
        text: qsTr("Input modifier passes")
        font.weight: Font.Medium
    }

    Repeater {
        id: passRepeater
        model: passModel

        delegate: Rectangle {
            id: card

            required property int index
            required property string passId
            required property var passSettings
            readonly property var optionRecord: composition.option(passId)
            readonly property int optionCount: typeCombo.count
            readonly property string selectedId: typeCombo.currentIndex >= 0 ? String(typeCombo.currentValue) : ""
            readonly property bool settingsLoaded: pageLoader.status === Loader.Ready && pageLoader.item !== null
            readonly property string settingsObjectName: settingsLoaded ? pageLoader.item.objectName : ""
            readonly property var settingsItem: settingsLoaded ? pageLoader.item : null
            readonly property bool slotStyled: typeCombo.slotStyled === true
            readonly property bool headerLayoutValid: titleLabel.parent === header && upButton.parent === header
                && downButton.parent === header && removeButton.parent === header
                && typeCombo.parent !== header && typeCombo.width >= header.width - 1

            function showPassSettings() {
                if (pageLoader.item)
                    pageLoader.item.settings = passSettings
            }

            objectName: "modifierPass" + index
            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight + 16
            radius: 8
            color: ThemeControls.AppTheme.surfaceAlternate
            border.width: 1
            border.color: ThemeControls.AppTheme.border
            onPassSettingsChanged: showPassSettings()
            onOptionRecordChanged: showPassSettings()

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: 8
                spacing: 6

                RowLayout {
                    id: header
                    objectName: "modifierPassHeader" + card.index
                    Layout.fillWidth: true
                    spacing: 4

                    Label {
                        id: titleLabel
                        objectName: "modifierPassTitle" + card.index
                        Layout.fillWidth: true
                        text: qsTr("Pass %1").arg(card.index + 1)
                        font.weight: Font.DemiBold
                    }

                    ThemeControls.ThemedToolButton {
                        id: upButton
                        objectName: "modifierPassUp" + card.index
                        text: "\u2191"
                        enabled: card.index > 0 && !pipeline.running
                        onClicked: composition.controller.moveModifierPass(card.index, card.index - 1)
                    }

                    ThemeControls.ThemedToolButton {
                        id: downButton
                        objectName: "modifierPassDown" + card.index
                        text: "\u2193"
                        enabled: card.index + 1 < composition.passCount && !pipeline.running
                        onClicked: composition.controller.moveModifierPass(card.index, card.index + 1)
                    }

                    ThemeControls.ThemedToolButton {
                        id: removeButton
                        objectName: "modifierPassRemove" + card.index
                        text: "\u00d7"
                        enabled: !pipeline.running
                        onClicked: composition.controller.removeModifierPass(card.index)
                    }
                }

                StyledComboBox {
                    id: typeCombo
                    objectName: "modifierPassCombo" + card.index
                    Layout.fillWidth: true
                    model: composition.options
                    textRole: "label"
                    valueRole: "id"
                    currentIndex: composition.optionIndex(card.passId)
                    enabled: !pipeline.running
                    onActivated: index => {
                        composition.controller.setModifierPassId(card.index, String(valueAt(index)))
                        currentIndex = Qt.binding(() => composition.optionIndex(card.passId))
                    }
                }

                // The pass page sees its pass's settings, the running state and
                // a writer bound to this card's position, nothing else.
                Loader {
                    id: pageLoader
                    Layout.fillWidth: true
                    Layout.preferredHeight: card.settingsLoaded ? item.implicitHeight : 0
                    active: card.optionRecord !== null
                    source: active ? card.optionRecord.settingsComponent : ""
                    onLoaded: {
                        item.settings = card.passSettings
                        item.running = Qt.binding(() => pipeline.running)
                        item.updateSetting = (key, value) =>
                            composition.controller.setModifierPassSetting(card.index, key, value)
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        StyledComboBox {
            id: addCombo
            objectName: "addModifierCombo"
            Layout.fillWidth: true
            model: composition.options
            textRole: "label"
            valueRole: "id"
            enabled: !pipeline.running
        }

        ThemeControls.ThemedButton {
            objectName: "addModifierButton"
            text: qsTr("Add pass")
            enabled: addCombo.currentIndex >= 0 && !pipeline.running
            onClicked: composition.controller.addModifierPass(String(addCombo.currentValue))
        }
    }
}

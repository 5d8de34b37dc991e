import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui
import "BackendDescriptions.js" as BackendDescriptions

// The search set-up and its best run: every control is a view of one
// controller property or a call of one of its methods.
ColumnLayout {
    id: content

    property var controller
    // Another controller's script has not been seen yet.
    onControllerChanged: conditionScriptNotice.revealed = false
    property var viewer
    property var viewport
    readonly property bool running: controller.running
    readonly property string backendId: controller.simulationBackendId
    readonly property bool cudaBackend: backendId === "cuda"

    spacing: 14

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        spacing: 6

        Label {
            text: qsTr("Physics backend")
            color: Ui.AppTheme.text
            font.weight: Font.Medium
        }

        Ui.StyledComboBox {
            id: simulationBackendCombo
            objectName: "simulationBackendCombo"
            Layout.fillWidth: true
            model: content.controller.simulationBackendOptions
            textRole: "label"
            valueRole: "id"
            enabled: !content.running && !content.viewer.loading
            onActivated: function(index) {
                content.controller.simulationBackendId = valueAt(index)
            }
            onModelChanged: Qt.callLater(synchronizeSelection)
            Component.onCompleted: synchronizeSelection()

            function synchronizeSelection() {
                const index = indexOfValue(content.controller.simulationBackendId)
                if (index >= 0 && index !== currentIndex)
                    currentIndex = index
            }

            Connections {
                target: content.controller
                function onSimulationBackendIdChanged() { simulationBackendCombo.synchronizeSelection() }
            }
        }

        Label {
            objectName: "simulationBackendDescription"
            Layout.fillWidth: true
            text: BackendDescriptions.describe(content.backendId)
            color: Ui.AppTheme.textMuted
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }

        Ui.SettingTextField {
            objectName: "simulationHorizonSettings"
            Layout.fillWidth: true
            label: qsTr("Simulation horizon (ms)")
            value: content.controller.simulationHorizonMs
            running: content.running
            fieldObjectName: "simulationHorizonField"
            minimum: 10
            maximum: 2147481030
            dragStep: 1000
            liveScrub: false
            onEdited: function(value) { content.controller.simulationHorizonMs = value }
        }

        Ui.ThemedCheckBox {
            objectName: "randomizeSeedsOnStartCheckBox"
            text: qsTr("Randomize modifier seeds on Start")
            checked: content.controller.randomizeSeedsOnStart
            enabled: !content.running
            onToggled: content.controller.randomizeSeedsOnStart = checked
        }

        Ui.ThemedCheckBox {
            objectName: "drawTargetsThroughBlocksCheckBox"
            text: qsTr("Draw targets through blocks")
            checked: content.controller.drawTargetsThroughBlocks
            onToggled: content.controller.drawTargetsThroughBlocks = checked
        }

        Ui.SettingTextField {
            objectName: "cpuWorkerSettings"
            Layout.fillWidth: true
            visible: content.backendId === "multi-threaded-cpu"
            label: qsTr("Worker threads")
            value: content.controller.cpuWorkerCount
            running: content.running
            fieldObjectName: "cpuWorkerCountField"
            minimum: 1
            maximum: 256
            dragStep: 1
            liveScrub: true
            onEdited: function(value) { content.controller.cpuWorkerCount = value }
        }

        Ui.SettingTextField {
            objectName: "cudaParallelSampleSettings"
            Layout.fillWidth: true
            visible: content.cudaBackend
            label: qsTr("Parallel samples at a time")
            value: content.controller.cudaParallelSampleCount
            running: content.running
            fieldObjectName: "cudaParallelSampleCountField"
            minimum: 1
            dragStep: 1
            liveScrub: true
            onEdited: function(value) { content.controller.cudaParallelSampleCount = value }
        }

        Ui.ThemedCheckBox {
            objectName: "cudaCalibrationCheckBox"
            visible: content.cudaBackend
            text: qsTr("Calibrate for maximum throughput")
            checked: content.controller.cudaCalibrationEnabled
            enabled: !content.running
            onToggled: content.controller.cudaCalibrationEnabled = checked
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.preferredHeight: 1
        color: Ui.AppTheme.border
    }

    Ui.ConfigurationSection {
        objectName: "conditionsSection"
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        title: qsTr("Conditions")

        LargeScriptNotice {
            id: conditionScriptNotice
            objectName: "conditionScriptNotice"
            script: content.controller.conditionScript
            showButtonObjectName: "showConditionScriptButton"
        }

        ScrollView {
            id: conditionScriptScrollView
            objectName: "conditionScriptScrollView"
            visible: !conditionScriptNotice.holding
            Layout.fillWidth: true
            Layout.preferredHeight: 110
            clip: true

            TextArea {
                id: conditionScriptTextArea
                objectName: "conditionScriptTextArea"
                width: Math.max(conditionScriptScrollView.availableWidth, contentWidth + leftPadding + rightPadding)
                text: conditionScriptNotice.holding ? "" : content.controller.conditionScript
                enabled: !content.running
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                textFormat: TextEdit.PlainText
                font.family: "monospace"
                font.pixelSize: 12
                color: enabled ? Ui.AppTheme.text : Ui.AppTheme.disabledText
                placeholderText: qsTr("kmh(car.speed) >= 200")
                placeholderTextColor: Ui.AppTheme.textFaint
                background: Rectangle {
                    radius: 6
                    color: conditionScriptTextArea.enabled ? Ui.AppTheme.surface : Ui.AppTheme.disabledSurface
                    border.width: 1
                    border.color: conditionScriptTextArea.activeFocus ? Ui.AppTheme.focus : Ui.AppTheme.border
                }
                onActiveFocusChanged: {
                    if (activeFocus)
                        conditionScriptNotice.revealed = true
                }
                onTextChanged: {
                    // Empty while the notice holds the script: nothing typed yet.
                    if (!conditionScriptNotice.holding && text !== content.controller.conditionScript)
                        content.controller.conditionScript = text
                }
            }
        }
    }

    Ui.ConfigurationSection {
        objectName: "evaluationSection"
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        title: qsTr("Evaluation")

        Ui.AlgorithmSelector {
            objectName: "evaluationTargetSelector"
            Layout.fillWidth: true
            title: qsTr("Target")
            comboObjectName: "evaluationTargetCombo"
            options: content.controller.evaluationTargetOptions
            selectedId: content.controller.evaluationTargetId
            controller: content.controller
            viewer: content.viewer
            viewport: content.viewport
            onSelectionRequested: function(id) { content.controller.evaluationTargetId = id }
        }
    }

    Ui.ConfigurationSection {
        objectName: "modifierSection"
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        title: qsTr("Input modifiers")

        Ui.ModifierComposition {
            Layout.fillWidth: true
            controller: content.controller
            options: content.controller.modifierOptions
            passes: content.controller.modifierPasses
        }
    }

    Ui.ConfigurationSection {
        objectName: "searchSection"
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        title: qsTr("Search")

        Ui.AlgorithmSelector {
            objectName: "searchAlgorithmSelector"
            Layout.fillWidth: true
            title: qsTr("Algorithm")
            comboObjectName: "searchAlgorithmCombo"
            options: content.controller.searchAlgorithmOptions
            selectedId: content.controller.searchAlgorithmId
            controller: content.controller
            onSelectionRequested: function(id) { content.controller.searchAlgorithmId = id }
        }
    }

    Ui.ConfigurationSection {
        objectName: "cudaSessionSpecializationSection"
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        visible: content.cudaBackend
        title: qsTr("CUDA fast mode")

        Ui.ThemedSwitch {
            id: cudaSessionSpecializationSwitch
            objectName: "cudaSessionSpecializationSwitch"
            Layout.fillWidth: true
            text: qsTr("Use the faster CUDA kernel")
            Accessible.name: text
            checked: content.controller.cudaSessionSpecializationEnabled
            enabled: !content.running
            onToggled: content.controller.cudaSessionSpecializationEnabled = checked
        }

        Label {
            objectName: "cudaSessionSpecializationWarning"
            Layout.fillWidth: true
            color: Ui.AppTheme.textMuted
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            text: (cudaSessionSpecializationSwitch.checked
                   ? qsTr("Fast mode is on. Its kernel is built once for this map. ")
                   : qsTr("Fast mode is off. Its kernel will not be built. "))
                  + qsTr("Fast mode is for normal Vudiriz runs. It can give wrong results or fail when the run uses stunts, respawns, car resets, or unusual map physics. Turn it off for those runs. Regular CUDA is safer, but slower.")
        }
    }

    // Start, Stop and the live figures sit under the panel's scrolling
    // content (SearchRunControls); the best run found stays here.
    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.preferredHeight: 1
        color: Ui.AppTheme.border
        visible: searchBestRun.visible
    }

    SearchBestRun {
        id: searchBestRun
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        controller: content.controller
        visible: content.controller.resultText !== "" || content.controller.bestInputsText !== ""
    }
}

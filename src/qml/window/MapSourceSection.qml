import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// The replay or challenge to load, the map load and the extraction of the
// replay's inputs into the base input script.
ColumnLayout {
    id: section
    objectName: "replaySection"

    property var controller
    property var viewer
    property bool idle: true
    property var replaceBaseInputScriptDialog
    readonly property bool viewerFree: !viewer.loading && !viewer.manualDriving

    spacing: 6

    Label {
        text: qsTr("Map source")
        color: Ui.AppTheme.text
        font.weight: Font.Medium
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        TextField {
            objectName: "replayPathField"
            Layout.fillWidth: true
            text: section.controller.replayPath
            placeholderText: qsTr("Select replay or challenge file")
            selectByMouse: true
            enabled: section.idle
            onTextEdited: section.controller.replayPath = text
        }
        Ui.ThemedButton {
            objectName: "browseReplayButton"
            text: qsTr("Browse")
            enabled: section.idle
            onClicked: section.controller.browseForReplay()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Ui.ThemedButton {
            objectName: "loadMapButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            text: section.viewer.loading ? qsTr("Loading map...") : qsTr("Load map")
            enabled: section.viewerFree && section.idle
                     && section.controller.packsDirectory !== ""
                     && section.controller.replayPath !== ""
            onClicked: section.viewer.loadMap(section.controller.packsDirectory, section.controller.replayPath,
                                              section.controller.simulationBackendId)
        }
        Ui.ThemedButton {
            objectName: "extractReplayInputsButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: section.controller.extractingReplayInputs ? qsTr("Extracting...") : qsTr("Extract inputs to script")
            enabled: section.controller.canExtractReplayInputs && section.viewerFree
            onClicked: {
                if (section.controller.baseInputScript.trim() !== "")
                    section.replaceBaseInputScriptDialog.open()
                else
                    section.controller.extractReplayInputs()
            }
        }
    }

    // A failed load is told here, where it was asked for: with a map on show
    // the viewer's own status line is not in sight.
    Label {
        objectName: "mapLoadErrorLabel"
        Layout.fillWidth: true
        text: section.viewer.mapLoadError || ""
        visible: text !== "" && !section.viewer.loading
        font.pixelSize: 11
        wrapMode: Text.Wrap
        color: Ui.AppTheme.error
    }

    Label {
        objectName: "replayInputStatusLabel"
        Layout.fillWidth: true
        text: section.controller.replayInputStatusText
        visible: text !== ""
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        color: text.indexOf("failed") >= 0 || text.indexOf("discarded") >= 0 ? Ui.AppTheme.error
                                                                              : Ui.AppTheme.success
    }
}

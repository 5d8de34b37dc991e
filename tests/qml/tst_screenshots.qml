import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Quenwick
import "mocks"
import "mocks/Registry.js" as Registry

// The kit as a user sees it, in light and dark, saved as PNG files into the
// build tree (QUENWICK_SCREENSHOT_DIR) for a person to look at.
Rectangle {
    id: stage
    width: 980
    height: 1180
    color: AppTheme.window

    MockSearchController { id: mockController }
    MockRaceViewer { id: raceViewer; loaded: true }
    MockSceneViewport { id: sceneViewport }

    // The main window sets the Quick Controls palette from the theme; plain
    // labels and text fields take their colours from it.
    Component {
        id: panelComponent

        Pane {
            width: stage.width
            height: stage.height
            padding: 16
            background: Rectangle { color: AppTheme.window }
            // All groups first, then the disabled ones, in that order, so
            // the second assignments win.
            function applyPalette() {
                const roles = {
                    window: AppTheme.window, windowText: AppTheme.text, text: AppTheme.text,
                    buttonText: AppTheme.text, brightText: AppTheme.text, base: AppTheme.surface,
                    alternateBase: AppTheme.surfaceAlternate, button: AppTheme.control,
                    mid: AppTheme.borderStrong, midlight: AppTheme.border, highlight: AppTheme.accent,
                    highlightedText: AppTheme.textOnAccent, toolTipBase: AppTheme.tooltipBackground,
                    toolTipText: AppTheme.tooltipText, placeholderText: AppTheme.textMuted
                }
                for (const role in roles)
                    palette[role] = roles[role]
                for (const role of ["windowText", "text", "buttonText", "highlightedText"])
                    palette.disabled[role] = AppTheme.disabledText
                palette.disabled.button = AppTheme.disabledSurface
            }

            Component.onCompleted: applyPalette()
            Connections {
                target: AppTheme
                function onDarkChanged() { applyPalette() }
            }

            RowLayout {
                width: parent.width
                spacing: 16

                ColumnLayout {
                    Layout.preferredWidth: 460
                    Layout.alignment: Qt.AlignTop
                    spacing: 12

                    ConfigurationSection {
                        objectName: "evaluationSection"
                        title: "Evaluation"
                        description: "What a candidate run is scored against."
                        AlgorithmSelector {
                            Layout.fillWidth: true
                            title: "Target"
                            comboObjectName: "evaluationTargetCombo"
                            options: mockController.evaluationTargetOptions
                            selectedId: mockController.evaluationTargetId
                            controller: mockController
                            viewer: raceViewer
                            viewport: sceneViewport
                            onSelectionRequested: id => mockController.evaluationTargetId = id
                        }
                    }

                    ConfigurationSection {
                        title: "Search"
                        AlgorithmSelector {
                            Layout.fillWidth: true
                            title: "Algorithm"
                            comboObjectName: "searchAlgorithmCombo"
                            options: mockController.searchAlgorithmOptions
                            selectedId: mockController.searchAlgorithmId
                            controller: mockController
                        }
                    }

                    ConfigurationSection {
                        title: "Controls"
                        RowLayout {
                            spacing: 8
                            ThemedButton { text: "Start" ; highlighted: true }
                            ThemedButton { text: "Stop" }
                            ThemedButton { text: "Disabled"; enabled: false }
                            ThemedToolButton { text: "\u2191" }
                        }
                        RowLayout {
                            spacing: 12
                            ThemedCheckBox { text: "Checked"; checked: true }
                            ThemedCheckBox { text: "Off" }
                            ThemedSwitch { text: "On"; checked: true }
                        }
                        ThemedSlider { Layout.fillWidth: true; from: 0; to: 10; value: 4 }
                        TabBar {
                            Layout.fillWidth: true
                            background: null
                            ThemedTabButton { text: "Search" }
                            ThemedTabButton { text: "Viewer" }
                            ThemedTabButton { text: "Code" }
                        }
                        ThemedItemDelegate { Layout.fillWidth: true; text: "Highlighted list row"; highlighted: true }
                        ThemedMenuItem { Layout.fillWidth: true; text: "Menu entry" }
                    }
                }

                ConfigurationSection {
                    Layout.preferredWidth: 460
                    Layout.alignment: Qt.AlignTop
                    title: "Input modifiers"
                    ModifierComposition {
                        Layout.fillWidth: true
                        controller: mockController
                        options: mockController.modifierOptions
                        passes: mockController.modifierPasses
                    }
                }
            }
        }
    }

    QuenwickTestCase {
        name: "Screenshots"

        function init() {
            AppTheme.dark = false
            mockController.running = false
            mockController.evaluationTargetId = "velocity"
            mockController.modifierPasses = [
                { id: "existing-event-perturbation", settings: Registry.copy(Registry.modifierDefaults["existing-event-perturbation"]) },
                { id: "random-steering", settings: Registry.copy(Registry.modifierDefaults["random-steering"]) }
            ]
        }

        function cleanup() {
            AppTheme.dark = false
        }

        function save(name) {
            const image = grabImage(stage)
            if (screenshotDirectory !== "")
                image.save(screenshotDirectory + "/" + name + ".png")
            return image
        }

        function showPanel() {
            const panel = createTemporaryObject(panelComponent, stage)
            waitForRendering(stage)
            return panel
        }

        function compareBackground(image) {
            const corner = image.pixel(2, image.height - 2)
            verify(Qt.colorEqual(corner, AppTheme.window), "background " + corner + " is the window role")
        }

        function test_settings_panel_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }

        function test_settings_panel(data) {
            AppTheme.dark = data.dark
            const panel = showPanel()
            const image = save("settings-panel-" + data.tag)
            compareBackground(image)
            const section = findChild(panel, "evaluationSection")
            const inside = section.mapToItem(stage, 4, section.height / 2)
            verify(Qt.colorEqual(image.pixel(inside.x, inside.y), AppTheme.panelAlternate), "a card is drawn")
        }

        function test_target_pages_data() {
            return [
                { tag: "pose-light", target: "pose-target", dark: false },
                { tag: "volume-dark", target: "custom-volume-entry-time", dark: true, drawing: true },
                { tag: "cuboid-light", target: "volume-entry-time", dark: false }
            ]
        }

        function test_target_pages(data) {
            AppTheme.dark = data.dark
            mockController.evaluationTargetId = data.target
            showPanel()
            if (data.drawing) {
                mockController.beginCustomVolumeDrawing()
                mockController.customVolumeTargets.addVertexWorld(2, 0, 1)
                mockController.customVolumeTargets.addVertexWorld(6, 0, 1)
                waitForRendering(stage)
            }
            compareBackground(save("target-page-" + data.tag))
            mockController.cancelCustomVolumeDrawing()
        }

        function test_open_combo_and_running_search() {
            const panel = showPanel()
            mockController.running = true
            const combo = findChild(panel, "modifierPassCombo0")
            mockController.running = false
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            waitForRendering(stage)
            save("open-combo-light")
            combo.popup.close()
            mockController.running = true
            waitForRendering(stage)
            save("running-search-light")
        }
    }
}

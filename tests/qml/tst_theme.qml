import QtQuick
import QtTest
import Quenwick

Item {
    id: stage
    width: 320
    height: 200

    // Every role with its light and dark value.
    readonly property var roles: ({
        window: ["#eceeeb", "#171a18"], panel: ["#f4f5f2", "#1d211e"],
        panelAlternate: ["#f7f8f5", "#222723"], surface: ["#ffffff", "#292e2a"],
        surfaceAlternate: ["#f3f5f1", "#242925"], surfaceRaised: ["#eef2ed", "#303631"],
        control: ["#e1e5df", "#343a35"], controlHover: ["#d9ded9", "#3d453e"],
        controlPressed: ["#cbd2cc", "#252b27"], border: ["#cbd1c8", "#4a534b"],
        borderStrong: ["#aeb8b0", "#687269"],
        text: ["#202421", "#f0f3ef"], textMuted: ["#667064", "#aeb8b0"],
        textFaint: ["#7b8278", "#7f8981"], textOnAccent: ["#ffffff", "#101411"],
        disabledSurface: ["#ecefe9", "#252925"], disabledText: ["#92988f", "#737b74"],
        accent: ["#26734d", "#45b778"], accentHover: ["#35865d", "#58c98c"],
        accentPressed: ["#1d5c3d", "#359962"], accentSoft: ["#e7f2eb", "#234d35"],
        accentBorder: ["#8eb49d", "#4d9369"], focus: ["#315f8f", "#73d59d"],
        selection: ["#dce9e0", "#2f5d42"],
        success: ["#2f7b50", "#62d090"], successSoft: ["#e7f2eb", "#203f2c"],
        warning: ["#9a5b28", "#e9b45b"], warningSoft: ["#fff3d7", "#4a361e"],
        error: ["#a23434", "#f07b78"], errorSoft: ["#f6e3e2", "#4b2928"],
        info: ["#315f8f", "#69afe5"], infoSoft: ["#e2edf5", "#263d50"],
        overlay: ["#edffffff", "#f21a1e1b"], overlayStrong: ["#f7ffffff", "#f5171a18"],
        overlayBorder: ["#9da79f", "#667169"], viewerOverlay: ["#edf4f5f2", "#ed111513"],
        viewerOverlayStrong: ["#f7ffffff", "#f4111513"], viewerOverlayText: ["#202421", "#f0f3ef"],
        viewerOverlayMuted: ["#667064", "#aeb8b0"], viewerOverlayControl: ["#e1e5df", "#2b322e"],
        viewerOverlayBorder: ["#aeb8b0", "#667169"],
        tooltipBackground: ["#202421", "#f0f3ef"], tooltipText: ["#ffffff", "#202421"],
        scrim: ["#66000000", "#99000000"],
        codeSurface: ["#fbfcfa", "#1a1e1b"], codeAlternate: ["#f4f6f3", "#202520"],
        codeActive: ["#e3f2e7", "#314638"], codeModified: ["#e1f0e5", "#2c4937"],
        codeDraft: ["#fff1cc", "#4a3d24"], codeLineNumber: ["#738178", "#89938b"],
        codeBreakpoint: ["#b84141", "#f07b78"]
    })

    Component {
        id: comboComponent
        StyledComboBox {}
    }

    Component {
        id: buttonComponent
        ThemedButton {}
    }

    QuenwickTestCase {
        name: "Theme"

        function cleanup() {
            AppTheme.dark = false
        }

        function compareRoles(mode) {
            for (const role in stage.roles)
                compare(String(AppTheme[role]), stage.roles[role][mode], role)
        }

        function test_roles_have_their_values_in_both_modes() {
            compare(Object.keys(stage.roles).length, 51)
            compare(AppTheme.dark, false)
            compareRoles(0)
            AppTheme.dark = true
            compareRoles(1)
            AppTheme.dark = false
            compareRoles(0)
        }

        function test_translucent_roles_data() {
            return [
                { tag: "overlay", light: 237, dark: 242 },
                { tag: "overlayStrong", light: 247, dark: 245 },
                { tag: "viewerOverlay", light: 237, dark: 237 },
                { tag: "viewerOverlayStrong", light: 247, dark: 244 },
                { tag: "scrim", light: 102, dark: 153 }
            ]
        }

        function test_translucent_roles(data) {
            compare(Math.round(AppTheme[data.tag].a * 255), data.light)
            AppTheme.dark = true
            compare(Math.round(AppTheme[data.tag].a * 255), data.dark)
        }

        // Components of the module name the theme directly, those of
        // settings/ reach it through the parent directory: both must see the
        // one singleton.
        function test_module_and_directory_imports_share_the_singleton() {
            const combo = createTemporaryObject(comboComponent, stage)
            const button = createTemporaryObject(buttonComponent, stage)
            compare(combo.effectiveBackgroundColor, AppTheme.surface)
            AppTheme.dark = true
            compare(String(combo.effectiveBackgroundColor), stage.roles.surface[1])
            compare(String(button.effectiveBackgroundColor), stage.roles.control[1])
        }
    }
}

import QtQuick
import QtQuick3D

// The material of one entry of the viewer's material list. The principled
// material of this Qt has no vertex colours, so the classes that use them get
// the default material, which has; only the one in `material` is ever drawn.
QtObject {
    id: entry

    required property bool vertexColors
    required property real emission
    required property url textureSource
    required property real roughness
    required property real metalness
    required property color debugColor
    readonly property bool usesVertexColors: vertexColors
    readonly property real emissiveStrength: emission > 0 ? emission : 0
    readonly property Material material: usesVertexColors ? vertexColoured : plain

    readonly property Texture baseTexture: Texture {
        objectName: "trackVisualBaseTexture"
        source: entry.textureSource
        tilingModeHorizontal: Texture.Repeat
        tilingModeVertical: Texture.Repeat
        generateMipmaps: true
        minFilter: Texture.Linear
        magFilter: Texture.Linear
        mipFilter: Texture.Linear
    }

    readonly property PrincipledMaterial plain: PrincipledMaterial {
        objectName: entry.usesVertexColors ? "" : "trackVisualMaterial"
        lighting: PrincipledMaterial.FragmentLighting
        cullMode: Material.NoCulling
        baseColor: "#ffffff"
        baseColorMap: entry.baseTexture
        roughness: entry.roughness
        metalness: entry.metalness
        emissiveMap: entry.emissiveStrength > 0 ? entry.baseTexture : null
        emissiveFactor: Qt.vector3d(entry.emissiveStrength, entry.emissiveStrength, entry.emissiveStrength)
    }

    readonly property DefaultMaterial vertexColoured: DefaultMaterial {
        objectName: entry.usesVertexColors ? "trackVisualMaterial" : ""
        lighting: DefaultMaterial.FragmentLighting
        cullMode: Material.NoCulling
        vertexColorsEnabled: true
        diffuseColor: "#ffffff"
        diffuseMap: entry.baseTexture
        specularRoughness: entry.roughness
        emissiveMap: entry.emissiveStrength > 0 ? entry.baseTexture : null
        emissiveFactor: Qt.vector3d(entry.emissiveStrength, entry.emissiveStrength, entry.emissiveStrength)
    }

    // The class's debug colour alone, for the high-contrast mode.
    readonly property DefaultMaterial debugMaterial: DefaultMaterial {
        objectName: "trackVisualDebugMaterial"
        lighting: DefaultMaterial.FragmentLighting
        cullMode: Material.NoCulling
        diffuseColor: entry.debugColor
    }
}

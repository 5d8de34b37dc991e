import QtQuick
import QtQuick3D

// One flat colour, unlit, so a target reads the same from every side and in
// every light. Translucent bodies draw both faces.
DefaultMaterial {
    property bool bothFaces: false

    lighting: DefaultMaterial.NoLighting
    cullMode: bothFaces ? Material.NoCulling : Material.BackFaceCulling
}

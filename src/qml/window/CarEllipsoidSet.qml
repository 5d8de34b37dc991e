import QtQuick
import QtQuick3D

// One car drawn from the viewer's collision ellipsoids: unit spheres placed,
// turned and scaled in the car's frame, filled or as wire in the car's colour.
Node {
    id: car

    required property QtObject viewer
    // The object names of the parts begin with this: "runCar" or "selectedRunCar".
    required property string namePrefix
    property var filledGeometry: null
    property color wireColor: "#ff8a3d"
    property bool wireframe: false

    Repeater3D {
        model: car.viewer.carEllipsoids.length

        delegate: Node {
            id: ellipsoid
            required property int index
            readonly property var entry: car.viewer.carEllipsoids[index]

            objectName: car.namePrefix + "EllipsoidNode"
            position: entry ? entry.position : Qt.vector3d(0, 0, 0)
            rotation: entry ? entry.rotation : Qt.quaternion(1, 0, 0, 0)
            scale: entry ? entry.radii : Qt.vector3d(1, 1, 1)

            Model {
                objectName: car.namePrefix + "FilledModel"
                visible: !car.wireframe
                geometry: car.filledGeometry
                castsShadows: false
                receivesShadows: false
                materials: DefaultMaterial {
                    objectName: car.namePrefix + "FilledMaterial"
                    lighting: DefaultMaterial.NoLighting
                    vertexColorsEnabled: true
                    diffuseColor: "#ffffff"
                    cullMode: Material.BackFaceCulling
                }
            }

            Model {
                objectName: car.namePrefix + "WireModel"
                visible: car.wireframe
                geometry: car.viewer.ellipsoidWireGeometry
                castsShadows: false
                receivesShadows: false
                materials: DefaultMaterial {
                    lighting: DefaultMaterial.NoLighting
                    diffuseColor: car.wireColor
                    cullMode: Material.NoCulling
                }
            }
        }
    }
}

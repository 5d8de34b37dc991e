import QtQuick
import Quenwick.Viewer

// The viewer's trajectory paths with typed roles: `pathGeometry`, `pathShown`
// (a path without "visible" is shown), `pathColor` and `pathOpacity`.
RecordListModel {
    property var paths: []

    roles: ({ pathGeometry: null, pathShown: true, pathColor: "white", pathOpacity: 1 })
    records: paths.map(path => ({
        pathGeometry: path.geometry, pathShown: path.visible, pathColor: path.color, pathOpacity: path.opacity
    }))
}

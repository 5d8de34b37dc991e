import QtQuick
import QtTest
import Quenwick.Viewer

// Delegates over plain records read typed roles, a missing or undefined key
// gives the role's default, and new records recreate the delegates.
Item {
    id: stage
    width: 200
    height: 100

    property var source: [
        { label: "first", amount: 2.5, unit: Qt.vector3d(1, 0, 0), tint: "#ff0000", shown: false },
        { label: "second", amount: undefined },
        "not a record"
    ]

    Repeater {
        id: repeater
        model: RecordListModel {
            id: records
            roles: ({ label: "", amount: 7, unit: Qt.vector3d(0, 0, 0), tint: "white", shown: true })
            records: stage.source
        }

        Item {
            required property int index
            required property string label
            required property real amount
            required property vector3d unit
            required property color tint
            required property bool shown
        }
    }

    QuenwickTestCase {
        name: "RecordListModel"

        function test_delegatesReadTypedRolesWithDefaults() {
            compare(records.count, 3)
            compare(repeater.count, 3)
            const rows = [
                { label: "first", amount: 2.5, unit: Qt.vector3d(1, 0, 0), tint: "#ff0000", shown: false },
                { label: "second", amount: 7, unit: Qt.vector3d(0, 0, 0), tint: "#ffffff", shown: true },
                { label: "", amount: 7, unit: Qt.vector3d(0, 0, 0), tint: "#ffffff", shown: true }
            ]
            for (let i = 0; i < rows.length; ++i) {
                const item = repeater.itemAt(i)
                compare(item.index, i)
                compare(item.label, rows[i].label)
                compare(item.amount, rows[i].amount)
                compare(item.unit, rows[i].unit)
                verify(Qt.colorEqual(item.tint, rows[i].tint), "row " + i + " tint " + item.tint)
                compare(item.shown, rows[i].shown)
            }
        }

        function test_newRecordsRecreateTheDelegates() {
            const before = stage.source
            stage.source = [{ label: "only", amount: -1 }]
            compare(records.count, 1)
            compare(repeater.count, 1)
            compare(repeater.itemAt(0).label, "only")
            compare(repeater.itemAt(0).amount, -1)
            stage.source = []
            compare(repeater.count, 0)
            stage.source = before
            compare(repeater.count, 3)
        }
    }
}

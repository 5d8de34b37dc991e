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

    function numbered(count, from) {
        const rows = []
        for (let i = 0; i < count; ++i)
            rows.push({ label: "row " + (from + i) })
        return rows
    }

    // A list that builds the rows past its edge while idle.
    ListView {
        id: list
        width: 100
        height: 40
        cacheBuffer: 2000
        model: RecordListModel {
            id: listRecords
            roles: ({ label: "" })
            records: stage.numbered(60, 0)
        }
        delegate: Text {
            required property string label
            width: 100
            height: 20
            text: label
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

        // New records while the list still builds delegates of the old ones:
        // no warning, and the new rows are shown.
        function test_newRecordsWhileAListBuildsItsDelegates() {
            for (let round = 1; round <= 20; ++round) {
                listRecords.records = stage.numbered(round % 2 === 0 ? 60 : 3, round * 100)
                wait(0)
            }
            listRecords.records = []
            compare(list.count, 0)
            listRecords.records = stage.numbered(2, 7)
            tryCompare(list, "count", 2)
            list.forceLayout()
            compare(list.itemAtIndex(1).text, "row 8")
            // Qt 6.4's view can keep the row it was building when the rows
            // went, and cancels it when it is destroyed: end with every row
            // of a full list built, so that row is one the model still has.
            listRecords.records = stage.numbered(60, 0)
            tryVerify(() => list.itemAtIndex(59) !== null, 5000, "the whole list is built")
        }
    }
}

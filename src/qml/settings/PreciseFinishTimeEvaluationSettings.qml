import QtQuick

// The precise finish time has no settings: the page takes no room.
Item {
    objectName: "preciseFinishTimeEvaluationSettings"

    property var controller

    implicitHeight: 0
}

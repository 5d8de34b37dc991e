import QtQuick

// The search controller's number formatting, for the viewer header.
QtObject {
    property bool running: false
    property bool extractingReplayInputs: false

    function formatCompactNumber(value) {
        if (value >= 999995)
            return (value / 1000000).toFixed(2) + "M"
        if (value >= 10000)
            return (value / 1000).toFixed(1) + "K"
        return String(Math.round(value))
    }
}

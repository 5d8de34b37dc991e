.pragma library

// The manual-drive keys: the arrows and both common letter layouts.
function controlForKey(key) {
    switch (key) {
    case Qt.Key_Left:
    case Qt.Key_A:
    case Qt.Key_Q:
        return "left"
    case Qt.Key_Right:
    case Qt.Key_D:
        return "right"
    case Qt.Key_Up:
    case Qt.Key_W:
    case Qt.Key_Z:
        return "accelerate"
    case Qt.Key_Down:
    case Qt.Key_S:
        return "brake"
    default:
        return ""
    }
}

function actionForKey(key) {
    switch (key) {
    case Qt.Key_Delete:
        return "give-up"
    case Qt.Key_Return:
    case Qt.Key_Enter:
    case Qt.Key_Backspace:
        return "respawn"
    default:
        return ""
    }
}

.pragma library

// The file a file dialog chose. Qt's own dialog, the one shown where the
// platform has none, joins a typed name to its folder even when the name is
// a whole path ("/home/me//tmp/set.json" for "/tmp/set.json" typed in
// "/home/me"), which names no file: such a path is taken as typed.
function chosenFile(selectedFile, currentFolder) {
    const chosen = String(selectedFile).replace(/^file:\/\//, "")
    const folder = String(currentFolder).replace(/^file:\/\//, "").replace(/\/+$/, "")
    if (folder === "" || !chosen.startsWith(folder + "/"))
        return selectedFile
    const typed = chosen.substring(folder.length + 1)
    if (typed.startsWith("/"))
        return "file://" + typed
    if (/^[A-Za-z]:[\\/]/.test(typed))
        return "file:///" + typed
    return selectedFile
}

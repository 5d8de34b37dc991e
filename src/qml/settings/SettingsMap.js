.pragma library

// A setting's value as the rows show it: the text form of what the map holds
// under the key, or the empty text when the map lacks it or holds null.
function text(map, key) {
    const value = map ? map[key] : undefined
    return value === undefined || value === null ? "" : String(value)
}

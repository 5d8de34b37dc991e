.pragma library

// The palette the colour popup offers.
const palette = ["#f8faf9", "#dce75c", "#42d3c6", "#ff785a", "#ff4f86", "#7ca9ff"]

function hexByte(channel) {
    const text = Math.round(channel * 255).toString(16)
    return text.length < 2 ? "0" + text : text
}

// "#rrggbb" for an opaque colour, "#aarrggbb" otherwise, lower case, so a
// palette colour typed in either case marks its swatch.
function colorText(color) {
    if (color === undefined || color === null)
        return ""
    const rgb = hexByte(color.r) + hexByte(color.g) + hexByte(color.b)
    return color.a >= 1 ? "#" + rgb : "#" + hexByte(color.a) + rgb
}

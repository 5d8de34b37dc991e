.pragma library

// The text forms in which the fields compose numbers: "." as the decimal
// point, no grouping, no leading "+", and never -0.

// The lenient reading of a stored value: surrounding white space is ignored,
// a blank text is 0 and anything else that is not a number is NaN.
function lenient(text) {
    return Number(text)
}

// Rounded to the nearest integer, halves towards positive infinity.
function wholeNumber(number) {
    return String(Math.round(number))
}

// The shortest text that reads back as the same double; exponent notation
// below 1e-6 and from 1e21 on.
function shortest(number) {
    return String(number)
}

// Exactly `decimals` decimals of the double's exact value (halves away from
// zero), then trailing zeros and a trailing point dropped. The engine's
// toFixed rounds that exact value: 0.1005 is stored as 0.1005000000000000059...,
// so at 3 decimals it shows 0.101, not 0.1.
function trimmedFixed(number, decimals) {
    if (Math.abs(number) >= 1e21)
        return shortest(number)
    let text = number.toFixed(Math.min(Math.max(decimals, 0), 100))
    if (text.indexOf(".") >= 0)
        text = text.replace(/0+$/, "").replace(/\.$/, "")
    return text === "-0" ? "0" : text
}

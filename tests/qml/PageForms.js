.pragma library

// The settings pages' forms as a user meets them, top to bottom: label,
// setting key, kind of row and the row's settings. Kinds: "time" (a row of
// the time window), "text", "slider", "combo", "switch" and "section".

const wholeFromZero = { minimum: 0, dragStep: 1, decimals: 0, integer: true }
const millisecondsFromZero = { minimum: 0, dragStep: 10, decimals: 0, integer: true }
const fraction = { minimum: -Number.MAX_VALUE, dragStep: 0.01, decimals: 3, integer: false }
const timeWindow = [
    ["Minimum time (ms)", "minTimeMs", "time", { objectName: "minimumTimeField" }],
    ["Maximum time (ms)", "maxTimeMs", "time", { objectName: "maximumTimeField" }]
]

function absoluteSlider(objectName) {
    return { from: -1, to: 1, stepSize: 0.01, decimals: 2, sliderObjectName: objectName }
}

const pages = {
    RandomSteeringMutationSettings: {
        objectName: "randomSteeringMutationSettings", spacing: 8,
        rows: timeWindow.concat([["Seed", "seed", "text", wholeFromZero]])
    },
    SmoothSteeringSettings: {
        objectName: "smoothSteeringSettings", spacing: 6,
        rows: timeWindow.concat([
            ["Seed", "seed", "text", wholeFromZero],
            ["Deformation count", "deformationCount", "text", { minimum: 1, dragStep: 1, decimals: 0, integer: true }],
            ["Radius (ms)", "radiusMs", "text", millisecondsFromZero],
            ["Amplitude minimum", "amplitudeMin", "text", fraction],
            ["Amplitude maximum", "amplitudeMax", "text", fraction]
        ])
    },
    ExistingEventPerturbationSettings: {
        objectName: "existingEventPerturbationSettings", spacing: 6,
        rows: timeWindow.concat([
            ["Seed", "seed", "text", wholeFromZero],
            ["Minimum event count", "minCount", "text", wholeFromZero],
            ["Maximum event count", "maxCount", "text", wholeFromZero],
            ["Maximum timing shift (ms)", "maxTimeShiftMs", "text", millisecondsFromZero],
            ["Steering perturbation", "steerMode", "combo",
             { comboObjectName: "perturbationSteeringModeCombo", values: ["delta", "absolute"],
               labels: ["Delta", "Absolute"], fallback: "delta" }],
            ["Steering delta minimum", "steerDeltaMin", "text", fraction],
            ["Steering delta maximum", "steerDeltaMax", "text", fraction],
            ["Steering absolute minimum", "steerAbsoluteMin", "slider", absoluteSlider("perturbationAbsoluteMinimumSlider")],
            ["Steering absolute maximum", "steerAbsoluteMax", "slider", absoluteSlider("perturbationAbsoluteMaximumSlider")],
            ["Toggle accelerate events", "toggleAccelerate", "switch", {}],
            ["Toggle brake events", "toggleBrake", "switch", {}]
        ])
    },
    InputInsertionSettings: {
        objectName: "inputInsertionSettings", spacing: 6,
        rows: timeWindow.concat([
            ["Seed", "seed", "text", wholeFromZero],
            ["Steering", "", "section", {}],
            ["Enable steering insertion", "steerEnabled", "switch", {}],
            ["Steering value mode", "steerMode", "combo",
             { comboObjectName: "insertionSteeringModeCombo", values: ["offset", "absolute"],
               labels: ["Offset", "Absolute"], fallback: "offset" }],
            ["Minimum steering insertions", "steerMinCount", "text", wholeFromZero],
            ["Maximum steering insertions", "steerMaxCount", "text", wholeFromZero],
            ["Maximum steering hold (ms)", "steerMaxHoldMs", "text", millisecondsFromZero],
            ["Absolute steering minimum", "steerAbsoluteMin", "slider", absoluteSlider("insertionAbsoluteMinimumSlider")],
            ["Absolute steering maximum", "steerAbsoluteMax", "slider", absoluteSlider("insertionAbsoluteMaximumSlider")],
            ["Steering offset minimum", "steerOffsetMin", "text", fraction],
            ["Steering offset maximum", "steerOffsetMax", "text", fraction],
            ["Accelerate", "", "section", {}],
            ["Enable accelerate insertion", "accelerateEnabled", "switch", {}],
            ["Minimum accelerate insertions", "accelerateMinCount", "text", wholeFromZero],
            ["Maximum accelerate insertions", "accelerateMaxCount", "text", wholeFromZero],
            ["Maximum accelerate hold (ms)", "accelerateMaxHoldMs", "text", millisecondsFromZero],
            ["Brake", "", "section", {}],
            ["Enable brake insertion", "brakeEnabled", "switch", {}],
            ["Minimum brake insertions", "brakeMinCount", "text", wholeFromZero],
            ["Maximum brake insertions", "brakeMaxCount", "text", wholeFromZero],
            ["Maximum brake hold (ms)", "brakeMaxHoldMs", "text", millisecondsFromZero]
        ])
    },
    InputDeletionSettings: {
        objectName: "inputDeletionSettings", spacing: 6,
        rows: timeWindow.concat([
            ["Seed", "seed", "text", wholeFromZero],
            ["Delete steering events", "steerEnabled", "switch", {}],
            ["Maximum steering deletions", "steerMaxCount", "text", wholeFromZero],
            ["Delete accelerate events", "accelerateEnabled", "switch", {}],
            ["Maximum accelerate deletions", "accelerateMaxCount", "text", wholeFromZero],
            ["Delete brake events", "brakeEnabled", "switch", {}],
            ["Maximum brake deletions", "brakeMaxCount", "text", wholeFromZero]
        ])
    }
}

// The kind of a row of the settings kit, read from its markers.
function kindOf(item) {
    if (item.boundedSlider === true)
        return "slider"
    if (item.scrubbable === true && "fieldObjectName" in item)
        return "text"
    if ("options" in item && "comboObjectName" in item)
        return "combo"
    if ("checked" in item && "running" in item && "label" in item)
        return "switch"
    return ""
}

.pragma library

// What the search controller registers, as the settings kit sees it: the
// option records and each option's default settings.

const searchAlgorithmOptions = [
    { id: "basic-brute-force", label: "Basic bruteforce", settingsComponent: "BasicBruteForceSearchSettings.qml" }
]

const modifierOptions = [
    { id: "random-steering", label: "Random steering", settingsComponent: "RandomSteeringMutationSettings.qml" },
    { id: "existing-event-perturbation", label: "Existing-event perturbation", settingsComponent: "ExistingEventPerturbationSettings.qml" },
    { id: "smooth-steering", label: "Smooth steering deformation", settingsComponent: "SmoothSteeringSettings.qml" },
    { id: "input-insertion", label: "Input insertion", settingsComponent: "InputInsertionSettings.qml" },
    { id: "input-deletion", label: "Input deletion", settingsComponent: "InputDeletionSettings.qml" }
]

const evaluationTargetOptions = [
    { id: "velocity", label: "Velocity", settingsComponent: "VelocityEvaluationSettings.qml" },
    { id: "stunt-points", label: "Stunt points", settingsComponent: "StuntPointsEvaluationSettings.qml" },
    { id: "precise-finish-time", label: "Precise finish time", settingsComponent: "PreciseFinishTimeEvaluationSettings.qml" },
    { id: "volume-entry-time", label: "Volume entry time", settingsComponent: "VolumeEntryEvaluationSettings.qml" },
    { id: "custom-volume-entry-time", label: "Custom volume entry time", settingsComponent: "VolumeEntryEvaluationSettings.qml" },
    { id: "point-target", label: "Point target", settingsComponent: "PointTargetEvaluationSettings.qml" },
    { id: "pose-target", label: "Pose target", settingsComponent: "PoseTargetEvaluationSettings.qml" }
]

const timeWindow = { minTimeMs: "1000", maxTimeMs: "6000" }

const modifierDefaults = {
    "random-steering": Object.assign({ seed: "1" }, timeWindow),
    "existing-event-perturbation": Object.assign({
        seed: "1", minCount: "1", maxCount: "3", maxTimeShiftMs: "50", steerMode: "delta",
        steerDeltaMin: "-0.1", steerDeltaMax: "0.1", steerAbsoluteMin: "-1", steerAbsoluteMax: "1",
        toggleAccelerate: "false", toggleBrake: "false" }, timeWindow),
    "smooth-steering": Object.assign({
        seed: "1", deformationCount: "1", radiusMs: "200", amplitudeMin: "-0.2", amplitudeMax: "0.2" }, timeWindow),
    "input-insertion": Object.assign({
        seed: "1", steerEnabled: "true", steerMode: "offset", steerMinCount: "0", steerMaxCount: "1",
        steerMaxHoldMs: "200", steerAbsoluteMin: "-1", steerAbsoluteMax: "1", steerOffsetMin: "-0.2",
        steerOffsetMax: "0.2", accelerateEnabled: "false", accelerateMinCount: "0", accelerateMaxCount: "1",
        accelerateMaxHoldMs: "200", brakeEnabled: "false", brakeMinCount: "0", brakeMaxCount: "1",
        brakeMaxHoldMs: "200" }, timeWindow),
    "input-deletion": Object.assign({
        seed: "1", steerEnabled: "true", steerMaxCount: "1", accelerateEnabled: "false",
        accelerateMaxCount: "1", brakeEnabled: "false", brakeMaxCount: "1" }, timeWindow)
}

const evaluationDefaults = {
    "velocity": Object.assign({ mode: "total", alignmentEnabled: "false", directionX: "1", directionY: "0",
                                directionZ: "0", minAlignmentPercent: "-100" }, timeWindow),
    "stunt-points": { targetTimeMs: "6000" },
    "precise-finish-time": {},
    "volume-entry-time": { centerX: "", centerY: "", centerZ: "", sizeX: "", sizeY: "", sizeZ: "" },
    "custom-volume-entry-time": { plane: "", originX: "", originY: "", originZ: "", depth: "", polygon: "" },
    "point-target": Object.assign({ x: "0", y: "0", z: "0" }, timeWindow),
    "pose-target": Object.assign({ rotationWeightPercent: "50", x: "0", y: "0", z: "0", yawDegrees: "0",
                                   pitchDegrees: "0", rollDegrees: "0" }, timeWindow)
}

function copy(settings) {
    return Object.assign({}, settings)
}

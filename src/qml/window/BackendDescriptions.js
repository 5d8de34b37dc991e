.pragma library

// What each physics backend is for, under the backend choice.
function describe(backendId) {
    switch (backendId) {
    case "optimized-cpu":
        return qsTr("Faster runtime optimized for Vudiriz, may break compatibility in other environments")
    case "multi-threaded-cpu":
        return qsTr("Runs independent optimized CPU simulations across multiple worker threads")
    case "cuda":
        return qsTr("Fastest runtime optimized for Vudiriz, needs a modern NVIDIA GPU and may break compatibility in other environments")
    default:
        return qsTr("Broadest compatibility")
    }
}

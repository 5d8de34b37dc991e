/*
 * Merges a script's input events into a scenario's own, simulates them tick by tick in a physics
 * sandbox and shapes the frames into a tube. Build orders these steps: it loads a runtime if it
 * got none, lets Simulate run the inputs, then makes the geometry. The runtime carries the
 * sandbox, the start state, the cached frames and the checkpoints from one build to the next.
 * Simulate replaces that cache only at its end, so an interrupted or failed run leaves the earlier
 * one usable.
 */
#include "viewer/preview/InputPreviewBuild.h"

#include "viewer/loading/LibraryStep.h"
#include "viewer/loading/LoadRaceViewerScene.h"
#include "viewer/trajectories/TrajectoryGeometry.h"

#include "inputs/events/InputEventList.h"
#include "inputs/script/DebuggerInputScript.h"
#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/ReplayFile.h"

#include <QtCore/QThread>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

namespace quenwick::viewer {

namespace input_preview_build_detail {

namespace experimental = vantorel::experimental;

constexpr std::uint32_t TickMs = 10;
// One saved state per simulated second. With a cache that reaches far enough, an edit therefore
// repeats at most 1000 ms of simulation before its own time.
constexpr std::int64_t CheckpointEveryMs = 1000;

// A failed sandbox call during the simulation: the build keeps the
// runtime's previous cache.
struct SimulationFailure {
    std::string text;
};

// Unwraps a sandbox result or throws. SimulationFailure does not derive from std::exception, so
// Build has to catch it by its own type to keep the text.
template <typename T>
T Simulated(experimental::PhysicsSandboxResult<T> result)
{
    if (!result) {
        throw SimulationFailure{SandboxFailureText(result.Error())};
    }
    return std::move(result).Value();
}

std::shared_ptr<ManualDriveRuntime> LoadRuntime(const QString& packsDirectory, const QString& replayPath,
                                                PhysicsBackend backend, std::uint32_t horizonMs)
{
    const std::string replay = replayPath.toStdString();
    vantorel::ReplayIdentity identity;
    identity.name = replay;
    vantorel::AssetSource source = UnwrapLibraryStep(vantorel::OpenInstalledPackDirectory(packsDirectory.toStdString()),
                                                     "opening Packs directory for input preview failed");
    const std::vector<std::uint8_t> bytes =
        UnwrapLibraryStep(vantorel::ReadReplayFile(replay, identity), "reading scenario for input preview failed");
    experimental::PhysicsSandbox sandbox =
        UnwrapLibraryStep(experimental::CreatePhysicsSandbox(std::move(source), ViewerSandboxOptions(backend, horizonMs)),
                          "creating input preview sandbox failed");
    const experimental::PhysicsSandboxStateView view =
        UnwrapLibraryStep(sandbox.LoadScenario(vantorel::ByteView{bytes.data(), bytes.size()}, identity),
                          "loading scenario for input preview failed");
    // Each later build merges its script into this list, not into the inputs of the build before
    // it.
    experimental::PhysicsSandboxInputEvents baseInputs = WithoutDrivingEvents(
        UnwrapLibraryStep(sandbox.ReadInputs(), "reading canonical inputs for input preview failed"));
    // Captured before a tick is advanced, since Simulate goes back to this state at the start of
    // each run.
    experimental::PhysicsSandboxState state =
        UnwrapLibraryStep(sandbox.CaptureState(), "capturing input preview start state failed");
    return std::make_shared<ManualDriveRuntime>(std::move(sandbox), std::move(state), std::move(baseInputs), view,
                                                static_cast<std::int32_t>(horizonMs));
}

// The time of the first event in which the two lists differ; the largest
// time when one list is a prefix of the other and no longer.
std::int64_t FirstChangeTimeMs(const experimental::PhysicsSandboxInputEvents& inputs,
                               const experimental::PhysicsSandboxInputEvents& previous)
{
    const std::size_t common = std::min(inputs.size(), previous.size());
    std::size_t index = 0;
    while (index < common && SameInputEvent(inputs[index], previous[index])) {
        ++index;
    }
    // Both lists count, because an added event and a removed one each alter the run from their own
    // time. With events at 0, 500 and 900 before and 0, 500, 700 and 900 now, the index stops at 2
    // and the change is min(900, 700) = 700. This relies on lists in time order.
    std::int64_t change = index < previous.size() ? previous[index].timeMs : std::numeric_limits<std::int64_t>::max();
    if (index < inputs.size()) {
        change = std::min<std::int64_t>(change, inputs[index].timeMs);
    }
    return change;
}

// Simulates the inputs to the horizon from the last saved state before
// their first change; fills the result's frames and the runtime's cache.
void Simulate(ManualDriveRuntime& runtime, experimental::PhysicsSandboxInputEvents inputs, std::uint32_t horizonMs,
              RaceViewerInputPreviewResult& result)
{
    // previousInputs are the inputs the cached frames and checkpoints were simulated with, so the
    // cache holds up to this time.
    const std::int64_t firstChangeMs = FirstChangeTimeMs(inputs, runtime.previousInputs);
    Simulated(runtime.sandbox.RestoreState(runtime.initialState));
    // This view is the start state; it becomes the first frame when no checkpoint can be reused.
    experimental::PhysicsSandboxStateView view = Simulated(runtime.sandbox.SetSimulationHorizonMs(horizonMs));

    std::size_t reusable = 0;
    for (const ManualDriveCheckpoint& checkpoint : runtime.checkpoints) {
        // A checkpoint at the very time of the change is refused, as the cached run may differ
        // there already. With checkpoints at 0, 1000, 2000 and 3000, a change at 2500 resumes from
        // 2000 and a change at 2000 from 1000. The one at 0 stays usable even for a change at 0.
        // Checkpoints are in increasing time, so the first refusal ends the search.
        if (checkpoint.timeMs > horizonMs || (checkpoint.timeMs != 0 && checkpoint.timeMs >= firstChangeMs)) {
            break;
        }
        ++reusable;
    }
    RaceViewerFrames frames;
    std::vector<ManualDriveCheckpoint> checkpoints;
    if (reusable > 0) {
        const ManualDriveCheckpoint& resumeFrom = runtime.checkpoints[reusable - 1];
        view = Simulated(runtime.sandbox.RestoreState(resumeFrom.state));
        // frameCount includes the checkpoint's own frame, so the next tick's frame follows without
        // a gap or a repeat: in a run from 0, the checkpoint at 2000 ms keeps 201 frames.
        const std::size_t kept = std::min<std::size_t>(resumeFrom.frameCount, runtime.frameCache.size());
        frames.assign(runtime.frameCache.begin(), runtime.frameCache.begin() + static_cast<std::ptrdiff_t>(kept));
        checkpoints.assign(runtime.checkpoints.begin(),
                           runtime.checkpoints.begin() + static_cast<std::ptrdiff_t>(reusable));
    }
    // Comes after the restore, so the new inputs apply to the state the run resumes from. The list
    // is not moved here, as it is stored as previousInputs below.
    Simulated(runtime.sandbox.ReplaceInputs(inputs));

    const std::uint64_t startMs = view.timeMs;
    // Rounded up, so a partial tick still counts: 995 ms left give (995 + 9) / 10 = 100 ticks. The
    // comparison first keeps the unsigned subtraction from wrapping.
    const std::uint64_t tickCount = startMs >= horizonMs ? 0 : (horizonMs - startMs + TickMs - 1) / TickMs;
    frames.reserve(frames.size() + tickCount + 1);
    if (frames.empty()) {
        frames.push_back(FrameFromStateView(view));
        checkpoints.push_back(
            {static_cast<std::int64_t>(view.timeMs), 1, Simulated(runtime.sandbox.CaptureState())});
    }
    // A completed race ends the run before the horizon, so there may be fewer frames than were
    // reserved.
    for (std::uint64_t tick = 0; tick < tickCount && view.timeMs < horizonMs && !view.raceCompleted; ++tick) {
        if (CurrentThreadInterrupted()) {
            break;
        }
        view = Simulated(runtime.sandbox.AdvanceTicks(1));
        frames.push_back(FrameFromStateView(view));
        if (view.timeMs % CheckpointEveryMs == 0) {
            checkpoints.push_back({static_cast<std::int64_t>(view.timeMs), frames.size(),
                                   Simulated(runtime.sandbox.CaptureState())});
        }
    }
    // Asked again after the loop, which may have ended through a request or just before one.
    // Returning here leaves the cache matching its previousInputs; the sandbox has moved on, but
    // the next run restores a state first.
    if (CurrentThreadInterrupted()) {
        result.interrupted = true;
        return;
    }
    // These fields change together: the frames and checkpoints hold for exactly these inputs. The
    // frames are copied into the cache because the result takes the originals.
    runtime.view = view;
    runtime.previousInputs = std::move(inputs);
    runtime.frameCache = frames;
    runtime.checkpoints = std::move(checkpoints);
    runtime.horizonMs = static_cast<std::int32_t>(horizonMs);
    result.frames = std::move(frames);
}

void Build(const QString& packsDirectory, const QString& replayPath, PhysicsBackend backend, std::uint32_t horizonMs,
           const DebuggerInputScriptParseResult& script, float pathHalfWidth,
           std::shared_ptr<ManualDriveRuntime> runtime, RaceViewerInputPreviewResult& result)
{
    if (!runtime) {
        runtime = LoadRuntime(packsDirectory, replayPath, backend, horizonMs);
    }
    // Handed out before the simulation, so that a build that fails or is interrupted later still
    // returns the loaded runtime for reuse.
    result.runtime = runtime;
    if (CurrentThreadInterrupted()) {
        result.interrupted = true;
        return;
    }
    DebuggerInputMergeResult merged = MergeDebuggerInputScript(runtime->baseInputs, script.events, TickMs);
    if (merged.error) {
        return;
    }
    ConvertSteeringToAnalog(merged.events);
    // Copied before the events are moved into Simulate.
    result.inputs = merged.events;
    try {
        Simulate(*runtime, std::move(merged.events), horizonMs, result);
    } catch (const SimulationFailure& failure) {
        result.frames.clear();
        result.error = QStringLiteral("Updating the input preview failed: %1").arg(QString::fromStdString(failure.text));
        return;
    }
    if (result.interrupted) {
        return;
    }
    result.path = BuildTrajectoryTubeTriangles(result.frames, pathHalfWidth);
    // The frames leave the result, but the runtime keeps them in its cache for the next build.
    if (result.path.filledVertices.isEmpty()) {
        result.error = QStringLiteral("The input preview produced no viewable path.");
        result.frames.clear();
    }
}

}  // namespace input_preview_build_detail

RaceViewerInputPreviewResult BuildInputPreview(const QString& packsDirectory, const QString& replayPath,
                                               PhysicsBackend backend, std::uint32_t horizonMs, const QString& script,
                                               float pathHalfWidth, std::shared_ptr<ManualDriveRuntime> runtime)
{
    // Lives outside the try block, so a runtime that Build stored before an exception still
    // reaches the caller.
    RaceViewerInputPreviewResult result;
    const DebuggerInputScriptParseResult parsed = ParseDebuggerInputScript(script.toStdString());
    if (parsed.error || CurrentThreadInterrupted()) {
        result.interrupted = CurrentThreadInterrupted();
        return result;
    }
    try {
        input_preview_build_detail::Build(packsDirectory, replayPath, backend, horizonMs, parsed, pathHalfWidth,
                                          std::move(runtime), result);
    } catch (const std::exception& error) {
        // A result with an error carries no frames, whichever step failed.
        result.frames.clear();
        result.error = QStringLiteral("Updating the input preview failed: %1").arg(QString::fromUtf8(error.what()));
    } catch (...) {
        // The preview's door (it runs on a pool thread): an escape becomes the preview's error.
        result.frames.clear();
        result.error = QStringLiteral("Updating the input preview failed unexpectedly.");
    }
    return result;
}

// Each QThread has its own interruption flag, so this must be called on the thread that does the
// work.
bool CurrentThreadInterrupted()
{
    const QThread* thread = QThread::currentThread();
    return thread && thread->isInterruptionRequested();
}

// An entry that is not a map, or has no kind, converts to an empty string and gives false.
bool IsPreviewTrajectory(const QVariant& entry)
{
    return entry.toMap().value(QStringLiteral("kind")).toString() == QLatin1String("preview");
}

bool IsImprovementTrajectory(const QVariant& entry)
{
    return entry.toMap().value(QStringLiteral("kind")).toString() == QLatin1String("improvement");
}

}  // namespace quenwick::viewer

/*
 * Plays a replay's scenario on the reference physics sandbox with scripted inputs merged in, and
 * prints its state after each tick. RunDebugWorker checks the argument count and maps the outcome
 * to an exit code, while Run parses the arguments, loads the sandbox and steps it. Failures travel
 * as exceptions: those derived from std::exception carry the text of an error line, and
 * OutputFailed means that the output itself broke. A state line is flushed before the tick
 * boundary function is called, so a debugger stopped there finds it already delivered.
 */
#include "debug_worker/worker/DebugWorkerRun.h"

#include "debug_worker/worker/TickBoundary.h"
#include "debug_worker/worker/WorkerArguments.h"
#include "inputs/script/DebuggerInputScript.h"
#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/BoundedFile.h"
#include "vantorel/validation/ReplayFile.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace quenwick::debug_worker {

namespace {

using namespace vantorel::experimental;
using vantorel::BoundedFileRead;

// Standard output took no more: nothing can be reported any longer.
struct OutputFailed {};

// A failed library step becomes its context text and the error's diagnostic.
template <typename T, typename E>
T Unwrap(vantorel::DiscriminatedResult<T, E>&& result, const char* context)
{
    if (result) {
        return std::move(result).Value();
    }
    const std::string& diagnostic = result.Error().diagnostic;
    // An empty diagnostic leaves the context on its own, without a trailing colon.
    throw std::runtime_error(diagnostic.empty() ? std::string(context) : std::string(context) + ": " + diagnostic);
}

std::array<float, 3> Components(const vantorel::Vector3& vector)
{
    return {vector.x, vector.y, vector.z};
}

bool TryWriteLine(std::FILE* output, const std::string& line)
{
    // The flush belongs to the test: fwrite may only fill the stdio buffer, so a closed pipe or
    // full disk can first show up in fflush.
    return std::fwrite(line.data(), 1, line.size(), output) == line.size() && std::fflush(output) == 0;
}

void WriteLine(std::FILE* output, const std::string& line)
{
    if (!TryWriteLine(output, line)) {
        throw OutputFailed{};
    }
}

std::string ScriptFileError(BoundedFileRead read)
{
    // Expects any outcome but Read. OpenFailed keeps this bare text, which already says what went
    // wrong.
    std::string message = "opening debugger input script failed";
    if (read == BoundedFileRead::TooLarge) {
        // The shift turns bytes into whole MiB and drops the remainder: a limit of 16777216 bytes
        // would read as 16.
        message += ": larger than " + std::to_string(kMaximumInputScriptBytes >> 20) + " MiB";
    } else if (read != BoundedFileRead::OpenFailed) {
        message += ": ";
        message += vantorel::BoundedFileReadReason(read);
    }
    return message;
}

std::vector<DebuggerInputScriptEvent> ReadInputScript(const char* path)
{
    // Bytes as they are, so carriage returns reach the parser.
    std::vector<std::uint8_t> bytes;
    const BoundedFileRead read =
        vantorel::ReadBoundedFile(path, kMaximumInputScriptBytes, bytes);
    if (read != BoundedFileRead::Read) {
        throw std::runtime_error(ScriptFileError(read));
    }
    // The view borrows bytes, so the vector must stay alive and unchanged through the parse. The
    // size goes along because file bytes have no terminator.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    DebuggerInputScriptParseResult parsed = ParseDebuggerInputScript(text);
    if (parsed.error) {
        throw std::runtime_error(*parsed.error);
    }
    // A member of a local is not moved implicitly on return; without std::move the whole event
    // list would be copied.
    return std::move(parsed.events);
}

PhysicsSandbox LoadSandbox(const char* packsDirectory, const char* replayPath, std::uint32_t horizonMs,
                           const std::vector<DebuggerInputScriptEvent>& script)
{
    const vantorel::ReplayIdentity identity{replayPath};
    vantorel::AssetSource source =
        Unwrap(vantorel::OpenInstalledPackDirectory(packsDirectory), "opening Packs directory failed");
    const std::vector<std::uint8_t> bytes = Unwrap(ReadReplayFile(replayPath, identity), "reading replay failed");

    PhysicsSandboxOptions options;
    options.backend = vantorel::SimulationBackend::Reference;
    options.tickDurationMs = kWorkerTickMs;
    options.prestartDurationMs = kWorkerPrestartMs;
    options.timelineMode = PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = horizonMs;
    PhysicsSandbox sandbox =
        Unwrap(CreatePhysicsSandbox(std::move(source), options), "creating reference sandbox failed");

    // The scenario comes before the inputs: those read next belong to it, the script is merged
    // into them, and the merged list replaces them as a whole before the first tick is advanced.
    Unwrap(sandbox.LoadScenario({bytes.data(), bytes.size()}, identity), "loading scenario failed");
    const PhysicsSandboxInputEvents inputs = Unwrap(sandbox.ReadInputs(), "reading canonical debugger inputs failed");
    DebuggerInputMergeResult merged = MergeDebuggerInputScript(inputs, script, kWorkerTickMs);
    if (merged.error) {
        throw std::runtime_error(*merged.error);
    }
    Unwrap(sandbox.ReplaceInputs(std::move(merged.events)), "applying debugger input script failed");
    return sandbox;
}

// Needs all four arguments present, which RunDebugWorker has checked. The horizon and the script
// are parsed first, so a mistake in either is reported before the packs and the replay are opened.
void Run(std::span<const char* const> arguments, std::FILE* output)
{
    const std::uint32_t horizonMs = ParseSimulationHorizon(arguments[2]);
    const std::vector<DebuggerInputScriptEvent> script = ReadInputScript(arguments[3]);
    PhysicsSandbox sandbox = LoadSandbox(arguments[0], arguments[1], horizonMs, script);

    PhysicsSandboxStateView view = Unwrap(sandbox.ReadState(), "reading debugger initial state failed");
    // The state before the first advance gets a line too: starting at 0 with 10 ms ticks, a
    // horizon of 30 gives four lines, for 0, 10, 20 and 30 ms.
    WriteLine(output, FormatStateLine(StateLineOf(view, horizonMs)));
    quenwick_debugger_tick_boundary();
    // Both conditions look at the state just written, so the line that shows the finish or the
    // horizon is also the last one.
    while (view.timeMs < horizonMs && !view.raceCompleted) {
        view = Unwrap(sandbox.AdvanceTicks(1), "advancing reference simulation failed");
        WriteLine(output, FormatStateLine(StateLineOf(view, horizonMs)));
        quenwick_debugger_tick_boundary();
    }
}

}  // namespace

WorkerStateLine StateLineOf(const PhysicsSandboxStateView& view, std::uint32_t horizonMs)
{
    const PhysicsSandboxCarState& car = view.car;
    WorkerStateLine line;
    line.tick = view.tick;
    line.timeMs = view.timeMs;
    line.horizonMs = horizonMs;
    line.position = Components(car.position);
    // The order is part of the output format: w goes last.
    line.rotation = {car.rotationX, car.rotationY, car.rotationZ, car.rotationW};
    line.linearSpeed = Components(car.linearSpeed);
    line.angularSpeed = Components(car.angularSpeed);
    line.force = Components(car.force);
    line.torque = Components(car.torque);
    line.accelerate = view.accelerate;
    line.brake = view.brake;
    line.steering = view.steering;
    line.checkpointsCollected = view.checkpointsCollected;
    line.checkpointsTotal = view.checkpointsTotal;
    line.completedLaps = view.completedLaps;
    line.totalLaps = view.totalLaps;
    line.raceCompleted = view.raceCompleted;
    line.respawnCount = view.respawnCount;
    line.finishTimeMs = view.finishTimeMs;
    line.stuntsScore = view.stuntsScore;
    return line;
}

int RunDebugWorker(std::span<const char* const> arguments, std::FILE* output) noexcept
{
    // A run whose lines did not all reach the output failed, whatever else
    // happened: the reader cannot tell a cut-off run from a complete one.
    try {
        if (arguments.size() != kWorkerArgumentCount) {
            // The result of the write is ignored, since the exit code reports the failure either
            // way.
            TryWriteLine(output, FormatErrorLine(kArgumentCountMessage));
            return 2;
        }
        Run(arguments, output);
        return 0;
    } catch (const OutputFailed&) {
        // OutputFailed does not derive from std::exception; without this handler it would reach
        // the catch-all below, which would write to the broken output again.
        return 1;
    } catch (const std::exception& error) {
        TryWriteLine(output, FormatErrorLine(error.what()));
    } catch (...) {
        // The worker's top: any escape is printed as an error line before the exit code.
        TryWriteLine(output, FormatErrorLine("unexpected reference debugger worker failure"));
    }
    return 1;
}

}  // namespace quenwick::debug_worker

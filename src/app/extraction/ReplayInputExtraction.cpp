/*
 * Opens the pack source and reads the replay bytes, builds a sandbox on the source, loads the
 * replay into it and passes the inputs read back to the script formatter; each library step that
 * fails ends the function with an exception.
 */
#include "app/extraction/ReplayInputExtraction.h"

#include "inputs/script/DebuggerInputScript.h"
#include "search/run/UnwrapSearchStep.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

namespace quenwick::app {

std::string ExtractReplayInputScript(std::string_view packsDirectory, std::string_view replayPath)
{
    using namespace vantorel::experimental;
    // Reading the file and loading its bytes into the sandbox both take this one identity.
    const vantorel::ReplayIdentity identity{std::string(replayPath)};
    vantorel::AssetSource source =
        UnwrapSearchStep(vantorel::OpenInstalledPackDirectory(packsDirectory), "opening Packs directory");
    const std::vector<std::uint8_t> bytes =
        UnwrapSearchStep(vantorel::ReadReplayFile(replayPath, identity), "reading replay");
    // The recorded timeline on the reference physics, whatever the search
    // is set to: these are the replay's own inputs.
    PhysicsSandboxOptions options;
    options.backend = vantorel::SimulationBackend::Reference;
    options.tickDurationMs = 10;
    // At 10 ms a tick, 2600 ms makes 260 prestart ticks.
    options.prestartDurationMs = 2600;
    options.timelineMode = PhysicsSandboxTimelineMode::RecordedReplay;
    options.simulationHorizonMs.reset();
    options.prepareCudaSearchSpecialization = false;
    // The source is moved into this call, so it must not be used afterwards.
    PhysicsSandbox sandbox =
        UnwrapSearchStep(CreatePhysicsSandbox(std::move(source), options), "creating input extraction sandbox");
    UnwrapSearchStep(sandbox.LoadReplay({bytes.data(), bytes.size()}, identity), "loading replay");
    const PhysicsSandboxInputEvents inputs = UnwrapSearchStep(sandbox.ReadInputs(), "reading replay inputs");
    return FormatDebuggerInputScript(inputs);
}

}  // namespace quenwick::app

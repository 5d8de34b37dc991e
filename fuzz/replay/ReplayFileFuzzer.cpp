/*
 * Feeds one fuzz input to the replay or challenge reader and aborts when a successfully decoded
 * file breaks a promise to its users. The first input byte picks the kind, FileOf turns the rest
 * into file bytes, and the chosen reader fills a ReplayFile. Only a Success result goes on to
 * CheckDecoded and then to BuildPlans, which turns the decoded inputs into control plans. A
 * rejected input is an ordinary outcome as long as its error has a name.
 */
#include "ReplayFuzzInput.h"

#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/control/ReplayControlInputEvents.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace DodoFormat;

// std::abort is what the fuzzer reports as a crash, and unlike assert it stays active when NDEBUG
// is defined.
void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// What every decoded file promises its users.
void CheckDecoded(const ReplayFile& file)
{
    const std::vector<ReplayInputEvent>& events = file.InputTimeline().Events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The bound keeps a time representable as a signed 32-bit number. Equal neighbours pass:
        // 0, 10, 10 is fine, while 10, 0 aborts.
        Require(events[i].timeMs <= 0x7FFFFFFFu && (i == 0 || events[i - 1].timeMs <= events[i].timeMs));
        Require(events[i].value.Kind() == ExpectedValueKind(events[i].action));
    }
    const ReplayGhostTrajectory& trajectory = file.GhostTrajectory();
    for (const GmVec3& position : trajectory.Positions()) {
        Require(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    }
    const ReplayGhostStateSize& size = file.GhostStateSize();
    // Without a sample size the trajectory has to be empty. Otherwise the sizes must multiply out
    // exactly: 3 samples of 20 bytes need 60 state bytes.
    Require(size.encodedGhostSampleByteCount == 0 ? trajectory.Empty()
                                                  : size.encodedGhostStateByteCount ==
                                                        trajectory.SampleCount() * size.encodedGhostSampleByteCount);
    Require(file.GhostChunkVersion().recognized && file.GhostChunkVersion().current != file.GhostChunkVersion().legacy);
    // Every block is found by its id: scene construction looks each one up.
    const CGameCtnReplayMapInput& map = file.MapInput();
    for (const CGameCtnReplayMapInputBlock& block : map.Blocks()) {
        const CGameCtnReplayMapInputBlock* found = map.FindBlock(block.Id());
        // Where two blocks share an id, the lookup may return the earlier one but not a later one,
        // so duplicates pass.
        Require(found != nullptr && found->Id() == block.Id() && found <= &block);
    }
}

// The plans a sandbox would build from the decoded inputs, kept short.
void BuildPlans(const ReplayFile& file)
{
    const std::vector<ReplayControlInputEvent> controlEvents = ControlInputEventsOf(file.InputTimeline());
    ReplayControlPlanRequest request(controlEvents);
    request.controlTickMs = 10;
    request.validationPrestartMs = 1000;
    request.inputTimeBaseMs = 100000;
    // The minimum is taken unsigned, before the cast, so a huge duration becomes 3000 instead of a
    // negative number. At 10 ms a tick, that is 300 ticks.
    request.validationDurationMs = static_cast<s32>(std::min<u32>(file.InputTimeline().Metadata().durationMs, 3000));
    request.enableRaceSimulationAfterMs = 1000;
    request.establishRaceSpawnAtMs = 10;
    request.appendUnobservedTrailingTick = true;
    ReplayControlPlan plan;
    const ReplayControlPlanBuildResult inputOnly = BuildReplayControlPlan(request, &plan);
    // No trajectory has been set on the request yet, so a missing comparison target is an accepted
    // answer here.
    Require(inputOnly == ReplayControlPlanBuildResult::Success ||
            inputOnly == ReplayControlPlanBuildResult::MissingComparisonTarget);

    const ReplayGhostTrajectory& trajectory = file.GhostTrajectory();
    // The emptiness test has to come first, because SampleCount() - 1 would wrap around at zero.
    if (!trajectory.Empty() && trajectory.SampleTimeMs(trajectory.SampleCount() - 1) <= 5000) {
        request.trajectory = &trajectory;
        request.requestedSamples = static_cast<u32>(trajectory.SampleCount());
        request.validationDurationMs = -1;
        const ReplayControlPlanBuildResult compared = BuildReplayControlPlan(request, &plan);
        Require(compared != ReplayControlPlanBuildResult::InvalidRequest);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const replayfuzz::InputKind kind = replayfuzz::KindOf(data[0]);
    const std::vector<u8> bytes = replayfuzz::FileOf(kind, std::span<const u8>(data + 1, size - 1));
    // A whole-file input that consists of the kind byte alone ends here.
    if (bytes.empty()) {
        return 0;
    }
    ReplayFile file;
    ReplayFileReadError error = kind == replayfuzz::InputKind::ChallengeBody
                                    ? ReadChallengeBytes(bytes.data(), bytes.size(), &file)
                                    : ReadReplayBytes(bytes.data(), bytes.size(), &file);
    // Only a container error leads to the second try; its result then replaces the first error for
    // the checks below.
    if (error == ReplayFileReadError::InvalidContainer) {
        // The sandbox's second try: the bytes may be a standalone map.
        error = ReadChallengeBytes(bytes.data(), bytes.size(), &file);
    }
    Require(ReplayFileReadErrorName(error) != "unknown replay error");
    if (error == ReplayFileReadError::Success) {
        CheckDecoded(file);
        BuildPlans(file);
    }
    return 0;
}

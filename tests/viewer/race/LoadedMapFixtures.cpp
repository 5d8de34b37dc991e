/*
 * Gives the viewer tests something to measure the viewer against: it loads the synthetic game's
 * map into a viewer, simulates the same replay in a sandbox of its own and compares the two frame
 * lists. A test typically finds a run by its id, passes that run's inputs to the library
 * simulation and expects an empty difference. Both sides take packs and replay from the same
 * AppSearchGame, so a difference comes from the inputs, the backend or the stepping.
 */
#include "LoadedMapFixtures.h"

#include "harness/AppSearchGame.h"
#include "viewer/loading/LoadRaceViewerScene.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

#include <QtTest/QTest>

#include <bit>
#include <cstdint>
#include <vector>

namespace quenwick::test {

namespace loaded_map_fixtures_detail {

// Compares bit patterns because float equality is too lenient here: 0.0f and -0.0f are equal as
// values but differ in the sign bit. A frame field that is not listed here is not compared, so a
// new field has to be added.
std::vector<std::uint32_t> Bits(const viewer::RaceViewerFrame& frame)
{
    const float values[] = {frame.position.x(),    frame.position.y(),    frame.position.z(),
                            frame.rotation.scalar(), frame.rotation.x(),    frame.rotation.y(),
                            frame.rotation.z(),    frame.linearSpeed.x(), frame.linearSpeed.y(),
                            frame.linearSpeed.z(), frame.signedSpeed,     frame.steering,
                            frame.accelerate,      frame.brake,           frame.turbo};
    std::vector<std::uint32_t> bits;
    for (const float value : values) {
        bits.push_back(std::bit_cast<std::uint32_t>(value));
    }
    bits.push_back(static_cast<std::uint32_t>(frame.timeMs));
    bits.push_back(frame.checkpointsCollected);
    bits.push_back(frame.raceCompleted ? 1u : 0u);
    return bits;
}

}  // namespace loaded_map_fixtures_detail

QString TurningDriveScript()
{
    return QString::fromStdString(gametest::DriveScript(gametest::TurningDriveCommands()));
}

bool LoadGameMap(viewer::RaceViewerController& viewer, const QString& backendId)
{
    const AppSearchGame& game = AppSearchGame::get();
    viewer.loadMap(game.packsDirectory(), game.replayPath(), backendId);
    // Being idle does not by itself mean that a map is there, so loaded() is asked as well; a
    // timeout gives false.
    return QTest::qWaitFor([&] { return !viewer.loading(); }, kLoadTimeoutMs) && viewer.loaded();
}

viewer::RaceViewerFrames LibraryFrames(const vantorel::experimental::PhysicsSandboxInputEvents& inputs,
                                       std::uint32_t horizonMs, viewer::PhysicsBackend backend)
{
    const AppSearchGame& game = AppSearchGame::get();
    vantorel::ReplayIdentity identity;
    identity.name = game.replayPath().toStdString();
    auto source = vantorel::OpenInstalledPackDirectory(game.packsDirectory().toStdString());
    auto bytes = vantorel::ReadReplayFile(identity.name, identity);
    auto created = vantorel::experimental::CreatePhysicsSandbox(std::move(source).Value(),
                                                                viewer::ViewerSandboxOptions(backend, horizonMs));
    vantorel::experimental::PhysicsSandbox& sandbox = created.Value();
    const auto& data = bytes.Value();
    auto view = sandbox.LoadScenario({data.data(), data.size()}, identity);
    viewer::RaceViewerFrames frames;
    // A failure gives an empty list, which then shows up as a wrong frame count.
    if (!view || !sandbox.ReplaceInputs(inputs)) {
        return frames;
    }
    // The start frame goes in first, so the loop can read back() from its first pass.
    frames.push_back(viewer::FrameFromStateView(view.Value()));
    // Steps a single tick at a time to get a frame for each: a horizon of 300 ms gives 31 frames.
    while (frames.back().timeMs < horizonMs && !frames.back().raceCompleted) {
        auto advanced = sandbox.AdvanceTicks(1);
        if (!advanced) {
            break;
        }
        frames.push_back(viewer::FrameFromStateView(advanced.Value()));
    }
    return frames;
}

QString FrameDifference(const viewer::RaceViewerFrames& actual, const viewer::RaceViewerFrames& expected)
{
    // The sizes must agree before the loop, which indexes both lists by the length of one.
    if (actual.size() != expected.size()) {
        return QStringLiteral("%1 frames instead of %2").arg(actual.size()).arg(expected.size());
    }
    for (std::size_t index = 0; index < actual.size(); ++index) {
        if (loaded_map_fixtures_detail::Bits(actual[index]) != loaded_map_fixtures_detail::Bits(expected[index])) {
            return QStringLiteral("frame %1 differs").arg(index);
        }
    }
    return {};
}

const viewer::RaceViewerRun* FindRun(const viewer::RaceViewerController& viewer, const QString& id)
{
    // The result points into the viewer's runs and is null when no run has the id, so don't keep
    // it across a change of the runs.
    for (const viewer::RaceViewerRun& run : viewer.runs()) {
        if (run.id == id) {
            return &run;
        }
    }
    return nullptr;
}

}  // namespace quenwick::test

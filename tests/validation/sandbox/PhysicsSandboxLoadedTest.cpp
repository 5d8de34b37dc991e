/*
 * Loads scenarios through the sandbox fixture and checks what the sandbox holds straight after:
 * its place on the race clock, its inputs, its scenes and its fingerprint. The tests use the
 * public calls and compare several answers with the internal state behind PhysicsSandboxAccess.
 * Two timeline modes are covered: in the canonical one the options set the horizon, in the
 * recorded one the replay supplies duration and inputs. Refused loads are also checked for what
 * they leave behind.
 */
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/api/sandbox/SandboxInputConversion.h"

#include "support/replay/ChallengeWriter.h"
#include "validation/sandbox/LoadedSandboxSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace physics_sandbox_loaded_test {

using namespace sandboxtest;

using PhysicsSandboxLoaded = LoadedSandboxTest;

// The load itself plays the countdown, so the caller gets a sandbox that is ready for the first
// race tick. The view returned by the load and the one read afterwards must encode to the same
// bytes.
TEST_F(PhysicsSandboxLoaded, StandsAtRaceTickZeroAfterTheCountdown)
{
    PhysicsSandboxStateView loaded;
    PhysicsSandbox sandbox = Loaded(Canonical(1000), &loaded);
    EXPECT_EQ(loaded.tick, 0u);
    EXPECT_EQ(loaded.timeMs, 0u);
    EXPECT_EQ(loaded.durationMs, 1000u);
    EXPECT_EQ(loaded.mapEnvironment, MapEnvironment::Vudiriz);
    EXPECT_EQ(loaded.vehicleModel, VehicleModel::VudirizCar);
    // The play mode is optional and is dereferenced next, so the test has to stop here when it is
    // empty.
    ASSERT_TRUE(loaded.playMode);
    EXPECT_EQ(*loaded.playMode, PlayMode::Race);
    EXPECT_GE(loaded.totalLaps, 1u);
    EXPECT_FALSE(loaded.raceCompleted);
    EXPECT_FALSE(loaded.finishTimeMs);
    // The countdown ran: the car has left its default pose.
    EXPECT_NE(Encoding(loaded), Encoding(PhysicsSandboxStateView{}));

    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    // The cursor counts ticks from the start of the countdown, the view's tick from the race
    // start. With 260 countdown ticks, cursor 260 is tick 0, and the end of this 1000 ms horizon,
    // 100 ticks of 10 ms later, is cursor 360.
    EXPECT_EQ(impl.prestartTicks, 260u);
    EXPECT_EQ(impl.cursor, 260u);
    EXPECT_EQ(Encoding(ViewOf(sandbox.ReadState())), Encoding(loaded));

    const auto inputs = sandbox.ReadInputs();
    ASSERT_TRUE(inputs);
    // With no inputs replaced, a canonical scenario holds just the press that starts the race at 0
    // ms. The size is asserted because element 0 is read below.
    ASSERT_EQ(inputs.Value().size(), 1u);
    EXPECT_EQ(inputs.Value()[0].timeMs, 0);
    EXPECT_EQ(inputs.Value()[0].action, PhysicsSandboxInputAction::RaceRunning);
    EXPECT_EQ(inputs.Value()[0].value.switchState, PhysicsSandboxSwitchState::Pressed);
}

TEST_F(PhysicsSandboxLoaded, OffersTheMapsSceneAndName)
{
    PhysicsSandbox sandbox = Loaded(Canonical(1000));
    const auto scene = sandbox.ReadScene();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene.Value().collisionTriangles.empty());
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    // Comparing counts with the session's own data catches dropped or doubled triangles, but not
    // wrong coordinates; the render scene test looks at positions.
    EXPECT_EQ(scene.Value().collisionTriangles.size(), impl.session->StaticCollisionTriangles()->size());
    EXPECT_EQ(scene.Value().carEllipsoids.size(),
              impl.definition.vehicle.collisionModel.ShapesInArchiveOrder().size());
    for (const PhysicsSandboxCarEllipsoid& ellipsoid : scene.Value().carEllipsoids) {
        EXPECT_GE(ellipsoid.halfExtents.x, 0.0f);
        EXPECT_GE(ellipsoid.halfExtents.y, 0.0f);
        EXPECT_GE(ellipsoid.halfExtents.z, 0.0f);
    }

    const auto render = sandbox.ReadRenderScene();
    ASSERT_TRUE(render);
    // Shared with the session, never copied.
    EXPECT_EQ(render.Value(), impl.session->StaticRenderScene());
    EXPECT_TRUE(sandbox.ReadMapName());
}

// Maps a mesh point into the world: each coordinate of p scales its basis vector, and the
// translation is added to the sum. With translation (10, 0, 0) and basisX (0, 0, 1), the point (2,
// 0, 0) lands at (10, 0, 2).
Vector3 Placed(const PhysicsSandboxTransform& transform, const Vector3& p)
{
    return {transform.translation.x + transform.basisX.x * p.x + transform.basisY.x * p.y + transform.basisZ.x * p.z,
            transform.translation.y + transform.basisX.y * p.x + transform.basisY.y * p.y + transform.basisZ.y * p.z,
            transform.translation.z + transform.basisX.z * p.x + transform.basisY.z * p.y + transform.basisZ.z * p.z};
}

// Compares per axis with a tolerance, because placing a vertex in float arithmetic can round
// differently from the stored collision corner. A NaN coordinate makes the comparison false, so it
// cannot pass as a match.
bool Near(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// The small circuit shows its six blocks and the base's ground and stands,
// each visual the triangles it collides with.
TEST_F(PhysicsSandboxLoaded, TheRenderSceneShowsTheRoadAndTheDecoration)
{
    PhysicsSandbox sandbox = Loaded(Canonical(1000));
    const auto render = sandbox.ReadRenderScene();
    const auto collision = sandbox.ReadScene();
    ASSERT_TRUE(render);
    ASSERT_TRUE(collision);
    const PhysicsSandboxRenderScene& scene = *render.Value();
    const auto& collisionTriangles = collision.Value().collisionTriangles;

    std::vector<std::string> blocks;
    std::size_t decorations = 0;
    for (const PhysicsSandboxRenderInstance& instance : scene.instances) {
        // These two are assertions, not expectations, because both indices are used to access the
        // vectors further down.
        ASSERT_LT(instance.meshIndex, scene.meshes.size());
        ASSERT_LT(instance.materialIndex, scene.materials.size());
        EXPECT_TRUE(instance.visible);
        EXPECT_EQ(instance.lodLevel, 0u);
        EXPECT_EQ(instance.renderLayer, PhysicsSandboxRenderLayer::Default);
        const PhysicsSandboxRenderMesh& mesh = scene.meshes[instance.meshIndex];
        EXPECT_TRUE(mesh.hasNormals);
        // Writing the bound as k + 2 < size avoids the unsigned wrap that size - 2 would give for
        // an empty mesh. Seven indices give the triangles at 0 and 3; at 6 the test 8 < 7 ends the
        // loop.
        for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
            const Vector3 a = Placed(instance.worldTransform, mesh.vertices[mesh.indices[k]].position);
            const Vector3 b = Placed(instance.worldTransform, mesh.vertices[mesh.indices[k + 1]].position);
            const Vector3 c = Placed(instance.worldTransform, mesh.vertices[mesh.indices[k + 2]].position);
            // Corners are compared in order, so a triangle with the same points but another
            // winding or starting corner does not count as a match. The check runs one way:
            // collision triangles that no visual shows go unnoticed.
            EXPECT_TRUE(std::any_of(collisionTriangles.begin(), collisionTriangles.end(), [&](const auto& t) {
                return Near(t.a, a) && Near(t.b, b) && Near(t.c, c);
            })) << instance.provenance.blockName << " shows a triangle it does not collide with";
        }
        if (instance.purpose == PhysicsSandboxScenePurpose::PlacedBlock) {
            blocks.push_back(instance.provenance.blockName);
            EXPECT_EQ(scene.materials[instance.materialIndex].surfaceMaterialId, 16);
        } else {
            EXPECT_EQ(instance.purpose, PhysicsSandboxScenePurpose::Environment);
            ++decorations;
        }
    }
    // The comparison depends on order, so the instances must come in this sequence. The six blocks
    // have four distinct names; with the two decoration instances that makes the six meshes
    // expected below.
    EXPECT_EQ(blocks, (std::vector<std::string>{"VudirizStart", "VudirizRoad", "VudirizRoad", "VudirizCheckpoint",
                                                "VudirizRoad", "VudirizFinish"}));
    EXPECT_EQ(decorations, 2u);
    // One mesh per distinct visual: the three roads share theirs.
    EXPECT_EQ(scene.meshes.size(), 6u);
}

TEST_F(PhysicsSandboxLoaded, TheSameBytesGiveTheSameFingerprint)
{
    PhysicsSandbox first = Loaded(Canonical(1000));
    PhysicsSandbox second = Loaded(Canonical(1000));
    EXPECT_EQ(PhysicsSandboxAccess::Get(first)->scenarioFingerprint,
              PhysicsSandboxAccess::Get(second)->scenarioFingerprint);
    // Equal fingerprints alone could both be wrong in the same way, so the value is also tied to
    // the fingerprint computed directly from the file bytes.
    EXPECT_EQ(PhysicsSandboxAccess::Get(first)->scenarioFingerprint, detail::Fingerprint(Bytes()));
}

TEST_F(PhysicsSandboxLoaded, ASecondLoadReplacesTheFirstAndReusesTheAssets)
{
    PhysicsSandbox sandbox = Loaded(Canonical(1000));
    // Moves the race on first, so that the second load has a state to reset; without this, tick 0
    // afterwards would prove little.
    ASSERT_TRUE(sandbox.AdvanceTicks(30));
    const PhysicsSandboxStateView again = ViewOf(sandbox.LoadScenario(Bytes(), {"again.Replay.Gbx"}));
    EXPECT_EQ(again.tick, 0u);
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    // Two loads have run by now, yet one pack is installed: the second load must not add the same
    // pack again.
    EXPECT_EQ(impl.validationState.installedPacks.size(), 1u);
    EXPECT_EQ(impl.identity.name, "again.Replay.Gbx");
    // A sandbox that was never advanced serves as the yardstick: any trace of the first load's 30
    // ticks in the encoded state would show as a difference.
    PhysicsSandbox fresh = Loaded(Canonical(1000));
    EXPECT_EQ(Encoding(again), Encoding(ViewOf(fresh.ReadState())));
}

TEST_F(PhysicsSandboxLoaded, ARecordedReplayKeepsItsInputsOnTheRaceClock)
{
    DodoFormat::ReplayFile replay;
    ASSERT_EQ(DodoFormat::ReadReplayBytes(bytes_->data(), bytes_->size(), &replay),
              DodoFormat::ReplayFileReadError::Success);
    ASSERT_TRUE(replay.HasValidationInput());
    // The expected events come from parsing the same bytes apart from the sandbox and converting
    // them with the shared helper. The test therefore checks that the load keeps these events, not
    // that the conversion itself is right.
    const auto expected = detail::SandboxEventsOfReplay(replay.InputTimeline().Events());
    ASSERT_TRUE(expected);

    PhysicsSandboxStateView loaded;
    // Default options select the recorded timeline, so the duration is taken from the replay's
    // metadata instead of a horizon in the options.
    PhysicsSandbox sandbox = Loaded({}, &loaded);
    EXPECT_EQ(loaded.tick, 0u);
    EXPECT_EQ(loaded.durationMs, replay.InputTimeline().Metadata().durationMs);
    const auto inputs = sandbox.ReadInputs();
    ASSERT_TRUE(inputs);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(inputs.Value().size(), expected->size());
    for (std::size_t index = 0; index < expected->size(); ++index) {
        EXPECT_TRUE(detail::SameInputEvent(inputs.Value()[index], (*expected)[index])) << index;
    }
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    EXPECT_EQ(impl.provenance, replay.InputTimeline().Provenance());
    EXPECT_EQ(impl.definedActions, replay.InputTimeline().DefinedActions());
    // Only a canonical horizon can change.
    ExpectFailure(sandbox.SetSimulationHorizonMs(1000), PhysicsSandboxErrorCode::InvalidRequest,
                  "invalid canonical simulation horizon");
}

// The small circuit as a map file of its own.
std::vector<std::uint8_t> StandaloneCircuit()
{
    // Starts from the standard challenge and replaces what ties it to a particular map: vehicle,
    // identity, decoration, size and blocks. The names have to match those of the synthetic
    // installation, from which the sandbox takes its assets.
    replaytest::ChallengeSpec challenge = replaytest::StandardChallenge();
    challenge.vehicle = {"VudirizCar", gametest::EnvironmentName, gametest::MapAuthor};
    challenge.map = {"StandaloneMap", gametest::EnvironmentName, gametest::MapAuthor};
    challenge.mapName = "Standalone Circuit";
    challenge.decoration = {gametest::DecorationName, gametest::EnvironmentName, gametest::MapAuthor};
    challenge.metadataChunks = {replaytest::LapsChunk(0, 1), replaytest::PlayModeChunk(0)};
    const gametest::SyntheticMap map = gametest::SmallCircuit();
    challenge.sizeX = map.size.x;
    challenge.sizeY = map.size.y;
    challenge.sizeZ = map.size.z;
    // Drops the blocks that the standard challenge may bring, so that the file holds the circuit's
    // blocks and no others.
    challenge.blocks.clear();
    for (const gametest::PlacedBlock& block : map.blocks) {
        // Direction and coordinates are narrowed to one byte each, so a map used here has to keep
        // its block coordinates within 0 to 255; 256 would become 0.
        challenge.blocks.push_back({block.blockInfo, static_cast<std::uint8_t>(block.direction),
                                    static_cast<std::uint8_t>(block.coord.x), static_cast<std::uint8_t>(block.coord.y),
                                    static_cast<std::uint8_t>(block.coord.z), 0x1000u});
    }
    return replaytest::BuildChallengeFile(challenge);
}

TEST_F(PhysicsSandboxLoaded, AStandaloneMapLoadsOnlyAsACanonicalScenario)
{
    const std::vector<std::uint8_t> map = StandaloneCircuit();
    const ByteView bytes{map.data(), map.size()};
    PhysicsSandbox canonical = Created(Canonical(1000), Installation());
    const PhysicsSandboxStateView loaded = ViewOf(canonical.LoadScenario(bytes, {"circuit.Challenge.Gbx"}));
    EXPECT_EQ(loaded.tick, 0u);
    EXPECT_EQ(canonical.ReadMapName().Value(), "Standalone Circuit");
    // One hundred ticks of 10 ms use up the whole 1000 ms horizon, which shows that the map can be
    // driven and not just loaded.
    EXPECT_EQ(ViewOf(canonical.AdvanceTicks(100)).timeMs, 1000u);

    // Default options ask for the recorded timeline, and the standalone map is refused there,
    // though the same bytes loaded in canonical mode above.
    PhysicsSandbox recorded = Created({}, Installation());
    ExpectFailure(recorded.LoadScenario(bytes, {"circuit.Challenge.Gbx"}), PhysicsSandboxErrorCode::InvalidRequest,
                  "standalone challenges require the canonical timeline mode");
    // LoadReplay insists on a replay container, while LoadScenario on this same sandbox accepted
    // these bytes as a map.
    ExpectFailure(canonical.LoadReplay(bytes, {"circuit.Challenge.Gbx"}), PhysicsSandboxErrorCode::ReplayLoadingFailed,
                  "sandbox scenario could not be decoded: invalid replay container");
    // The failed load kept the map that was there.
    EXPECT_EQ(ViewOf(canonical.ReadState()).tick, 100u);
}

TEST_F(PhysicsSandboxLoaded, ACudaSandboxCannotStartWithoutGpuSupport)
{
    // Creating the sandbox with this backend succeeds; the failure surfaces at the load, which has
    // to start the simulation. The test therefore expects to run where the Cuda backend is not
    // available.
    PhysicsSandbox sandbox = Created(Canonical(1000, SimulationBackend::Cuda), Installation());
    ExpectFailure(sandbox.LoadScenario(Bytes(), {"circuit.Replay.Gbx"}), PhysicsSandboxErrorCode::SimulationFailed,
                  "sandbox simulation could not start");
    // The scenario is stored, but the cursor never reached its start.
    ExpectFailure(sandbox.ReadState(), PhysicsSandboxErrorCode::InvalidSandbox, "sandbox has no loaded scenario");
}

}  // namespace physics_sandbox_loaded_test

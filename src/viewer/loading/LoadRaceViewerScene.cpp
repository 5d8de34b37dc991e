/*
 * Turns a replay or challenge file and a Packs directory into one RaceViewerSceneLoadResult.
 * LoadRaceViewerScene records the request, then Load opens the packs, checks the file, loads it
 * into a sandbox and fills the result step by step: cameras, names, track geometry, static visuals
 * and the car's shape. The sandbox itself goes last, moved into the ManualDriveRuntime together
 * with its start state and the inputs left after WithoutDrivingEvents. Failures travel as
 * exceptions up to LoadRaceViewerScene, which turns them into the result's error text.
 */
#include "viewer/loading/LoadRaceViewerScene.h"

#include "viewer/cameras/LoadRaceCameraResources.h"
#include "viewer/geometry/ViewerGeometry.h"
#include "viewer/loading/CollisionMapKey.h"
#include "viewer/loading/LibraryStep.h"
#include "viewer/loading/StaticVisualScene.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/ReplayFile.h"

#include <QtCore/QVariantMap>
#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace quenwick::viewer {

namespace load_race_viewer_scene_detail {

using vantorel::experimental::PhysicsSandboxInputAction;

// Both CPU choices end in the return after the switch. The switch has no default, so a compiler
// that checks enum switches can point out a new backend that is not mapped here.
vantorel::SimulationBackend SandboxBackend(PhysicsBackend backend)
{
    switch (backend) {
    case PhysicsBackend::Reference:
        return vantorel::SimulationBackend::Reference;
    case PhysicsBackend::Cuda:
        return vantorel::SimulationBackend::Cuda;
    // The multi-threaded choice shares the OptimizedCpu sandbox backend; it is not told apart from
    // it here.
    case PhysicsBackend::OptimizedCpu:
    case PhysicsBackend::MultiThreadedCpu:
        break;
    }
    return vantorel::SimulationBackend::OptimizedCpu;
}

// Respawn counts as driving here, though IsChannelAction puts it in neither takeover channel.
// Actions such as RaceRunning take the default branch and so stay in a drive's base inputs.
bool IsDrivingAction(PhysicsSandboxInputAction action)
{
    switch (action) {
    case PhysicsSandboxInputAction::Accelerate:
    case PhysicsSandboxInputAction::Gas:
    case PhysicsSandboxInputAction::Brake:
    case PhysicsSandboxInputAction::Steer:
    case PhysicsSandboxInputAction::SteerLeft:
    case PhysicsSandboxInputAction::SteerRight:
    case PhysicsSandboxInputAction::Respawn:
        return true;
    default:
        return false;
    }
}

QVariantList EllipsoidEntries(const std::vector<vantorel::experimental::PhysicsSandboxCarEllipsoid>& ellipsoids)
{
    QVariantList entries;
    entries.reserve(static_cast<qsizetype>(ellipsoids.size()));
    for (const auto& ellipsoid : ellipsoids) {
        // QQuaternion takes its scalar part first, so rotationW leads. The keys position, rotation
        // and radii are what readers of these maps look up.
        entries.append(QVariantMap{
            {QStringLiteral("position"), QVector3D(ellipsoid.center.x, ellipsoid.center.y, ellipsoid.center.z)},
            {QStringLiteral("rotation"), QQuaternion(ellipsoid.rotationW, ellipsoid.rotationX, ellipsoid.rotationY,
                                                     ellipsoid.rotationZ)
                                             .normalized()},
            {QStringLiteral("radii"),
             QVector3D(ellipsoid.halfExtents.x, ellipsoid.halfExtents.y, ellipsoid.halfExtents.z)},
        });
    }
    return entries;
}

// Replays and challenges are GBX archives, which open with these letters; a
// file without them is not one, whatever else the library would say of it.
bool IsGbxFile(const std::vector<std::uint8_t>& bytes)
{
    // The size test runs first, so memcmp never reads past a short buffer. It also refuses tiny
    // files: 16 bytes that start with GBX fail, 17 pass.
    return bytes.size() > 16 && std::memcmp(bytes.data(), "GBX", 3) == 0;
}

// Fills the result in place, so a throw half way leaves the fields set so far. Two orders matter:
// the track bounds come before the static visuals, and the sandbox is moved away after its last
// read.
void Load(RaceViewerSceneLoadResult& result, std::int32_t horizonMs)
{
    namespace experimental = vantorel::experimental;
    const std::string packsDirectory = result.packsDirectory.toStdString();
    const std::string replayPath = result.replayPath.toStdString();
    vantorel::ReplayIdentity identity;
    identity.name = replayPath;

    vantorel::AssetSource source = UnwrapLibraryStep(vantorel::OpenInstalledPackDirectory(packsDirectory),
                                                     "opening Packs directory failed", packsDirectory);
    const std::vector<std::uint8_t> bytes =
        UnwrapLibraryStep(vantorel::ReadReplayFile(replayPath, identity), "reading scenario failed", replayPath);
    // Checked before a sandbox is made, so a wrong file gets this plain message instead of a
    // library failure.
    if (!IsGbxFile(bytes)) {
        throw std::runtime_error("loading scenario failed: \"" + replayPath + "\" is not a replay or challenge file");
    }
    // A negative horizon reaches the sandbox as one it refuses.
    experimental::PhysicsSandbox sandbox = UnwrapLibraryStep(
        experimental::CreatePhysicsSandbox(
            std::move(source), ViewerSandboxOptions(result.backend, static_cast<std::uint32_t>(horizonMs))),
        "creating scenario sandbox failed");
    // ByteView only points into bytes, which must therefore stay alive and unchanged during this
    // call. The returned view gives the camera environment below and is also the drive's first
    // view.
    const experimental::PhysicsSandboxStateView startView = UnwrapLibraryStep(
        sandbox.LoadScenario(vantorel::ByteView{bytes.data(), bytes.size()}, identity), "loading scenario failed",
        // Its failures come from the map or from the packs it needs.
        replayPath + " with the Packs directory " + packsDirectory);
    const experimental::PhysicsSandboxSceneView scene =
        UnwrapLibraryStep(sandbox.ReadScene(), "reading scenario scene failed");

    result.raceCameraResources = LoadRaceCameraResources(
        packsDirectory, static_cast<std::uint8_t>(startView.mapEnvironment), scene.carEllipsoids);
    result.mapKey = CollisionMapKey(scene.collisionTriangles);
    result.mapName =
        QString::fromStdString(UnwrapLibraryStep(sandbox.ReadMapName(), "reading scenario map name failed"));
    const experimental::PhysicsSandboxRenderSceneHandle renderScene =
        UnwrapLibraryStep(sandbox.ReadRenderScene(), "reading visual render scene failed");

    // BuildStaticVisualScene falls back on these track bounds when it finds no visuals, so they
    // have to be in the result before it runs.
    ViewerGeometryBuffers track = BuildViewerGeometry(scene.collisionTriangles, TrackPalette);
    result.trackFilledVertices = std::move(track.filledVertices);
    result.trackWireVertices = std::move(track.wireVertices);
    result.trackBoundsMin = track.boundsMin;
    result.trackBoundsMax = track.boundsMax;
    result.triangleCount = static_cast<std::int64_t>(scene.collisionTriangles.size());

    // A null handle is treated as an empty scene, so the visual fields and the scene box are still
    // set by the same path.
    if (renderScene) {
        BuildStaticVisualScene(*renderScene, result);
    } else {
        BuildStaticVisualScene(experimental::PhysicsSandboxRenderScene{}, result);
    }
    result.carEllipsoids = EllipsoidEntries(scene.carEllipsoids);

    // Read back from the sandbox and stripped of driving events, so that the keys alone steer a
    // manual drive.
    experimental::PhysicsSandboxInputEvents baseInputs = WithoutDrivingEvents(
        UnwrapLibraryStep(sandbox.ReadInputs(), "reading canonical inputs for manual driving failed"));
    // Captured before any tick is advanced here, so the saved state is the one right after
    // loading.
    experimental::PhysicsSandboxState startState =
        UnwrapLibraryStep(sandbox.CaptureState(), "capturing manual-driving start state failed");
    // The sandbox is moved into the runtime, so anything read from it has to be read above this
    // line.
    result.manualDriveRuntime = std::make_shared<ManualDriveRuntime>(std::move(sandbox), std::move(startState),
                                                                     std::move(baseInputs), startView, horizonMs);
}

}  // namespace load_race_viewer_scene_detail

vantorel::experimental::PhysicsSandboxOptions ViewerSandboxOptions(PhysicsBackend backend, std::uint32_t horizonMs)
{
    vantorel::experimental::PhysicsSandboxOptions options;
    options.backend = load_race_viewer_scene_detail::SandboxBackend(backend);
    // ManualDriveSession.cpp turns elapsed time into ticks with its own TickMs of 10; the two
    // values must change together.
    options.tickDurationMs = 10;
    // 2600 ms is 260 ticks of 10 ms.
    options.prestartDurationMs = 2600;
    options.timelineMode = vantorel::experimental::PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = horizonMs;
    options.prepareCudaSearchSpecialization = false;
    return options;
}

// Keeps the order of the remaining events. Of Accelerate, RaceRunning and Respawn, for example,
// RaceRunning alone stays.
vantorel::experimental::PhysicsSandboxInputEvents WithoutDrivingEvents(
    const vantorel::experimental::PhysicsSandboxInputEvents& events)
{
    vantorel::experimental::PhysicsSandboxInputEvents kept;
    for (const auto& event : events) {
        if (!load_race_viewer_scene_detail::IsDrivingAction(event.action)) {
            kept.push_back(event);
        }
    }
    return kept;
}

RaceViewerSceneLoadResult LoadRaceViewerScene(const QString& packsDirectory, const QString& replayPath,
                                              PhysicsBackend backend, std::int32_t horizonMs)
{
    RaceViewerSceneLoadResult result;
    // Set before loading starts, so a failed result still tells which request it belongs to.
    result.packsDirectory = packsDirectory;
    result.replayPath = replayPath;
    result.backend = backend;
    try {
        load_race_viewer_scene_detail::Load(result, horizonMs);
    } catch (const std::exception& error) {
        // Read as UTF-8 because the paths inside the messages were made by toStdString, which
        // encodes as UTF-8.
        result.error = QString::fromUtf8(error.what());
    } catch (...) {
        // The loader's door (it runs on a pool thread): an escape becomes the load's error.
        result.error = QStringLiteral("Unexpected scenario viewer failure");
    }
    return result;
}

}  // namespace quenwick::viewer

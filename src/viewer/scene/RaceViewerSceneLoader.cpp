/*
 * Builds everything the viewer needs for one map from a Packs directory and a replay path.
 * LoadRaceViewerScene stores its arguments in the result, and Load then takes a single sandbox
 * through opening, scenario loading, scene reading and state capture. Library steps pass through
 * Unwrap, so the first failure becomes an exception that ends the load and comes out as the
 * result's error text. The sandbox is moved into the manual-drive runtime at the very end, so each
 * read from it has to come before that.
 */
#include "viewer/scene/RaceViewerSceneLoader.h"

#include "viewer/geometry/ViewerGeometry.h"
#include "viewer/scene/CollisionMapKey.h"
#include "viewer/scene/SceneRaceCameras.h"
#include "viewer/scene/RaceViewerVisualScene.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

#include <QtCore/QVariantMap>
#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>

#include <stdexcept>
#include <string>
#include <utility>

namespace quenwick::viewer {

namespace race_viewer_scene_loader_detail {

namespace sandbox = vantorel::experimental;

// The value of a library result, or a failure that names the step.
template <typename Result>
auto Unwrap(Result&& result, const char* context)
{
    // The diagnostic is added only when there is one: the message is "loading scenario failed: "
    // plus the diagnostic, or just "loading scenario failed".
    if (!result) {
        const std::string& diagnostic = result.Error().diagnostic;
        throw std::runtime_error(diagnostic.empty() ? std::string(context) : std::string(context) + ": " + diagnostic);
    }
    // Forwarding keeps a temporary result an rvalue, so its value can be moved out. The plain auto
    // return type hands the value back by value, so it outlives the temporary result.
    return std::forward<Result>(result).Value();
}

// Both CPU choices of the viewer map to the one optimized CPU backend. The switch has no default
// label, so a compiler can warn about an enumerator left out; a value outside the enum ends up as
// Reference.
vantorel::SimulationBackend LibraryBackend(PhysicsBackend backend)
{
    switch (backend) {
    case PhysicsBackend::Reference:
        return vantorel::SimulationBackend::Reference;
    case PhysicsBackend::OptimizedCpu:
    case PhysicsBackend::MultiThreadedCpu:
        return vantorel::SimulationBackend::OptimizedCpu;
    case PhysicsBackend::Cuda:
        return vantorel::SimulationBackend::Cuda;
    }
    return vantorel::SimulationBackend::Reference;
}

// Ticks last 10 ms, so the 2600 ms prestart spans 260 ticks. The horizon must not be negative: the
// cast to unsigned would turn -1 into 4294967295.
sandbox::PhysicsSandboxOptions CanonicalOptions(PhysicsBackend backend, std::int32_t horizonMs)
{
    sandbox::PhysicsSandboxOptions options;
    options.backend = LibraryBackend(backend);
    options.tickDurationMs = 10;
    options.prestartDurationMs = 2600;
    options.timelineMode = sandbox::PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = static_cast<std::uint32_t>(horizonMs);
    options.prepareCudaSearchSpecialization = false;
    return options;
}

QVariantList EllipsoidEntries(const std::vector<sandbox::PhysicsSandboxCarEllipsoid>& ellipsoids)
{
    QVariantList entries;
    entries.reserve(static_cast<qsizetype>(ellipsoids.size()));
    for (const auto& e : ellipsoids) {
        // QQuaternion takes the scalar part first, hence the w, x, y, z order. Normalizing makes
        // it a pure rotation that doesn't scale what it is applied to. The half extents serve
        // directly as radii, without doubling.
        entries.append(QVariantMap{
            {QStringLiteral("position"), QVector3D(e.center.x, e.center.y, e.center.z)},
            {QStringLiteral("rotation"), QQuaternion(e.rotationW, e.rotationX, e.rotationY, e.rotationZ).normalized()},
            {QStringLiteral("radii"), QVector3D(e.halfExtents.x, e.halfExtents.y, e.halfExtents.z)}});
    }
    return entries;
}

// Manual drive starts from the scenario's own events without any driving.
sandbox::PhysicsSandboxInputEvents WithoutDrivingEvents(sandbox::PhysicsSandboxInputEvents events)
{
    using Action = sandbox::PhysicsSandboxInputAction;
    // The list was passed by value, so erasing here leaves the caller's events alone, and the
    // remaining ones keep their order. Respawn counts as driving too. An action not listed is
    // kept, so a new driving action must be added here or it would play back during manual drive.
    std::erase_if(events, [](const sandbox::PhysicsSandboxInputEvent& event) {
        switch (event.action) {
        case Action::Accelerate:
        case Action::Gas:
        case Action::Brake:
        case Action::Steer:
        case Action::SteerLeft:
        case Action::SteerRight:
        case Action::Respawn:
            return true;
        default:
            return false;
        }
    });
    return events;
}

// Fills the result field by field and throws at the first failing step. Fields set before the
// throw keep their values, so a result that carries an error may be partly filled.
void Load(RaceViewerSceneLoadResult& result, std::int32_t horizonMs)
{
    const std::string replayPath = result.replayPath.toUtf8().toStdString();
    const std::string packsDirectory = result.packsDirectory.toUtf8().toStdString();
    vantorel::AssetSource source =
        Unwrap(vantorel::OpenInstalledPackDirectory(packsDirectory), "opening Packs directory failed");
    vantorel::ReplayIdentity identity;
    // The path doubles as the identity's name, and the same identity goes to both the file reader
    // and the scenario loader.
    identity.name = replayPath;
    const std::vector<std::uint8_t> bytes =
        Unwrap(vantorel::ReadReplayFile(replayPath, identity), "reading scenario failed");
    // The asset source is moved into the sandbox here and can't be used again below.
    sandbox::PhysicsSandbox loaded =
        Unwrap(sandbox::CreatePhysicsSandbox(std::move(source), CanonicalOptions(result.backend, horizonMs)),
               "creating scenario sandbox failed");
    const sandbox::PhysicsSandboxStateView start =
        Unwrap(loaded.LoadScenario(vantorel::ByteView{bytes.data(), bytes.size()}, identity), "loading scenario failed");
    const sandbox::PhysicsSandboxSceneView scene = Unwrap(loaded.ReadScene(), "reading scenario scene failed");

    // Camera loading doesn't go through Unwrap: null resources are an accepted outcome, and the
    // map still loads without them.
    result.raceCameraResources = LoadRaceCameraResources(
        result.packsDirectory, static_cast<std::uint8_t>(start.mapEnvironment), scene.carEllipsoids);
    // The key is computed from the collision triangles alone; neither the map name nor the replay
    // path goes into it.
    result.mapKey = CollisionMapKey(scene.collisionTriangles);
    const std::string mapName = Unwrap(loaded.ReadMapName(), "reading scenario map name failed");
    result.mapName = QString::fromUtf8(mapName.data(), static_cast<qsizetype>(mapName.size()));
    const sandbox::PhysicsSandboxRenderSceneHandle renderScene =
        Unwrap(loaded.ReadRenderScene(), "reading visual render scene failed");

    ViewerGeometryBuffers track = BuildViewerGeometry(scene.collisionTriangles, TrackPalette);
    result.trackFilledVertices = std::move(track.filledVertices);
    result.trackWireVertices = std::move(track.wireVertices);
    result.trackBoundsMin = track.boundsMin;
    result.trackBoundsMax = track.boundsMax;
    result.triangleCount = static_cast<qint64>(scene.collisionTriangles.size());

    RaceViewerVisualScene visual = BuildRaceViewerVisualScene(*renderScene);
    result.rayTracingScene = std::move(visual.rayTracingScene);
    result.materialCount = visual.materialCount;
    result.diagnosticCount = visual.diagnosticCount;
    result.visualMeshCount = visual.visualMeshCount;
    result.visualTriangleCount = visual.visualTriangleCount;
    result.sourceVisualObjectCount = visual.sourceVisualObjectCount;
    result.sceneBoundsMin = visual.visualBoundsMin;
    result.sceneBoundsMax = visual.visualBoundsMax;
    result.staticBatches = std::move(visual.staticBatches);
    result.visualMaterials = std::move(visual.visualMaterials);
    result.visualBatches = std::move(visual.visualBatches);
    // Without visual objects there is nothing for the visual bounds to enclose, so the scene takes
    // the bounds of the collision track instead.
    if (result.sourceVisualObjectCount == 0) {
        result.sceneBoundsMin = result.trackBoundsMin;
        result.sceneBoundsMax = result.trackBoundsMax;
    }
    result.carEllipsoids = EllipsoidEntries(scene.carEllipsoids);

    sandbox::PhysicsSandboxInputEvents baseInputs = WithoutDrivingEvents(
        Unwrap(loaded.ReadInputs(), "reading canonical inputs for manual driving failed"));
    // Nothing above steps the sandbox after the scenario is loaded, so the captured state is the
    // one manual driving starts from.
    sandbox::PhysicsSandboxState startState =
        Unwrap(loaded.CaptureState(), "capturing manual-driving start state failed");
    // The runtime takes over the sandbox, its start state and the filtered inputs. Any new read
    // from the sandbox belongs above this line.
    result.manualDriveRuntime = std::make_shared<ManualDriveRuntime>(std::move(loaded), std::move(startState),
                                                                     std::move(baseInputs), start, horizonMs);
}

}  // namespace race_viewer_scene_loader_detail

RaceViewerSceneLoadResult LoadRaceViewerScene(const QString& packsDirectory, const QString& replayPath,
                                              PhysicsBackend backend, std::int32_t simulationHorizonMs)
{
    RaceViewerSceneLoadResult result;
    // The request is stored before the try block, so even a failed result tells which directory,
    // replay and backend it belongs to.
    result.packsDirectory = packsDirectory;
    result.replayPath = replayPath;
    result.backend = backend;
    try {
        race_viewer_scene_loader_detail::Load(result, simulationHorizonMs);
    } catch (const std::exception& failure) {
        result.error = QString::fromUtf8(failure.what());
    } catch (...) {
        // Exceptions not derived from std::exception carry no text to show, so they get a fixed
        // one. Letting one escape from a thread's function would end the process.
        result.error = QStringLiteral("Unexpected scenario viewer failure");
    }
    return result;
}

}  // namespace quenwick::viewer

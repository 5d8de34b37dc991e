// One map load of the synthetic installed game: what the viewer draws of
// it (batches, ray-tracing buffers) and the race cameras it finds.
#include "harness/AppTestCase.h"

#include "viewer/materials/MaterialClasses.h"
#include "viewer/cameras/LoadRaceCameraResources.h"
#include "viewer/loading/LoadRaceViewerScene.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"

#include "support/camera/CameraFileWriter.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/pack/PackWriter.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <QtCore/QFile>
#include <QtCore/QVariantMap>
#include <QtTest/QTest>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

namespace race_viewer_scene_loader_test {

using namespace quenwick::viewer;
namespace sandbox = vantorel::experimental;

// Loads a small circuit from a synthetic game folder through the viewer's loader and holds the
// result against the library's own reading of the same packs and replay. The suite also compares
// the two CPU backends and checks where race cameras and the internal camera offset come from.
// initTestCase has to run first, since it creates the game and the replay path that Load reads.
// This horizon, in milliseconds, goes to both the viewer and the library, so that both simulate
// the same span. The camera resource test builds a separate game, because it adds packs as it
// goes.
constexpr std::int32_t Horizon = 8000;

// The map as the library's own sandbox loads it.
struct LibraryMap {
    sandbox::PhysicsSandboxSceneView scene;
    sandbox::PhysicsSandboxRenderSceneHandle renderScene;
    std::string mapName;
};

// Failures end in qFatal because QVERIFY returns from the function without a value, which a helper
// with a result can't do. Reading the scene is only valid after LoadScenario has succeeded, hence
// the order.
LibraryMap LoadWithTheLibrary(const std::string& packs, const std::string& replay)
{
    sandbox::PhysicsSandboxOptions options;
    options.timelineMode = sandbox::PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = Horizon;
    auto created = sandbox::CreatePhysicsSandbox(vantorel::OpenInstalledPackDirectory(packs).Value(), options);
    QFile file(QString::fromStdString(replay));
    // The sandbox is tested first, so the file is opened only when there is something to load it
    // into.
    if (!created || !file.open(QIODevice::ReadOnly)) {
        qFatal("the library sandbox could not be made");
    }
    // LoadScenario receives a pointer into this array, so the array has to live at least until
    // that call returns.
    const QByteArray bytes = file.readAll();
    // A reference into created, which therefore has to stay in scope for all the reads below.
    sandbox::PhysicsSandbox& box = created.Value();
    vantorel::ReplayIdentity identity;
    identity.name = replay;
    if (!box.LoadScenario({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())},
                          identity)) {
        qFatal("the library sandbox could not load the replay");
    }
    return {box.ReadScene().Value(), box.ReadRenderScene().Value(), box.ReadMapName().Value()};
}

// A pack of an environment's car with one race camera of the profile Race
// (class 0x24085000) or Race2 (0x24086000).
testpack::PackWriter CameraPack(bool raceProfile)
{
    vehicletest::VehiclePackContent content;
    if (raceProfile) {
        // File name, bytes and class id have to agree on the profile. A pack holds just one of the
        // two profiles, so a test can tell which pack a camera came from.
        content.cameras.push_back(
            {"Race.Camera.Gbx", cameratest::BuildRaceCameraFile(cameratest::DistinctRaceConfig()).bytes, 0x24085000u});
    } else {
        content.cameras.push_back({"Race2.Camera.Gbx",
                                   cameratest::BuildRace2CameraFile(cameratest::DistinctRace2Config()).bytes,
                                   0x24086000u});
    }
    testpack::PackWriter pack;
    vehicletest::AddVehicleFiles(pack, content);
    return pack;
}

// The batch keeps its vertices as raw bytes, so the count is the byte size over the size of one
// vertex. The cast keeps the division signed, like the size of a QByteArray.
std::uint32_t VertexCount(const StaticVisualBatch& batch)
{
    return static_cast<std::uint32_t>(batch.vertexData.size() / qsizetype(sizeof(StaticVisualVertex)));
}

class RaceViewerSceneLoaderTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The replay is written through the game object, so the game has to exist first. Both are
        // then shared by the tests that call Load.
        game_ = gametest::SyntheticInstalledGame::Create();
        replay_ = game_->WriteReplay("Circuit.Replay.Gbx", gametest::SmallCircuit());
    }

    // Drops the game after the last test instead of leaving it until the test object is destroyed.
    void cleanupTestCase() { game_.reset(); }

    void aLoadDrawsTheRoadTheGroundAndTheStands()
    {
        const RaceViewerSceneLoadResult result = Load(PhysicsBackend::OptimizedCpu);
        // Checked before anything else is read, so a failed load reports its own message and not a
        // wrong count.
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        const LibraryMap library = LoadWithTheLibrary(game_->PacksDirectoryText(), replay_.string());
        const auto& render = *library.renderScene;
        // The expected counts come from the library, not from constants, so they follow the
        // synthetic map if it changes.
        QCOMPARE(result.visualMeshCount, qint64(render.meshes.size()));
        QCOMPARE(result.materialCount, qint64(render.materials.size()));
        QCOMPARE(result.diagnosticCount, qint64(render.diagnostics.size()));
        QCOMPARE(result.sourceVisualObjectCount, qint64(render.instances.size()));

        std::set<int> classes;
        std::uint32_t visibleVertices = 0;
        std::uint64_t visibleTriangles = 0;
        for (const StaticVisualBatch& batch : result.staticBatches) {
            classes.insert(batch.materialClass);
            // With each batch confirmed visible, the sums below cover exactly what the ray tracer
            // should take.
            QCOMPARE(int(batch.defaultVisible), 1);
            visibleVertices += VertexCount(batch);
            visibleTriangles += batch.triangleCount;
        }
        // The extra parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(classes, (std::set<int>{AsphaltMaterialClass, ConcreteMaterialClass, GrassMaterialClass}));
        // Six road blocks of two triangles in one batch, then the base's
        // stands and its ground, each a square.
        QCOMPARE(result.staticBatches.size(), std::size_t{3});
        QCOMPARE(result.staticBatches[0].materialClass, int(AsphaltMaterialClass));
        QCOMPARE(result.staticBatches[0].instanceCount, 6u);
        QCOMPARE(result.staticBatches[0].triangleCount, 12u);
        // Four vertices for each of the six blocks: the two triangles of a square share two
        // corners, so it is 24 and not 36.
        QCOMPARE(VertexCount(result.staticBatches[0]), 24u);
        QCOMPARE(result.staticBatches[2].materialClass, int(GrassMaterialClass));
        QCOMPARE(result.staticBatches[2].triangleCount, 2u);
        // 12 road triangles plus two for the stands and two for the ground.
        QCOMPARE(result.visualTriangleCount, qint64(16));
        // 24 road vertices plus four for each of the two squares. The two comparisons after the
        // next line tie the same totals to the batches.
        QCOMPARE(result.rayTracingScene->vertexCount, 32u);
        QCOMPARE(result.rayTracingScene->triangleCount, 16u);
        QCOMPARE(result.rayTracingScene->vertexCount, visibleVertices);
        QCOMPARE(std::uint64_t(result.rayTracingScene->triangleCount), visibleTriangles);
        // Sixteen triangles are too many for one leaf, so the hierarchy must have split.
        QVERIFY(result.rayTracingScene->nodeCount > 1);

        QCOMPARE(result.visualBatches.size(), qsizetype(result.staticBatches.size()));
        // Materials are listed once for each class in use, not once for each batch.
        QCOMPARE(result.visualMaterials.size(), qsizetype(classes.size()));
        for (qsizetype i = 0; i < result.visualBatches.size(); ++i) {
            const QVariantMap entry = result.visualBatches[i].toMap();
            // The list keeps the order of staticBatches, so the position and the stored index have
            // to match.
            QCOMPARE(entry.value(QStringLiteral("batchIndex")).toLongLong(), i);
            // The batch entry points into visualMaterials by index. A wrong binding shows up as
            // two different class names in the next check.
            const QVariantMap material =
                result.visualMaterials[entry.value(QStringLiteral("materialBindingIndex")).toInt()].toMap();
            QCOMPARE(material.value(QStringLiteral("materialClass")).toString(),
                     entry.value(QStringLiteral("materialClass")).toString());
            QCOMPARE(material.value(QStringLiteral("unknown")).toBool(), false);
            // None of these classes tints by vertex colour.
            QCOMPARE(material.value(QStringLiteral("vertexColors")).toBool(), false);
        }
        // The base's ground reaches far past the road.
        QVERIFY(result.sceneBoundsMin.x < result.trackBoundsMin.x + 1.0f);
        QVERIFY(result.sceneBoundsMax.x > result.trackBoundsMax.x - 1.0f);
    }

    void bothCpuBackendsLoadTheSameScene()
    {
        const RaceViewerSceneLoadResult optimized = Load(PhysicsBackend::OptimizedCpu);
        const RaceViewerSceneLoadResult threaded = Load(PhysicsBackend::MultiThreadedCpu);
        QVERIFY2(threaded.error.isEmpty(), qPrintable(threaded.error));
        QCOMPARE(threaded.backend, PhysicsBackend::MultiThreadedCpu);
        QCOMPARE(threaded.mapKey, optimized.mapKey);
        // The raw buffers are compared, so the triangles must agree in order as well as in
        // content.
        QCOMPARE(threaded.rayTracingScene->triangles, optimized.rayTracingScene->triangles);
        QCOMPARE(threaded.staticBatches.size(), optimized.staticBatches.size());
        // The sizes were compared just above, which makes the shared index valid for both lists.
        for (std::size_t i = 0; i < threaded.staticBatches.size(); ++i) {
            QCOMPARE(threaded.staticBatches[i].vertexData, optimized.staticBatches[i].vertexData);
        }
    }

    void raceCamerasComeFromTheMapsEnvironmentOrTheAlpineOnes()
    {
        using vantorel::camera::RaceCameraProfile;
        // Starts without packs, so the test decides what is installed before each lookup.
        auto game = gametest::SyntheticInstalledGame::CreateEmpty();
        game->AddPack("Speed", CameraPack(false));
        const QString packs = QString::fromStdString(game->PacksDirectoryText());
        constexpr std::uint8_t speed = 2;
        constexpr std::uint8_t island = 4;

        // No Race cameras and no Alpine pack: the Speed cameras alone.
        auto alone = LoadRaceCameraResources(packs.toStdString(), speed, {});
        // A failed QVERIFY leaves the test, so the pointer can be used from here on.
        QVERIFY(alone != nullptr);
        QCOMPARE(alone->environmentCode, speed);
        QVERIFY(alone->environment.HasProfile(RaceCameraProfile::Race2));
        QVERIFY(!alone->hasFallbackEnvironment);

        // Added after the first lookup: the same call with the same arguments must now find the
        // fallback, so an earlier answer may not be reused.
        game->AddPack("Alpine", CameraPack(true));
        auto withFallback = LoadRaceCameraResources(packs.toStdString(), speed, {});
        // The pointer is tested first, so a null result fails here without being followed.
        QVERIFY(withFallback != nullptr && withFallback->hasFallbackEnvironment);
        QVERIFY(withFallback->fallbackEnvironment.HasProfile(RaceCameraProfile::Race));
        // With an empty last argument the offset equals the one InternalCameraOffset gives for an
        // empty list in the next test.
        QVERIFY((withFallback->internalCameraOffset - QVector3D(0.0f, 0.82f, 0.465f)).length() < 1e-6f);

        // An environment with Race cameras of its own needs no fallback.
        auto alpine = LoadRaceCameraResources(packs.toStdString(), 1, {});
        QVERIFY(alpine != nullptr && !alpine->hasFallbackEnvironment);

        // This game has no pack for the island code. The Alpine pack adds to an environment that
        // was found and does not stand in for one, so the result is null. Codes 0 and 8 end the
        // same way.
        QVERIFY(LoadRaceCameraResources(packs.toStdString(), island, {}) == nullptr);
        QVERIFY(LoadRaceCameraResources(packs.toStdString(), 0, {}) == nullptr);
        QVERIFY(LoadRaceCameraResources(packs.toStdString(), 8, {}) == nullptr);
    }

    void theInternalCameraSitsOverTheCarsShapes()
    {
        const auto near = [](const QVector3D& a, const QVector3D& b) { return (a - b).length() < 1e-6f; };
        // Without shapes there is nothing to measure, and a fixed offset is used.
        QVERIFY(near(InternalCameraOffset({}), QVector3D(0.0f, 0.82f, 0.465f)));
        sandbox::PhysicsSandboxCarEllipsoid tall;
        tall.center = {0.0f, 2.0f, 1.0f};
        tall.halfExtents = {0.5f, 0.5f, 1.0f};
        // The expected height of 1.8 is below the ellipsoid's centre at 2, so the height is not
        // simply taken from the centre. The depth of 1.24 lies between the centre at 1 and the
        // front at 2.
        QVERIFY(near(InternalCameraOffset({tall}), QVector3D(0.0f, 1.8f, 1.24f)));
        // Turned a quarter about x, its depth becomes its height.
        sandbox::PhysicsSandboxCarEllipsoid turned;
        // A quaternion holds the sine and cosine of half the angle. For a quarter turn that is 45
        // degrees, where both equal the square root of one half.
        const float half = std::sqrt(0.5f);
        turned.rotationX = half;
        turned.rotationW = half;
        turned.center = {0.0f, 0.5f, 0.0f};
        turned.halfExtents = {0.2f, 0.1f, 1.0f};
        // Unturned, the shape would reach only 0.5 + 0.1 = 0.6. The expected 1.22 fits only
        // because the half depth of 1 now points up and lifts the top to 1.5. The depth is again
        // that of the empty list.
        QVERIFY(near(InternalCameraOffset({turned}), QVector3D(0.0f, 1.22f, 0.465f)));
    }

private:
    QString Replay() const { return QString::fromStdString(replay_.string()); }

    // Loads afresh on each call, so a test can hold the results of two backends side by side.
    RaceViewerSceneLoadResult Load(PhysicsBackend backend) const
    {
        return LoadRaceViewerScene(QString::fromStdString(game_->PacksDirectoryText()), Replay(), backend, Horizon);
    }

    std::unique_ptr<gametest::SyntheticInstalledGame> game_;
    std::filesystem::path replay_;
};

QUENWICK_APP_TEST(RaceViewerSceneLoaderTest)

}  // namespace race_viewer_scene_loader_test

#include "RaceViewerSceneLoaderTest.moc"

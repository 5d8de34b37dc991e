// One map load of the synthetic installed game: what the viewer gets of
// the map (collision, batches, ray-tracing buffers, key, cameras, drive
// runtime) and the texts of the loads that fail.
#include "harness/AppTestCase.h"

#include "viewer/materials/MaterialClasses.h"
#include "viewer/scene/CollisionMapKey.h"
#include "viewer/scene/SceneRaceCameras.h"
#include "viewer/scene/RaceViewerSceneLoader.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"

#include "support/camera/CameraFileWriter.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/pack/PackWriter.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QVariantMap>
#include <QtTest/QTest>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

using namespace quenwick::viewer;
namespace sandbox = vantorel::experimental;

namespace {

// In milliseconds. The viewer's loader and the library's sandbox get the same horizon, so that
// their results can be compared, and it has to fall on a simulation tick, unlike the 15 used in a
// failing row below.
constexpr std::int32_t Horizon = 8000;

// The map as the library's own sandbox loads it.
struct LibraryMap {
    // The tests read these members after the sandbox they came from has been destroyed at the end
    // of LoadWithTheLibrary, so what they need must not depend on that sandbox still living.
    sandbox::PhysicsSandboxSceneView scene;
    sandbox::PhysicsSandboxRenderSceneHandle renderScene;
    std::string mapName;
};

LibraryMap LoadWithTheLibrary(const std::string& packs, const std::string& replay)
{
    // This follows the library's own route to the map, past the viewer's loader, so the tests
    // compare against a second source and not against fixed numbers.
    sandbox::PhysicsSandboxOptions options;
    options.timelineMode = sandbox::PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = Horizon;
    auto created = sandbox::CreatePhysicsSandbox(vantorel::OpenInstalledPackDirectory(packs).Value(), options);
    QFile file(QString::fromStdString(replay));
    if (!created || !file.open(QIODevice::ReadOnly)) {
        // qFatal ends the whole run. This function returns a value, so QVERIFY, which leaves with
        // a plain return, cannot be used in it.
        qFatal("the library sandbox could not be made");
    }
    const QByteArray bytes = file.readAll();
    sandbox::PhysicsSandbox& box = created.Value();
    vantorel::ReplayIdentity identity;
    identity.name = replay;
    if (!box.LoadScenario({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())},
                          identity)) {
        qFatal("the library sandbox could not load the replay");
    }
    // The reads come after LoadScenario because the scene, the render scene and the map name all
    // belong to the loaded replay.
    return {box.ReadScene().Value(), box.ReadRenderScene().Value(), box.ReadMapName().Value()};
}

// The map key's bytes written out one by one, as the whiteboard's stored keys expect them.
QString ExpectedKey(const std::vector<sandbox::PhysicsSandboxCollisionTriangle>& triangles)
{
    // Rebuilds the hashed bytes independently of CollisionMapKey: 8 bytes of triangle count, then
    // nine floats of 4 bytes per triangle. One triangle makes 8 + 36 = 44 bytes. Changing the
    // order or the widths would change every stored key.
    QByteArray bytes;
    // Shifts out the most significant byte first, so the result does not depend on the machine's
    // byte order. The value 1 in 8 bytes becomes seven zero bytes and then 01.
    const auto bigEndian = [&bytes](std::uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    bigEndian(triangles.size(), 8);
    for (const auto& t : triangles) {
        for (const float value : {t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z, t.c.x, t.c.y, t.c.z}) {
            // The bit pattern is hashed, not a rounded or printed value: 1.0f goes in as 3F 80 00
            // 00. Zero and minus zero therefore give different keys.
            bigEndian(std::bit_cast<std::uint32_t>(value), 4);
        }
    }
    return QStringLiteral("collision-sha256:")
        + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A pack of an environment's car with one race camera of the profile Race
// (class 0x24085000) or Race2 (0x24086000).
testpack::PackWriter CameraPack(bool raceProfile)
{
    vehicletest::VehiclePackContent content;
    if (raceProfile) {
        // The class id has to match the kind of camera file built next to it, so file name,
        // content and id change together in both branches.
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

std::uint32_t VertexCount(const StaticVisualBatch& batch)
{
    // The batch keeps its vertices as raw bytes, so the count is the byte size divided by the size
    // of one vertex.
    return static_cast<std::uint32_t>(batch.vertexData.size() / qsizetype(sizeof(StaticVisualVertex)));
}

}  // namespace

class RaceViewerSceneLoaderTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The installed game is built once and shared by the tests. Qt Test runs initTestCase
        // before the other slots and their _data functions, so failedLoadsSayWhichStepFailed_data
        // can already use game_.
        game_ = gametest::SyntheticInstalledGame::Create();
        replay_ = game_->WriteReplay("Circuit.Replay.Gbx", gametest::SmallCircuit());
    }

    // Releases the game when the last test is done instead of waiting for the test object's
    // destructor.
    void cleanupTestCase() { game_.reset(); }

    void aLoadGivesTheMapsCollisionKeyAndDriveRuntime()
    {
        const RaceViewerSceneLoadResult result = Load(PhysicsBackend::Reference);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // Loads the same replay from the same packs, so the expected name, triangles and
        // ellipsoids below follow the synthetic game if that changes.
        const LibraryMap library = LoadWithTheLibrary(game_->PacksDirectoryText(), replay_.string());
        QCOMPARE(result.backend, PhysicsBackend::Reference);
        QCOMPARE(result.replayPath, Replay());
        QCOMPARE(result.mapName, QString::fromStdString(library.mapName));
        QCOMPARE(result.triangleCount, qint64(library.scene.collisionTriangles.size()));
        QVERIFY(result.triangleCount > 0);
        // Three vertices per triangle, each seven floats or 28 bytes: the flat-coloured layout of
        // position and colour.
        QCOMPARE(result.trackFilledVertices.size(), qsizetype(result.triangleCount * 3 * 28));
        // The road is flat: its faces take the track palette's colour of an upward face.
        std::array<float, 7> firstVertex{};
        std::memcpy(firstVertex.data(), result.trackFilledVertices.constData(), sizeof(firstVertex));
        // Floats 3 to 5 are the colour after the position. The green of 0.62 is the track's base
        // of 0.36 plus the 0.26 an upward face gains.
        QVERIFY(std::fabs(firstVertex[3] - 0.26f) < 1e-6f && std::fabs(firstVertex[4] - 0.62f) < 1e-6f
                && std::fabs(firstVertex[5] - 0.43f) < 1e-6f);
        QCOMPARE(result.mapKey, ExpectedKey(library.scene.collisionTriangles));
        // The prefix "collision-sha256:" has 17 characters, and a SHA-256 digest of 32 bytes is 64
        // hex digits.
        QCOMPARE(result.mapKey.size(), qsizetype(17 + 64));

        QCOMPARE(result.carEllipsoids.size(), qsizetype(library.scene.carEllipsoids.size()));
        const QVariantMap body = result.carEllipsoids.front().toMap();
        // The viewer's radii are the library's half extents, passed on without doubling or
        // reordering.
        QCOMPARE(body.value(QStringLiteral("radii")).value<QVector3D>(),
                 QVector3D(library.scene.carEllipsoids.front().halfExtents.x,
                           library.scene.carEllipsoids.front().halfExtents.y,
                           library.scene.carEllipsoids.front().halfExtents.z));

        // The synthetic game ships no race cameras: the load goes on without them.
        QVERIFY(result.raceCameraResources == nullptr);

        QVERIFY(result.manualDriveRuntime != nullptr);
        const ManualDriveRuntime& drive = *result.manualDriveRuntime;
        QCOMPARE(drive.horizonMs, Horizon);
        // The drive starts at tick 0, before any step has been simulated, with a single input that
        // sets the race running at time 0.
        QCOMPARE(drive.view.tick, 0);
        QCOMPARE(drive.baseInputs.size(), std::size_t{1});
        QCOMPARE(drive.baseInputs[0].action, sandbox::PhysicsSandboxInputAction::RaceRunning);
        QCOMPARE(drive.baseInputs[0].timeMs, 0);
    }

    void aLoadDrawsTheRoadTheGroundAndTheStands()
    {
        const RaceViewerSceneLoadResult result = Load(PhysicsBackend::OptimizedCpu);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        const LibraryMap library = LoadWithTheLibrary(game_->PacksDirectoryText(), replay_.string());
        const auto& render = *library.renderScene;
        QCOMPARE(result.visualMeshCount, qint64(render.meshes.size()));
        QCOMPARE(result.materialCount, qint64(render.materials.size()));
        QCOMPARE(result.diagnosticCount, qint64(render.diagnostics.size()));
        // This one counts placed instances, not meshes, as a mesh can be placed more than once.
        QCOMPARE(result.sourceVisualObjectCount, qint64(render.instances.size()));

        // Collects what the batches say about themselves, to be held against the totals and the
        // ray-tracing buffers below. A set is enough for the classes, as batches may share one.
        std::set<int> classes;
        std::uint32_t visibleVertices = 0;
        std::uint64_t visibleTriangles = 0;
        for (const StaticVisualBatch& batch : result.staticBatches) {
            classes.insert(batch.materialClass);
            // Every batch is visible in this map, so the two sums cover all of them.
            QCOMPARE(int(batch.defaultVisible), 1);
            visibleVertices += VertexCount(batch);
            visibleTriangles += batch.triangleCount;
        }
        QCOMPARE(classes, (std::set<int>{AsphaltMaterialClass, ConcreteMaterialClass, GrassMaterialClass}));
        // Six road blocks of two triangles in one batch, then the base's
        // stands and its ground, each a square.
        QCOMPARE(result.staticBatches.size(), std::size_t{3});
        QCOMPARE(result.staticBatches[0].materialClass, int(AsphaltMaterialClass));
        // Instances of one material are merged into one batch: six blocks of two triangles give
        // 12. Each block keeps four corners that its triangles share through the indices, so there
        // are 6 * 4 = 24 vertices and not 36.
        QCOMPARE(result.staticBatches[0].instanceCount, 6u);
        QCOMPARE(result.staticBatches[0].triangleCount, 12u);
        QCOMPARE(VertexCount(result.staticBatches[0]), 24u);
        QCOMPARE(result.staticBatches[2].materialClass, int(GrassMaterialClass));
        QCOMPARE(result.staticBatches[2].triangleCount, 2u);
        // 12 road triangles and two for each of the two squares make 16. The vertices add up
        // likewise: 24 + 4 + 4 = 32.
        QCOMPARE(result.visualTriangleCount, qint64(16));
        QCOMPARE(result.rayTracingScene->vertexCount, 32u);
        QCOMPARE(result.rayTracingScene->triangleCount, 16u);
        // Ties the ray-tracing buffers to the drawn batches: both must contain the same geometry,
        // whatever the fixed numbers above are.
        QCOMPARE(result.rayTracingScene->vertexCount, visibleVertices);
        QCOMPARE(std::uint64_t(result.rayTracingScene->triangleCount), visibleTriangles);
        // More than one node means the tree over the triangles was really split and is not a
        // single leaf.
        QVERIFY(result.rayTracingScene->nodeCount > 1);

        QCOMPARE(result.visualBatches.size(), qsizetype(result.staticBatches.size()));
        // There is one material entry per class, not per batch. Here both come to three because
        // each batch has a class of its own.
        QCOMPARE(result.visualMaterials.size(), qsizetype(classes.size()));
        for (qsizetype i = 0; i < result.visualBatches.size(); ++i) {
            const QVariantMap entry = result.visualBatches[i].toMap();
            // The entries must stay in batch order, since batchIndex is expected to equal the
            // position in the list.
            QCOMPARE(entry.value(QStringLiteral("batchIndex")).toLongLong(), i);
            // The binding index points into visualMaterials. Checking that both entries name the
            // same class catches an index that is in range but leads to the wrong material.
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
        // Triangles and vertices are compared in order, not as sets, so the number of threads must
        // not change the order of the output.
        QCOMPARE(threaded.rayTracingScene->triangles, optimized.rayTracingScene->triangles);
        QCOMPARE(threaded.staticBatches.size(), optimized.staticBatches.size());
        for (std::size_t i = 0; i < threaded.staticBatches.size(); ++i) {
            QCOMPARE(threaded.staticBatches[i].vertexData, optimized.staticBatches[i].vertexData);
        }
    }

    void failedLoadsSayWhichStepFailed_data()
    {
        QTest::addColumn<QString>("packs");
        QTest::addColumn<QString>("replay");
        // The backend travels as an int and is cast back in the test, which spares the enum a
        // metatype declaration.
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("horizon");
        QTest::addColumn<QString>("error");
        const QString packs = QString::fromStdString(game_->PacksDirectoryText());
        // Notes.txt is written beside the Packs directory, not in it, so it does not become part
        // of the installed packs.
        const QString notAReplay = QString::fromStdString((game_->PacksDirectory().parent_path() / "Notes.txt").string());
        QFile notes(notAReplay);
        if (!notes.open(QIODevice::WriteOnly) || notes.write("not a replay at all") < 0) {
            qFatal("cannot write the file that is no replay");
        }
        // Closing flushes the text to disk before a row tries to load it.
        notes.close();
        const int reference = int(PhysicsBackend::Reference);
        // Each expected text has the loader's name for the failed step before the colon and the
        // reason after it. Both parts are compared literally, so rewording either breaks these
        // rows.
        QTest::newRow("no Packs directory") << QString() << Replay() << reference << Horizon
                                            << "opening Packs directory failed: installed pack directory is empty";
        QTest::newRow("no replay") << packs << Replay() + "-missing" << reference << Horizon
                                   << "reading scenario failed: could not open replay file";
        // A horizon off the tick and a negative one are both refused when the sandbox is created,
        // before the replay is handed to it, and with the same text.
        QTest::newRow("horizon off the tick") << packs << Replay() << reference << 15
                                              << "creating scenario sandbox failed: invalid sandbox creation request";
        QTest::newRow("negative horizon") << packs << Replay() << reference << -10
                                          << "creating scenario sandbox failed: invalid sandbox creation request";
        // The file exists and can be read, so reading succeeds and the failure comes from decoding
        // it. That is what sets this row apart from the missing replay.
        QTest::newRow("not a replay") << packs << notAReplay << reference << Horizon
                                      << "loading scenario failed: sandbox scenario could not be decoded: invalid embedded challenge";
        // Expected where the CUDA backend cannot start. Creating the sandbox still succeeds, and
        // the failure shows when the scenario is loaded.
        QTest::newRow("cuda without GPU support") << packs << Replay() << int(PhysicsBackend::Cuda) << Horizon
                                                  << "loading scenario failed: sandbox simulation could not start";
    }

    void failedLoadsSayWhichStepFailed()
    {
        QFETCH(QString, packs);
        QFETCH(QString, replay);
        QFETCH(int, backend);
        QFETCH(int, horizon);
        QFETCH(QString, error);
        const RaceViewerSceneLoadResult result =
            LoadRaceViewerScene(packs, replay, static_cast<PhysicsBackend>(backend), horizon);
        QCOMPARE(result.error, error);
        // The request is echoed even when the load fails, so a caller can tell which load a result
        // belongs to.
        QCOMPARE(result.packsDirectory, packs);
        QCOMPARE(result.replayPath, replay);
        QCOMPARE(int(result.backend), backend);
        // A failed load carries no drive runtime, so a null pointer here goes together with a
        // filled error text.
        QVERIFY(result.manualDriveRuntime == nullptr);
    }

    void theMapKeyHashesTheTrianglesBigEndian()
    {
        // An empty list still hashes its count, eight zero bytes, so it has a key of its own and
        // not the digest of empty input. These literal keys pin the format even if ExpectedKey and
        // the code were changed together.
        QCOMPARE(CollisionMapKey({}),
                 QStringLiteral("collision-sha256:af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc"));
        const sandbox::PhysicsSandboxCollisionTriangle triangle{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        QCOMPARE(CollisionMapKey({triangle}),
                 QStringLiteral("collision-sha256:d1d9701ad75022c31686c76b0c4bb5221cae3248e387e82ba9c463f2f226168b"));
        // Past the staging buffer's 65536 bytes.
        std::vector<sandbox::PhysicsSandboxCollisionTriangle> many(2000, triangle);
        // 2000 triangles are 8 + 2000 * 36 = 72008 bytes, so the buffer has to be emptied at least
        // once on the way. The smallest possible change, in the very last float, shows that the
        // remainder is hashed too.
        many[1999].c.z = std::nextafter(1.0f, 2.0f);
        QCOMPARE(CollisionMapKey(many), ExpectedKey(many));
        QVERIFY(CollisionMapKey(many) != CollisionMapKey(std::vector(2000, triangle)));
    }

    void raceCamerasComeFromTheMapsEnvironmentOrTheAlpineOnes()
    {
        using vantorel::camera::RaceCameraProfile;
        auto game = gametest::SyntheticInstalledGame::CreateEmpty();
        // This game has its own packs, as the test adds to them between loads. The Speed pack has
        // a Race2 camera and no Race camera, the case in which a fallback is looked for.
        game->AddPack("Speed", CameraPack(false));
        const QString packs = QString::fromStdString(game->PacksDirectoryText());
        constexpr std::uint8_t speed = 2;
        constexpr std::uint8_t island = 4;

        // No Race cameras and no Alpine pack: the Speed cameras alone.
        auto alone = LoadRaceCameraResources(packs, speed, {});
        QVERIFY(alone != nullptr);
        QCOMPARE(alone->environmentCode, speed);
        QVERIFY(alone->environment.HasProfile(RaceCameraProfile::Race2));
        QVERIFY(!alone->hasFallbackEnvironment);

        // The same call is repeated with the Alpine pack now present and must find it, so the
        // resources cannot be remembered from the first call.
        game->AddPack("Alpine", CameraPack(true));
        auto withFallback = LoadRaceCameraResources(packs, speed, {});
        QVERIFY(withFallback != nullptr && withFallback->hasFallbackEnvironment);
        QVERIFY(withFallback->fallbackEnvironment.HasProfile(RaceCameraProfile::Race));
        // No ellipsoids are passed, so this is the default offset, the same that
        // InternalCameraOffset gives for an empty list in the next test.
        QVERIFY((withFallback->internalCameraOffset - QVector3D(0.0f, 0.82f, 0.465f)).length() < 1e-6f);

        // An environment with Race cameras of its own needs no fallback.
        auto alpine = LoadRaceCameraResources(packs, 1, {});
        // Code 1 reads the Alpine pack itself, which has the Race camera.
        QVERIFY(alpine != nullptr && !alpine->hasFallbackEnvironment);

        // Island has no pack, and the Alpine one does not replace it: the fallback adds to an
        // environment's cameras but does not stand in for a missing environment. The codes 0 and 8
        // end in null as well.
        QVERIFY(LoadRaceCameraResources(packs, island, {}) == nullptr);
        QVERIFY(LoadRaceCameraResources(packs, 0, {}) == nullptr);
        QVERIFY(LoadRaceCameraResources(packs, 8, {}) == nullptr);
    }

    void theInternalCameraSitsOverTheCarsShapes()
    {
        const auto near = [](const QVector3D& a, const QVector3D& b) { return (a - b).length() < 1e-6f; };
        // A car without shapes gets a fixed offset, and the turned case below shows the same 0.465
        // again as its z.
        QVERIFY(near(InternalCameraOffset({}), QVector3D(0.0f, 0.82f, 0.465f)));
        sandbox::PhysicsSandboxCarEllipsoid tall;
        tall.center = {0.0f, 2.0f, 1.0f};
        tall.halfExtents = {0.5f, 0.5f, 1.0f};
        // The shape reaches up to 2.0 + 0.5 = 2.5 and forward to 1.0 + 1.0 = 2.0. The expected
        // camera sits inside it, at 1.8 and 1.24, not on its surface.
        QVERIFY(near(InternalCameraOffset({tall}), QVector3D(0.0f, 1.8f, 1.24f)));
        // Turned a quarter about x, its depth becomes its height.
        sandbox::PhysicsSandboxCarEllipsoid turned;
        // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are the
        // square root of one half, here in x and w.
        const float half = std::sqrt(0.5f);
        turned.rotationX = half;
        turned.rotationW = half;
        turned.center = {0.0f, 0.5f, 0.0f};
        turned.halfExtents = {0.2f, 0.1f, 1.0f};
        // After the turn the half height is 1.0 and no longer 0.1, so the top is at 1.5 instead of
        // 0.6. Ignoring the rotation would leave the camera well below 1.22.
        QVERIFY(near(InternalCameraOffset({turned}), QVector3D(0.0f, 1.22f, 0.465f)));
    }

private:
    QString Replay() const { return QString::fromStdString(replay_.string()); }

    RaceViewerSceneLoadResult Load(PhysicsBackend backend) const
    {
        // Needs game_ and replay_ from initTestCase. Just the backend varies, so two results
        // differ by nothing else in the request.
        return LoadRaceViewerScene(QString::fromStdString(game_->PacksDirectoryText()), Replay(), backend, Horizon);
    }

    // Owns the synthetic installation. The path below is the replay that WriteReplay made for it,
    // so it is of use only as long as the game lives.
    std::unique_ptr<gametest::SyntheticInstalledGame> game_;
    std::filesystem::path replay_;
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QUENWICK_APP_TEST(RaceViewerSceneLoaderTest)
#include "RaceViewerSceneLoaderTest.moc"

// Map loads on the synthetic installed game: the loaded state, refused and
// failed requests, requests made while a load runs, and search results that
// wait for their map.
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/cameras/LoadRaceCameraResources.h"
#include "viewer/controller/RaceViewerController.h"
#include "viewer/loading/CollisionMapKey.h"
#include "viewer/loading/LoadRaceViewerScene.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace race_viewer_map_load_test {

using namespace quenwick::viewer;
using quenwick::test::AppSearchGame;
using quenwick::test::StraightTimeline;
using quenwick::test::ViewerUnderTest;

// An upper bound, not a delay: the waits end as soon as their condition holds.
constexpr int kLoadTimeoutMs = 60000;

// The collision triangles the library itself gives for the game's replay.
vantorel::experimental::PhysicsSandboxSceneView LibraryScene()
{
    const AppSearchGame& game = AppSearchGame::get();
    vantorel::ReplayIdentity identity;
    identity.name = game.replayPath().toStdString();
    auto source = vantorel::OpenInstalledPackDirectory(game.packsDirectory().toStdString());
    auto bytes = vantorel::ReadReplayFile(identity.name, identity);
    // The asset source is moved into the sandbox, so it cannot be used again after this call.
    auto sandbox = vantorel::experimental::CreatePhysicsSandbox(std::move(source).Value(),
                                                                ViewerSandboxOptions(PhysicsBackend::Reference, 6000));
    // Both names refer into the result objects above, and the replay bytes are passed on as a
    // pointer and a size, so sandbox and bytes must live until the scene has been read.
    auto& loaded = sandbox.Value();
    const auto& data = bytes.Value();
    if (!loaded.LoadScenario({data.data(), data.size()}, identity)) {
        return {};
    }
    return loaded.ReadScene().Value();
}

// The game's Packs folder copied, its environment pack padded to `size`
// bytes (sparse, so it costs no disk).
QString PacksWithEnvironmentPackOf(const QTemporaryDir& directory, std::uintmax_t size)
{
    const std::filesystem::path packs = std::filesystem::path(directory.path().toStdString()) / "Packs";
    // With default options this creates the folder and copies the files directly inside it, but no
    // subfolders.
    std::filesystem::copy(AppSearchGame::get().packsDirectory().toStdString(), packs);
    // Growing a file appends zeros and leaves the existing bytes where they are. The size must
    // therefore be above that of the original pack, or the pack would be cut short. The returned
    // path is good only while the caller keeps the temporary directory.
    std::filesystem::resize_file(packs / "Vudiriz.pak", size);
    return QString::fromStdString(packs.string());
}

// The process's data segment may grow by at most `bytes` while it lives.
class DataGrowthLimit {
public:
    // Sets the limit relative to what the process uses now, since a test process has already
    // allocated an unknown amount. On Linux RLIMIT_DATA also covers private writable mappings, so
    // large allocations that bypass the heap count too.
    explicit DataGrowthLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_DATA, &saved_);
        std::ifstream status("/proc/self/status");
        rlim_t dataKb = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmData:", 0) == 0) {
                // "VmData:" is seven characters long. stoull skips the blanks after it and stops
                // at the unit, so a line with 2048 kB gives 2048.
                dataKb = std::stoull(line.substr(7));
            }
        }
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges. The value read is in kB and the limit in bytes: 2048
        // kB and 1 GiB give 2097152 + 1073741824.
        limited.rlim_cur = dataKb * 1024 + bytes;
        // A reading of 0 means the VmData line was not found. The limit is then left alone, since
        // it would ignore the memory already in use.
        applied_ = dataKb > 0 && setrlimit(RLIMIT_DATA, &limited) == 0;
    }
    ~DataGrowthLimit() { setrlimit(RLIMIT_DATA, &saved_); }
    // The destructor of a copy would lift the limit while the original still lives.
    DataGrowthLimit(const DataGrowthLimit&) = delete;
    DataGrowthLimit& operator=(const DataGrowthLimit&) = delete;
    // Must be checked before the limited work; without the limit in force, that test would prove
    // nothing.
    bool applied() const { return applied_; }

private:
    rlimit saved_{};
    bool applied_ = false;
};

// Runs the event loop while it waits, which the viewer needs to receive a finished load. Gives
// false on a timeout, and also returns true after a failed load, so callers check the outcome
// themselves.
bool WaitUntilIdle(RaceViewerController& viewer)
{
    return QTest::qWaitFor([&] { return !viewer.loading(); }, kLoadTimeoutMs);
}

// The top of the ellipsoid is centreY + halfY; the camera offset test varies just these two.
vantorel::experimental::PhysicsSandboxCarEllipsoid Ellipsoid(float centreY, float halfY)
{
    vantorel::experimental::PhysicsSandboxCarEllipsoid ellipsoid;
    ellipsoid.center = {0.0f, centreY, 0.2f};
    ellipsoid.halfExtents = {0.5f, halfY, 0.5f};
    return ellipsoid;
}

class RaceViewerMapLoadTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aLoadReachesTheLoadedState()
    {
        const AppSearchGame& game = AppSearchGame::get();
        // The library scene comes from the Reference backend and the viewer's load below from
        // OptimizedCpu, so the comparisons also show that both see the same geometry.
        const auto scene = LibraryScene();
        QVERIFY(!scene.collisionTriangles.empty());
        ViewerUnderTest viewer;
        QSignalSpy sceneChanged(&viewer, &RaceViewerController::sceneChanged);
        // No backend is named here, and the check on loadedBackend() below pins the default.
        viewer.loadMap(game.packsDirectory(), game.replayPath());
        // The load runs in the background: right after the call the viewer is loading, and the
        // result can arrive only once events run.
        QVERIFY(viewer.loading());
        QCOMPARE(viewer.statusText(), QStringLiteral("Loading map geometry and materials..."));
        QVERIFY(WaitUntilIdle(viewer));

        QVERIFY(viewer.loaded());
        QCOMPARE(viewer.statusText(), QStringLiteral("Map loaded"));
        QCOMPARE(sceneChanged.count(), 1);
        QCOMPARE(viewer.loadedBackend(), PhysicsBackend::OptimizedCpu);
        QCOMPARE(viewer.loadedReplayPath(), game.replayPath());
        QCOMPARE(viewer.triangleCount(), static_cast<qlonglong>(scene.collisionTriangles.size()));
        QCOMPARE(viewer.ellipsoidCount(), static_cast<qlonglong>(scene.carEllipsoids.size()));
        // Three corners of 28 bytes make 84 bytes a triangle. The wire geometry below has three
        // edges with two ends each, so six vertices of 12 bytes, or 72 bytes.
        QCOMPARE(viewer.trackFilledGeometry()->vertexData().size(),
                 static_cast<qsizetype>(scene.collisionTriangles.size() * 3 * 28));
        QCOMPARE(viewer.trackWireGeometry()->vertexData().size(),
                 static_cast<qsizetype>(scene.collisionTriangles.size() * 6 * 12));
        // The synthetic map has visuals: one geometry per batch, and the
        // scene's box is theirs, which holds the whole road.
        QVERIFY(viewer.visualBatchCount() > 0);
        // The ray tracer's buffers hold the batches' triangles, 16 bytes each.
        QVERIFY(viewer.rayTracingScene() != nullptr);
        // The batches are summed because the ray tracer keeps the triangles of all of them in one
        // buffer. Visual triangles are counted here, not the collision triangles checked above.
        qsizetype batchTriangles = 0;
        for (const QVariant& batch : viewer.visualBatches()) {
            batchTriangles += batch.toMap().value("triangleCount").toLongLong();
        }
        QCOMPARE(viewer.rayTracingScene()->triangles.size(), batchTriangles * 16);
        QCOMPARE(viewer.visualBatches().size(), static_cast<qsizetype>(viewer.visualBatchCount()));
        for (const QVariant& batch : viewer.visualBatches()) {
            QVERIFY(batch.toMap().value("geometry").value<QQuick3DGeometry*>() != nullptr);
        }
        const QVector3D trackMin = viewer.trackFilledGeometry()->boundsMin();
        const QVector3D trackMax = viewer.trackFilledGeometry()->boundsMax();
        // Only x and z are compared: the visuals must cover the road's ground area, and nothing is
        // asked of the height.
        QVERIFY(viewer.sceneBoundsMin().x() <= trackMin.x() && viewer.sceneBoundsMin().z() <= trackMin.z());
        QVERIFY(viewer.sceneBoundsMax().x() >= trackMax.x() && viewer.sceneBoundsMax().z() >= trackMax.z());
        QVERIFY(viewer.sceneRadius() >= 1.0);
        // The whiteboard's boards follow the loaded map by its collision key.
        QCOMPARE(viewer.whiteboard()->mapKey(), CollisionMapKey(scene.collisionTriangles));
        QCOMPARE(viewer.runCount(), 0);
        QCOMPARE(viewer.timeMs(), 0);
        QCOMPARE(viewer.durationMs(), 0);
        // isNull is stricter than isEmpty: a load must leave the selection as a null string, not
        // just one without characters.
        QVERIFY(viewer.selectedRunId().isNull());
        const QVariantMap ellipsoid = viewer.carEllipsoids().front().toMap();
        QCOMPARE(ellipsoid.value("position").value<QVector3D>().y(), scene.carEllipsoids.front().center.y);
    }

    void theLoaderReportsItsRecord()
    {
        const AppSearchGame& game = AppSearchGame::get();
        const auto scene = LibraryScene();
        RaceViewerSceneLoadResult result =
            LoadRaceViewerScene(game.packsDirectory(), game.replayPath(), PhysicsBackend::MultiThreadedCpu, 6000);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.mapKey, CollisionMapKey(scene.collisionTriangles));
        QVERIFY(!result.mapName.isEmpty());
        // The synthetic game's car brings its far and near race cameras.
        QVERIFY(result.raceCameraResources != nullptr);
        QVERIFY(result.raceCameraResources->environment.HasProfile(vantorel::camera::RaceCameraProfile::Race));
        QVERIFY(result.raceCameraResources->environment.HasProfile(vantorel::camera::RaceCameraProfile::Race2));
        QVERIFY(result.manualDriveRuntime != nullptr);
        const auto& runtime = *result.manualDriveRuntime;
        // The load asked for MultiThreadedCpu, yet the runtime for manual driving is on
        // OptimizedCpu: its backend is not simply the requested one.
        QCOMPARE(runtime.sandbox.Backend(), vantorel::SimulationBackend::OptimizedCpu);
        // A canonical scenario's only input that is no driving.
        QCOMPARE(runtime.baseInputs.size(), std::size_t{1});
        QCOMPARE(runtime.baseInputs.front().action, vantorel::experimental::PhysicsSandboxInputAction::RaceRunning);
        QCOMPARE(runtime.baseInputs.front().timeMs, 0);
        QCOMPARE(runtime.view.tick, 0);
        QCOMPARE(runtime.horizonMs, 6000);
    }

    void theLoaderNamesTheStepThatFailed_data()
    {
        QTest::addColumn<QString>("replay");
        QTest::addColumn<int>("horizonMs");
        QTest::addColumn<QString>("error");
        // The file's own step names it (%1 is its path).
        QTest::newRow("not a scenario") << QStringLiteral("junk") << 6000
                                        << QStringLiteral("loading scenario failed: \"%1\" is not a replay or "
                                                          "challenge file");
        QTest::newRow("gone") << QStringLiteral("missing") << 6000
                              << QStringLiteral("reading scenario failed: could not open replay file (%1)");
        // 6000 is accepted elsewhere and 6005 is not, because the horizon has to fall on a tick.
        // The row below uses -10, so that its sign is what gets it refused.
        QTest::newRow("horizon off the tick") << QStringLiteral("replay") << 6005
                                              << QStringLiteral("creating scenario sandbox failed: invalid sandbox creation request");
        QTest::newRow("negative horizon") << QStringLiteral("replay") << -10
                                          << QStringLiteral("creating scenario sandbox failed: invalid sandbox creation request");
    }

    void theLoaderNamesTheStepThatFailed()
    {
        QFETCH(QString, replay);
        QFETCH(int, horizonMs);
        QFETCH(QString, error);
        const AppSearchGame& game = AppSearchGame::get();
        QTemporaryDir directory;
        QString path = game.replayPath();
        if (replay == QLatin1String("junk")) {
            path = directory.filePath("Junk.Replay.Gbx");
            // The file object ends with this block, which closes the file and writes it out before
            // the loader opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no replay at all");
        } else if (replay == QLatin1String("missing")) {
            // Nothing is created under this name, so opening it must fail.
            path = directory.filePath("Missing.Replay.Gbx");
        }
        const RaceViewerSceneLoadResult result =
            LoadRaceViewerScene(game.packsDirectory(), path, PhysicsBackend::Reference, horizonMs);
        // Two of the expected texts have no %1. Calling arg on those would print a Qt warning
        // about a missing argument.
        QCOMPARE(result.error, error.contains(QLatin1String("%1")) ? error.arg(path) : error);
        // The record names the requested replay even when the load failed.
        QCOMPARE(result.replayPath, path);
    }

    void aFolderThatHoldsNoPacksIsNamed()
    {
        QTemporaryDir empty;
        const QString replay = AppSearchGame::get().replayPath();
        const RaceViewerSceneLoadResult result =
            LoadRaceViewerScene(empty.path(), replay, PhysicsBackend::Reference, 6000);
        // Only the start and the end of the message are fixed here; the library's own reason
        // stands between them and may change.
        QVERIFY2(result.error.startsWith(QStringLiteral("loading scenario failed: sandbox assets could not be prepared")),
                 qPrintable(result.error));
        // arg with both strings fills the places in one pass, so a percent sign and digit inside a
        // path is not taken for a place to fill.
        QVERIFY2(result.error.endsWith(QStringLiteral(" (%1 with the Packs directory %2)").arg(replay, empty.path())),
                 qPrintable(result.error));
    }

    // Packs are read by entry: a pack padded past what the load may allocate
    // loads as the small one, with its cameras.
    void aLargePackIsReadByEntry()
    {
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        // Clang reports its sanitizers through __has_feature. The test for it is nested because a
        // preprocessor without __has_feature could not parse both in one condition. The macros
        // further down serve compilers that define them instead.
        QSKIP("a sanitizer's shadow memory counts against the data limit");
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("a sanitizer's shadow memory counts against the data limit");
#endif
        QTemporaryDir directory;
        // 3 GiB against an allowance of 1 GiB: a loader that read the whole pack into memory could
        // not succeed.
        const QString packs = PacksWithEnvironmentPackOf(directory, std::uintmax_t{3} << 30);
        // Declared outside the block so that it outlives the limit. The checks after the block
        // then run with the old limit restored.
        RaceViewerSceneLoadResult result;
        {
            const DataGrowthLimit limit(rlim_t{1} << 30);
            // A failed check returns from the test, and the limit's destructor still restores the
            // old value on that way out.
            QVERIFY(limit.applied());
            result = LoadRaceViewerScene(packs, AppSearchGame::get().replayPath(), PhysicsBackend::Reference, 6000);
        }
        // Comparing with an empty string, rather than asking isEmpty, prints the loader's message
        // when the test fails.
        QCOMPARE(result.error, QString());
        QVERIFY(result.raceCameraResources != nullptr);
    }

    // Past the largest size the format addresses, a pack is refused unread
    // and named.
    void aPackLargerThanItsFormatAllowsIsRefusedByName()
    {
        QTemporaryDir directory;
        // 4294967296 bytes, one more than the largest number 32 bits can hold. The shift has to be
        // done in uintmax_t, as it would overflow an int.
        const QString packs = PacksWithEnvironmentPackOf(directory, std::uintmax_t{1} << 32);
        const QString replay = AppSearchGame::get().replayPath();
        const RaceViewerSceneLoadResult result = LoadRaceViewerScene(packs, replay, PhysicsBackend::Reference, 6000);
        QCOMPARE(result.error, QStringLiteral("loading scenario failed: sandbox assets could not be prepared: "
                                              "installed asset is larger than its format allows (Vudiriz.pak) "
                                              "(%1 with the Packs directory %2)")
                                   .arg(replay, packs));
    }

    void theMapKeyHashesTheCollisionBytes()
    {
        // The two digests below pin the exact bytes that are hashed. The whiteboard finds a map's
        // boards by this key, so a change to the hashing would separate saved keys from their
        // maps.
        const QString prefix = QStringLiteral("collision-sha256:");
        QCOMPARE(CollisionMapKey({}),
                 prefix + "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc");
        ViewerTriangles one{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
        QCOMPARE(CollisionMapKey(one), prefix + "d1d9701ad75022c31686c76b0c4bb5221cae3248e387e82ba9c463f2f226168b");
        // Beyond one staging buffer; one flipped bit or a swapped order is another map.
        ViewerTriangles many(3000, one.front());
        for (std::size_t index = 0; index < many.size(); ++index) {
            // Gives every triangle a different corner. With equal triangles the swap below would
            // leave the bytes as they were.
            many[index].b.x = static_cast<float>(index);
        }
        const QString key = CollisionMapKey(many);
        ViewerTriangles flipped = many;
        std::uint32_t bits = 0;
        // memcpy reaches the float's bits without breaking the aliasing rules. The value is 1.0,
        // and flipping its lowest bit makes it about 1.00000012. It sits in the last triangle, so
        // the check also shows that the end of the list is hashed.
        std::memcpy(&bits, &flipped[2999].c.z, 4);
        bits ^= 1u;
        std::memcpy(&flipped[2999].c.z, &bits, 4);
        ViewerTriangles swapped = many;
        std::swap(swapped[0], swapped[1]);
        // The same input must give the same key again, otherwise the two differences below would
        // mean nothing.
        QCOMPARE(CollisionMapKey(many), key);
        QVERIFY(CollisionMapKey(flipped) != key);
        QVERIFY(CollisionMapKey(swapped) != key);
    }

    void theInternalCameraSitsAboveTheCar()
    {
        // (0, 0.82, 0.465) as single precision makes it.
        const QVector3D standard(0.0f, 1.1f - 0.28f, 0.62f * 0.75f);
        QCOMPARE(InternalCameraOffset({}), standard);
        // Top at 2.5 clamps to 1.8; a car below 1.1 keeps the standard eye.
        QCOMPARE(InternalCameraOffset({Ellipsoid(2.0f, 0.5f)}).y(), 1.8f);
        // The top is 0.3 + 0.5 = 0.8, below 1.1. The whole offset is compared, so the ellipsoid's
        // own z of 0.2 must not shift the eye either.
        QCOMPARE(InternalCameraOffset({Ellipsoid(0.3f, 0.5f)}), standard);
    }

    void refusedRequestsStartNothing_data()
    {
        QTest::addColumn<QString>("packs");
        QTest::addColumn<QString>("replay");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("status");
        const AppSearchGame& game = AppSearchGame::get();
        // Ids are case-sensitive: "cuda" is the form used further down, and this spelling is
        // refused.
        QTest::newRow("upper-case id") << game.packsDirectory() << game.replayPath() << QStringLiteral("CUDA")
                                       << QStringLiteral("Select a valid physics backend.");
        // An id that is given but empty is refused; it does not stand for the default backend.
        QTest::newRow("empty id") << game.packsDirectory() << game.replayPath() << QString()
                                  << QStringLiteral("Select a valid physics backend.");
        QTest::newRow("no packs") << game.root() + "/NoPacks" << game.replayPath() << QStringLiteral("reference")
                                  << QStringLiteral("Select a readable installed Packs directory. \"%1\" is not a "
                                                    "readable folder.")
                                         .arg(game.root() + "/NoPacks");
        // The path exists, but a folder is not a readable file, so checking for existence alone
        // would not be enough.
        QTest::newRow("replay is a directory") << game.packsDirectory() << game.root() << QStringLiteral("reference")
                                               << QStringLiteral("Select a readable replay or challenge file. \"%1\" "
                                                                 "is not a readable file.")
                                                      .arg(game.root());
    }

    void refusedRequestsStartNothing()
    {
        QFETCH(QString, packs);
        QFETCH(QString, replay);
        QFETCH(QString, backend);
        QFETCH(QString, status);
        ViewerUnderTest viewer;
        viewer.loadMap(packs, replay, backend);
        // There is no wait before these checks: the request is refused inside the call, before any
        // load starts.
        QCOMPARE(viewer.statusText(), status);
        QCOMPARE(viewer.mapLoadError(), status);
        QVERIFY(!viewer.loading());
        QVERIFY(!viewer.loaded());
    }

    void aFailedLoadKeepsTheLoadedMap()
    {
        const AppSearchGame& game = AppSearchGame::get();
        QTemporaryDir directory;
        const QString junk = directory.filePath("Junk.Replay.Gbx");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no replay at all");
        // The file object lives to the end of the test, so it must be closed here for the text to
        // reach the disk before the load.
        file.close();

        ViewerUnderTest viewer;
        viewer.loadMap(game.packsDirectory(), game.replayPath(), QStringLiteral("reference"));
        QVERIFY(WaitUntilIdle(viewer));
        // Remembered from the good load, to show below that the failed one replaced nothing.
        const qlonglong triangles = viewer.triangleCount();
        viewer.loadMap(game.packsDirectory(), junk, QStringLiteral("reference"));
        QVERIFY(WaitUntilIdle(viewer));
        // A text file is named as what it is not, also with a map on show.
        const QString notAReplay =
            QStringLiteral("loading scenario failed: \"%1\" is not a replay or challenge file").arg(junk);
        QCOMPARE(viewer.statusText(), notAReplay);
        QCOMPARE(viewer.mapLoadError(), notAReplay);
        QVERIFY(viewer.loaded());
        QCOMPARE(viewer.loadedReplayPath(), game.replayPath());
        QCOMPARE(viewer.triangleCount(), triangles);
        // The next load that starts forgets the failure.
        viewer.loadMap(game.packsDirectory(), game.replayPath(), QStringLiteral("reference"));
        // Checked right after the call, while the load still runs: the error is cleared when a
        // load starts, not when it succeeds.
        QCOMPARE(viewer.mapLoadError(), QString());
        QVERIFY(WaitUntilIdle(viewer));
    }

    void theNewestWaitingRequestLoadsNext()
    {
        const AppSearchGame& game = AppSearchGame::get();
        QTemporaryDir directory;
        const QString junk = directory.filePath("Junk.Replay.Gbx");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no replay at all");
        file.close();
        const QString copy = directory.filePath("Copy.Replay.Gbx");
        // The same map under a second path, so that loadedReplayPath() tells which of the requests
        // was loaded.
        QVERIFY(QFile::copy(game.replayPath(), copy));

        ViewerUnderTest viewer;
        QStringList statuses{viewer.statusText()};
        connect(&viewer, &RaceViewerController::stateChanged, &viewer,
                [&] {
                    // stateChanged can also come without a new status text. Only changes are
                    // recorded, so the list compared below does not depend on how often the signal
                    // fires.
                    if (statuses.back() != viewer.statusText()) {
                        statuses.append(viewer.statusText());
                    }
                });
        viewer.loadMap(game.packsDirectory(), game.replayPath(), QStringLiteral("reference"));
        // Takes the waiting place, and the next request replaces it there. Had this file been
        // loaded, its error would appear among the statuses.
        viewer.loadMap(game.packsDirectory(), junk, QStringLiteral("reference"));
        QCOMPARE(viewer.statusText(), QStringLiteral("Waiting to load selected map..."));
        viewer.loadMap(game.packsDirectory(), copy, QStringLiteral("reference"));
        // The first load is applied while the third waits; the second never runs.
        QVERIFY(QTest::qWaitFor([&] { return viewer.loaded(); }, kLoadTimeoutMs));
        QCOMPARE(viewer.loadedReplayPath(), game.replayPath());
        // The waiting request has started by the time the first map is visible, so the viewer goes
        // from one load to the next without being idle.
        QVERIFY(viewer.loading());
        QVERIFY(WaitUntilIdle(viewer));
        QCOMPARE(viewer.loadedReplayPath(), copy);
        // "Waiting" appears once although two requests waited, because the second left the text
        // unchanged. No failure text appears, so the junk file was never loaded.
        QCOMPARE(statuses,
                 QStringList({"No map loaded", "Loading map geometry and materials...", "Waiting to load selected map...", "Map loaded",
                              "Loading map geometry and materials...", "Map loaded"}));
    }

    void aBestRunOfAnotherMapLoadsIt()
    {
        const AppSearchGame& game = AppSearchGame::get();
        ViewerUnderTest viewer;
        // No map is loaded yet, so the viewer has to start the load itself and hold the run until
        // the map is there. The load uses the backend given with the run, not the default.
        viewer.addSearchBestRun(game.packsDirectory(), game.replayPath(), StraightTimeline(20), {},
                                QStringLiteral("reference"));
        QVERIFY(viewer.loading());
        QVERIFY(WaitUntilIdle(viewer));
        // The run is added after the map is applied, so its message replaces "Map loaded".
        QCOMPARE(viewer.statusText(), QStringLiteral("Best run added"));
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("best"));
        QCOMPARE(viewer.loadedBackend(), PhysicsBackend::Reference);
    }

    void aCudaLoadWithoutAGpuKeepsTheWaitingImprovements()
    {
        const AppSearchGame& game = AppSearchGame::get();
        // The same load done directly first: it tells whether this machine and build can do it,
        // and if not, supplies the exact error expected from the viewer.
        const RaceViewerSceneLoadResult direct =
            LoadRaceViewerScene(game.packsDirectory(), game.replayPath(), PhysicsBackend::Cuda, 6000);
        if (direct.error.isEmpty()) {
            QSKIP("this build simulates the map on the GPU");
        }
        ViewerUnderTest viewer;
        viewer.addSearchImprovementTrajectory(game.packsDirectory(), game.replayPath(), StraightTimeline(20),
                                              QStringLiteral("cuda"), 3, 1);
        QVERIFY(viewer.loading());
        QVERIFY(WaitUntilIdle(viewer));
        // The library's own words; the improvement waits, and its failed load
        // is not started again by itself.
        QCOMPARE(viewer.statusText(), direct.error);
        QVERIFY(!viewer.loaded());
        // The improvement is kept although the load for it failed, so a later load of the same map
        // can still show it.
        QCOMPARE(viewer.pendingImprovementCount(), std::size_t{1});
        // Keeps the event loop running long enough for an automatic retry to show itself.
        QTest::qWait(50);
        QVERIFY(!viewer.loading());

        // A load of the map that works shows it.
        viewer.addSearchBestRun(game.packsDirectory(), game.replayPath(), StraightTimeline(20), {},
                                QStringLiteral("reference"));
        QVERIFY(WaitUntilIdle(viewer));
        QCOMPARE(viewer.pendingImprovementCount(), std::size_t{0});
        // The best run added here and the improvement that had waited.
        QCOMPARE(viewer.trajectoryCount(), 2);
    }

    void destructionWaitsForARunningLoad()
    {
        const AppSearchGame& game = AppSearchGame::get();
        {
            // The inner block destroys the viewer while its load is still running, and its
            // destructor must wait for that load.
            ViewerUnderTest viewer;
            viewer.loadMap(game.packsDirectory(), game.replayPath());
            QVERIFY(viewer.loading());
        }
        // The load's result was posted to a viewer that is gone: nothing runs it.
        QTest::qWait(20);
    }
};

QUENWICK_APP_TEST(RaceViewerMapLoadTest)

}  // namespace race_viewer_map_load_test

#include "RaceViewerMapLoadTest.moc"

// The car cameras follow a synthetic car: the chase presets against the
// library's own race camera session fed the same ticks, the internal camera
// by its fixed eye, and which installed camera serves each preset.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/cameras/CarCameraState.h"
#include "viewer/controller/RaceViewerController.h"

#include "vantorel/camera/RaceCameraSession.h"
#include "vantorel/validation/InstalledRaceCameraEnvironment.h"

#include "support/camera/CameraFileWriter.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/pack/PackWriter.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace car_camera_test {

using namespace quenwick::viewer;
using quenwick::test::FrameAt;
using vantorel::camera::RaceCameraProfile;
using vantorel::camera::RaceCameraSession;

// These ids travel as the third field of a VehicleCameraFile, beside bytes from the builder of the
// same kind, so id and builder have to be changed together.
constexpr u32 RaceClass = 0x24085000u;
constexpr u32 Race2Class = 0x24086000u;
constexpr u32 Race3Class = 0x24087000u;

// Base and initial field of view get the same number, which lets a test recognise the file by its
// angle: 61.0 put in here is the 61.0 that presetsChooseTheirCamera expects back.
vehicletest::VehicleCameraFile RaceFile(const std::string& name, float fieldOfView)
{
    cameratest::RaceConfig config = cameratest::DistinctRaceConfig();
    config.common.baseFieldOfView = fieldOfView;
    config.common.initialFieldOfView = fieldOfView;
    return {name, cameratest::BuildRaceCameraFile(config).bytes, RaceClass};
}

vehicletest::VehicleCameraFile Race2File(const std::string& name, float fieldOfView)
{
    cameratest::Race2Config config = cameratest::DistinctRace2Config();
    config.common.baseFieldOfView = fieldOfView;
    config.common.initialFieldOfView = fieldOfView;
    return {name, cameratest::BuildRace2CameraFile(config).bytes, Race2Class};
}

// Takes no field of view because no test reads an angle from this kind; it only fills a pack that
// has no camera for presets 1 and 2.
vehicletest::VehicleCameraFile Race3File(const std::string& name)
{
    return {name, cameratest::BuildRace3CameraFile(cameratest::DistinctRace3Config()).bytes, Race3Class};
}

// The race cameras of one environment pack of a synthetic installed game.
vantorel::camera::RaceCameraEnvironment InstalledCameras(const std::string& environment,
                                                         std::vector<vehicletest::VehicleCameraFile> cameras)
{
    // The game exists only during this call. The cameras pass through a real pack and the
    // library's own loader, and the environment is returned by value, so the tests don't depend on
    // the game afterwards.
    auto game = gametest::SyntheticInstalledGame::CreateEmpty();
    vehicletest::VehiclePackContent content;
    content.cameras = std::move(cameras);
    testpack::PackWriter pack;
    vehicletest::AddVehicleFiles(pack, content);
    game->AddPack(environment, pack);
    auto loaded = vantorel::LoadInstalledRaceCameraEnvironment(game->PacksDirectoryText(), environment);
    if (!loaded) {
        // qFatal ends the process, so Value() below is reached only after a successful load.
        qFatal("race cameras did not load: %s", loaded.Error().diagnostic.c_str());
    }
    return loaded.Value();
}

// The code is set independently of the environment's name, which is how one "Vudiriz" pack can be
// tried under codes 1, 2, 3, 5 and 7. Fallback environment and internal camera offset keep their
// defaults.
std::shared_ptr<const RaceCameraResources> Resources(std::uint8_t code,
                                                     const vantorel::camera::RaceCameraEnvironment& environment)
{
    auto resources = std::make_shared<RaceCameraResources>();
    resources->environmentCode = code;
    resources->environment = environment;
    return resources;
}

// A car driving along +z and turning slowly, a frame every tick.
RaceViewerFrames DrivingCar(int frameCount)
{
    RaceViewerFrames frames;
    for (int index = 0; index < frameCount; ++index) {
        // Frame 10, for example, is at 100 ms with x = 0.02 * 100 = 2.0, z = 4.0 and a turn of 15
        // degrees. The 0.4 along z per 10 ms matches the speed of 40 set below, so the two should
        // change together.
        RaceViewerFrame frame = FrameAt(10 * index, 0.02f * static_cast<float>(index * index), 1.0f,
                                        0.4f * static_cast<float>(index));
        frame.rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 1.5f * static_cast<float>(index));
        frame.linearSpeed = {0.0f, 0.0f, 40.0f};
        frame.signedSpeed = 40.0f;
        frame.accelerate = 1.0f;
        frame.steering = 0.3f;
        frames.push_back(frame);
    }
    return frames;
}

// A car standing still, so that the field of view is its camera's own.
RaceViewerFrames StillCar()
{
    return {FrameAt(0, 0), FrameAt(10, 0)};
}

// Bounds the absolute distance, which also works for components that should be 0 and may carry a
// rounding residue.
bool Near(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < 1e-5f;
}

// The car as the library's camera takes it, written out field by field.
vantorel::camera::RaceCameraVehicleState LibraryState(const RaceViewerFrame& frame)
{
    vantorel::camera::RaceCameraVehicleState state;
    state.targetId = 1;
    state.timeMs = static_cast<std::uint32_t>(frame.timeMs);
    // The library takes the inverse of the frame's rotation, and conjugating a unit quaternion
    // inverts it. A quarter turn about y, (0.707, 0, 0.707, 0), becomes (0.707, 0, -0.707, 0).
    // Expected() conjugates the result back.
    const QQuaternion toWorld = frame.rotation.conjugated().normalized();
    state.transform.rotation = {toWorld.scalar(), toWorld.x(), toWorld.y(), toWorld.z()};
    state.transform.position = {frame.position.x(), frame.position.y(), frame.position.z()};
    state.linearSpeed = {frame.linearSpeed.x(), frame.linearSpeed.y(), frame.linearSpeed.z()};
    state.signedSpeed = frame.signedSpeed;
    state.accelerate = frame.accelerate;
    state.steering = frame.steering;
    return state;
}

struct ExpectedCamera {
    QVector3D position;
    QQuaternion rotation;
    float fieldOfView = 0.0f;
};

ExpectedCamera Expected(const vantorel::camera::RaceCameraOutput& output)
{
    const auto& rotation = output.transform.rotation;
    // Undoes the conjugation made in LibraryState, then adds a half turn about the camera's own y
    // axis, because the viewer's camera looks along -z. With an identity rotation from the
    // library, the view vector (0, 0, -10) becomes (0, 0, 10).
    return {{output.transform.position.x, output.transform.position.y, output.transform.position.z},
            QQuaternion(rotation.w, rotation.x, rotation.y, rotation.z).conjugated().normalized()
                * QQuaternion::fromAxisAndAngle(0, 1, 0, 180),
            output.lens.fieldOfViewDegrees};
}

// A failed check returns from this helper only; the calling test is marked as failed but carries
// on with its next step.
void CompareCamera(const RaceViewerController& viewer, const ExpectedCamera& expected)
{
    QVERIFY(viewer.carCameraAvailable());
    QCOMPARE(viewer.carCameraPosition(), expected.position);
    QCOMPARE(viewer.carCameraRotation(), expected.rotation);
    // The target is a point 10 units ahead of the eye, so this also ties the viewer's target to
    // its position and rotation.
    QCOMPARE(viewer.carCameraTarget(),
             expected.position + expected.rotation.rotatedVector(QVector3D(0, 0, -10)));
    QCOMPARE(viewer.carCameraFieldOfView(), static_cast<double>(expected.fieldOfView));
}

// A null pointer is allowed and means a map that comes without car cameras.
RaceViewerLoadedMap MapWith(std::shared_ptr<const RaceCameraResources> resources)
{
    return {QStringLiteral("/packs"), QStringLiteral("/map"), PhysicsBackend::Reference, QVector3D(-50, 0, -50),
            QVector3D(50, 10, 50), std::move(resources), nullptr};
}

// Tests either drive a whole viewer or ask a CarCameraState directly when only the choice of
// camera matters. A chase camera's result depends on the ticks before it, so a reference session
// has to be reset with frame 0 and then given the frames in order. Q_OBJECT inside a .cpp file is
// why the .moc file is included at the end.
class CarCameraTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void farCameraFollowsTheCarTickByTick()
    {
        const auto environment = InstalledCameras("Vudiriz", {RaceFile("Race.Camera.Gbx", 72.0f)});
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapWith(Resources(7, environment)));
        const RaceViewerFrames frames = DrivingCar(30);
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), frames, {}, true, {});

        RaceCameraSession reference(environment, RaceCameraProfile::Race);
        // Reset only sets the starting state; frame 0 is then evaluated as well, and the viewer's
        // first pose has to match that evaluation.
        reference.Reset(LibraryState(frames[0]));
        viewer.setTimeMs(0);
        CompareCamera(viewer, Expected(reference.Evaluate({LibraryState(frames[0]), {}})));
        // DrivingCar puts its frames 10 ms apart, so time 10 * tick falls exactly on frames[tick].
        for (int tick = 1; tick <= 12; ++tick) {
            viewer.setTimeMs(10 * tick);
            CompareCamera(viewer, Expected(reference.Evaluate({LibraryState(frames[tick]), {}})));
        }
        // Between two ticks the camera also sees the car where it is then.
        viewer.setTimeMs(125);
        const RaceViewerFrame& before = frames[12];
        const RaceViewerFrame& after = frames[13];
        // Speeds and inputs are the same in all frames of DrivingCar, so copying them from frame
        // 12 is enough. Only time, position and rotation are blended: 125 ms is halfway from 120
        // to 130, which gives z = 5.0 between 4.8 and 5.2, and a turn of 18.75 degrees.
        RaceViewerFrame between = before;
        between.timeMs = 125;
        between.position = before.position * 0.5f + after.position * 0.5f;
        between.rotation = QQuaternion::slerp(before.rotation, after.rotation, 0.5f).normalized();
        CompareCamera(viewer, Expected(reference.Evaluate({LibraryState(between), {}})));
        viewer.setTimeMs(130);
        // The step at 125 ms stays part of the history, so the reference goes from there to frame
        // 13 and not straight from frame 12.
        CompareCamera(viewer, Expected(reference.Evaluate({LibraryState(frames[13]), {}})));
    }

    void seekingBackReplaysTheRunFromItsStart()
    {
        const auto environment = InstalledCameras("Vudiriz", {RaceFile("Race.Camera.Gbx", 72.0f)});
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapWith(Resources(7, environment)));
        const RaceViewerFrames frames = DrivingCar(60);
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), frames, {}, true, {});
        // The 60 frames reach 590 ms, so both times lie inside the run. The visit to 400 ms must
        // leave no trace in the pose at 100 ms.
        viewer.setTimeMs(400);
        viewer.setTimeMs(100);

        RaceCameraSession reference(environment, RaceCameraProfile::Race);
        reference.Reset(LibraryState(frames[0]));
        vantorel::camera::RaceCameraOutput output;
        // Eleven evaluations, frames 0 to 10, with nothing from the jump to 400 ms: the same as a
        // run played once up to 100 ms.
        for (int tick = 0; tick <= 10; ++tick) {
            output = reference.Evaluate({LibraryState(frames[tick]), {}});
        }
        CompareCamera(viewer, Expected(output));
    }

    void nearCameraPrefersRace2()
    {
        const auto environment = InstalledCameras(
            "Vudiriz", {RaceFile("Race.Camera.Gbx", 72.0f), Race2File("Near.Camera.Gbx", 66.0f)});
        quenwick::test::ViewerUnderTest viewer;
        // Chosen before a map or run exists, so the preset has to survive both calls that follow.
        viewer.setCameraPreset(2);
        viewer.applyLoadedMap(MapWith(Resources(7, environment)));
        const RaceViewerFrames frames = DrivingCar(10);
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), frames, {}, true, {});

        // The pack holds both kinds of camera, and only a reference with the Race2 profile shows
        // that the viewer passed over the Race file.
        RaceCameraSession reference(environment, RaceCameraProfile::Race2);
        reference.Reset(LibraryState(frames[0]));
        vantorel::camera::RaceCameraOutput output;
        for (int tick = 0; tick <= 5; ++tick) {
            output = reference.Evaluate({LibraryState(frames[tick]), {}});
        }
        // The viewer gets 50 ms in one call while the reference saw frames 0 to 5 one by one, so
        // the viewer has to work through the ticks in between itself.
        viewer.setTimeMs(50);
        CompareCamera(viewer, Expected(output));
        QVERIFY(!viewer.hideSelectedCar());
    }

    // Which camera file a preset uses shows in the field of view, which each
    // file sets apart.
    void presetsChooseTheirCamera_data()
    {
        QTest::addColumn<int>("environmentCode");
        QTest::addColumn<int>("preset");
        QTest::addColumn<double>("fieldOfView");
        // The pack of this test has no Race2 file, so preset 2 settles on CamRaprochee.Camera.Gbx
        // with 61.0.
        QTest::newRow("near: the close model") << 7 << 2 << 61.0;
        QTest::newRow("far on Alpine: Normale2") << 1 << 1 << 62.0;
        // 64.0 belongs to Last.Camera.Gbx, the final entry of the pack, which codes 2 and 5 both
        // end up with.
        QTest::newRow("far on Speed: the last model") << 2 << 1 << 64.0;
        QTest::newRow("far on Rally: the Rally model") << 3 << 1 << 63.0;
        QTest::newRow("far elsewhere: the environment's own") << 5 << 1 << 64.0;
    }
    void presetsChooseTheirCamera()
    {
        QFETCH(int, environmentCode);
        QFETCH(int, preset);
        QFETCH(double, fieldOfView);
        // The pack is the same for all rows, so only the environment code and the preset can
        // change the result. Names and order of the files both matter to the choice.
        const auto environment =
            InstalledCameras("Vudiriz", {RaceFile("Race.Camera.Gbx", 60.0f), RaceFile("CamRaprochee.Camera.Gbx", 61.0f),
                                         RaceFile("Normale2.Camera.Gbx", 62.0f), RaceFile("Rally.Camera.Gbx", 63.0f),
                                         RaceFile("Last.Camera.Gbx", 64.0f)});
        CarCameraState state(Resources(static_cast<std::uint8_t>(environmentCode), environment));
        RaceViewerRun run;
        run.id = QStringLiteral("best");
        run.frames = StillCar();
        const std::optional<CarCameraPose> pose = state.pose(run, preset, 0);
        QVERIFY(pose.has_value());
        // Exact as a double, since whole numbers such as 61 pass through float unchanged.
        QCOMPARE(pose->fieldOfView, fieldOfView);
    }

    void fallbackCamerasServeAnEnvironmentWithoutRaceCameras()
    {
        // The only file is of the Race3 kind, which serves neither preset 1 nor preset 2.
        const auto own = InstalledCameras("Bay", {Race3File("Chase.Camera.Gbx")});
        auto resources = std::make_shared<RaceCameraResources>();
        resources->environmentCode = 6;
        resources->environment = own;
        RaceViewerRun run;
        run.id = QStringLiteral("best");
        run.frames = StillCar();
        {
            // Scoped so that this state is gone before the shared resources are changed below.
            CarCameraState state(resources);
            QVERIFY(!state.pose(run, 1, 0).has_value());
            QVERIFY(!state.pose(run, 2, 0).has_value());
            // The internal camera needs no installed camera.
            QVERIFY(state.pose(run, 3, 0).has_value());
        }
        resources->fallbackEnvironment =
            InstalledCameras("Alpine", {RaceFile("First.Camera.Gbx", 70.0f), RaceFile("Last.Camera.Gbx", 71.0f)});
        // The flag goes with the environment assigned above, and both are set before the second
        // state is built.
        resources->hasFallbackEnvironment = true;
        CarCameraState state(resources);
        const std::optional<CarCameraPose> pose = state.pose(run, 1, 0);
        QVERIFY(pose.has_value());
        // The last of the two fallback files is used, not the first with its 70.0.
        QCOMPARE(pose->fieldOfView, 71.0);
    }

    void internalCameraSitsInTheCar()
    {
        auto resources = std::make_shared<RaceCameraResources>();
        resources->environmentCode = 7;
        resources->environment = InstalledCameras("Vudiriz", {RaceFile("Race.Camera.Gbx", 72.0f)});
        resources->internalCameraOffset = {0.0f, 0.82f, 0.465f};
        quenwick::test::ViewerUnderTest viewer;
        viewer.setCameraPreset(3);
        viewer.applyLoadedMap(MapWith(resources));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), {FrameAt(0, 0)}, {}, true, {});
        QVERIFY(viewer.carCameraAvailable());
        QVERIFY(viewer.hideSelectedCar());
        // The car stands unturned at the origin, so the eye equals the offset. The target lies 10
        // further along z: 0.465 + 10 = 10.465.
        QVERIFY(Near(viewer.carCameraPosition(), QVector3D(0.0f, 0.82f, 0.465f)));
        QVERIFY(Near(viewer.carCameraTarget(), QVector3D(0.0f, 0.82f, 10.465f)));
        // The internal camera has its own angle and does not take the 72.0 of the installed file.
        QCOMPARE(viewer.carCameraFieldOfView(), 75.0);

        // Turned a quarter about y, the eye turns with the car.
        RaceViewerFrames turned{FrameAt(0, 1, 0, 0)};
        turned[0].rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 90);
        viewer.addOrReplaceRun(QStringLiteral("turned"), QStringLiteral("Turned"), turned, {}, true, {});
        // The quarter turn carries +z to +x, so the offset becomes (0.465, 0.82, 0) and the eye
        // lands at about (1.465, 0.82, 0). The offset has to be rotated before the car's position
        // is added.
        const QVector3D eye = QVector3D(1, 0, 0) + turned[0].rotation.rotatedVector({0.0f, 0.82f, 0.465f});
        QCOMPARE(viewer.carCameraPosition(), eye);
    }

    void aCameraStaysWithAOneFrameRun()
    {
        const auto environment = InstalledCameras("Vudiriz", {RaceFile("Race.Camera.Gbx", 72.0f)});
        CarCameraState state(Resources(7, environment));
        RaceViewerRun run;
        run.id = QStringLiteral("still");
        run.frames = {FrameAt(0, 3, 1, 2)};
        const std::optional<CarCameraPose> first = state.pose(run, 1, 0);
        QVERIFY(first.has_value());
        // One frame has been used, so the index already stands at the end of the run.
        QCOMPARE(state.nextFrameIndex(), std::uint64_t{1});
        // 900 ms is far past the only frame; the pose must hold still and the index must not move
        // on.
        const std::optional<CarCameraPose> later = state.pose(run, 1, 900);
        QVERIFY(later.has_value());
        QCOMPARE(later->position, first->position);
        QCOMPARE(state.nextFrameIndex(), std::uint64_t{1});
    }

    void withoutCamerasTheCarCameraIsUnavailable()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapWith(nullptr));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), DrivingCar(4), {}, true, {});
        QVERIFY(!viewer.carCameraAvailable());
        // The getter still has to give a usable angle when no camera is available.
        QCOMPARE(viewer.carCameraFieldOfView(), 75.0);
    }

    void changingThePresetRestartsTheCamera()
    {
        const auto environment = InstalledCameras("Vudiriz", {RaceFile("Race.Camera.Gbx", 72.0f)});
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapWith(Resources(7, environment)));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), DrivingCar(20), {}, true, {});
        // Gives the chase camera some history before the preset changes.
        viewer.setTimeMs(150);
        QVERIFY(viewer.carCameraAvailable());
        // Created after the time change, so it counts only signals that come from switching the
        // preset.
        QSignalSpy camera(&viewer, &RaceViewerController::cameraChanged);
        viewer.setCameraPreset(3);
        // At least one, because the number of signals per change is not part of what is tested.
        QVERIFY(camera.count() >= 1);
        QVERIFY(viewer.hideSelectedCar());
        // Back on the chase preset, the camera has to be available at once, with no new time, map
        // or run.
        viewer.setCameraPreset(1);
        QVERIFY(!viewer.hideSelectedCar());
        QVERIFY(viewer.carCameraAvailable());
    }
};

QUENWICK_APP_TEST(CarCameraTest)

}  // namespace car_camera_test

#include "CarCameraTest.moc"

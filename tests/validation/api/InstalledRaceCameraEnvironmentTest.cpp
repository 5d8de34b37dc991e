/*
 * Loads race cameras from synthetic installed games and checks the resulting environment or the
 * exact error. The fixture starts with an empty installation; a test installs a pack built from
 * camera files, then loads it by environment name. The failure tests follow the loader's order:
 * arguments first, then the catalog, the selected pack, and the cameras inside it. Each failure is
 * identified by its reason, its text and the asset it blames, so changing any of the three breaks
 * a test.
 */
#include "engine/camera/RaceCameraEnvironmentFactory.h"
#include "vantorel/camera/RaceCameraSession.h"
#include "vantorel/validation/InstalledRaceCameraEnvironment.h"

#include "support/camera/CameraFileWriter.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace installed_race_camera_environment_test {

using namespace vantorel;
using camera::RaceCameraProfile;
using vehicletest::VehicleCameraFile;

constexpr u32 RaceClass = 0x24085000u;
// No builder here produces this class; it serves only to label a Race3 file wrongly in the pack
// index.
constexpr u32 Race2Class = 0x24086000u;
constexpr u32 Race3Class = 0x24087000u;

VehicleCameraFile RaceFile(const std::string& name, float baseFieldOfView)
{
    // Starts from the shared distinct configuration and changes only the field of view, so that
    // value tells two race cameras of one pack apart.
    cameratest::RaceConfig config = cameratest::DistinctRaceConfig();
    config.common.baseFieldOfView = baseFieldOfView;
    return {name, cameratest::BuildRaceCameraFile(config).bytes, RaceClass};
}

VehicleCameraFile Race3File(const std::string& name)
{
    return {name, cameratest::BuildRace3CameraFile(cameratest::DistinctRace3Config()).bytes, Race3Class};
}

// An installed game whose environment pack holds the vehicle and its cameras.
class InstalledCameras : public ::testing::Test {
protected:
    // The order of cameras matters: the loaded resources are expected in the same order within
    // each profile. The files go into the pack first and the pack is then added under the
    // environment's name, so "Alpine" is later read as "Alpine.pak".
    void Install(const std::string& environment, std::vector<VehicleCameraFile> cameras)
    {
        vehicletest::VehiclePackContent content;
        content.cameras = std::move(cameras);
        testpack::PackWriter pack;
        vehicletest::AddVehicleFiles(pack, content);
        game_->AddPack(environment, pack);
    }

    Result<camera::RaceCameraEnvironment> Load(std::string_view environment) const
    {
        return LoadInstalledRaceCameraEnvironment(game_->PacksDirectoryText(), environment);
    }

    // Starts without a key catalog, which the missing-catalog test relies on before its first
    // Install. GoogleTest builds a new fixture for each test, so packs and damaged files do not
    // carry over.
    std::unique_ptr<gametest::SyntheticInstalledGame> game_ = gametest::SyntheticInstalledGame::CreateEmpty();
};

// The session is given a profile but no resource, so the lens it evaluates shows which resource
// the environment uses by default.
float DefaultFieldOfView(const camera::RaceCameraEnvironment& environment, RaceCameraProfile profile)
{
    camera::RaceCameraSession session(environment, profile);
    camera::RaceCameraVehicleState car;
    car.targetId = 1;
    return session.Evaluate({car, {}}).lens.fieldOfViewDegrees;
}

TEST_F(InstalledCameras, ResourcesAreTheVehiclesCameraReferencesInOrder)
{
    // The Race3 camera sits between two Race cameras to show that indices count within a profile:
    // Race has 70 at index 0 and 80 at index 1, while Race3 starts again at 0.
    Install("Alpine", {RaceFile("Race.Camera.Gbx", 70.0f), Race3File("Chase.Camera.Gbx"),
                       RaceFile("RaceFar.Camera.Gbx", 80.0f)});
    const Result<camera::RaceCameraEnvironment> loaded = Load("Alpine");
    ASSERT_TRUE(loaded) << loaded.Error().diagnostic;
    const camera::RaceCameraEnvironment& environment = loaded.Value();
    EXPECT_EQ(environment.SourceName(), "Alpine.pak");
    EXPECT_EQ(environment.ResourceCount(RaceCameraProfile::Race), 2u);
    EXPECT_EQ(environment.ResourceName(RaceCameraProfile::Race, 0), "Race.Camera.Gbx");
    EXPECT_EQ(environment.ResourceName(RaceCameraProfile::Race, 1), "RaceFar.Camera.Gbx");
    EXPECT_EQ(environment.ResourceName(RaceCameraProfile::Race3, 0), "Chase.Camera.Gbx");
    EXPECT_FALSE(environment.HasProfile(RaceCameraProfile::Race2));
    // The last resource of a profile is its default.
    EXPECT_EQ(DefaultFieldOfView(environment, RaceCameraProfile::Race), 80.0f);
    // Reaches the decoded configuration behind the public interface, so the whole Race3 record can
    // be compared and not just its resource name.
    const auto& config = camera::detail::RaceCameraEnvironmentFactory::Config(environment);
    EXPECT_EQ(*config.race3, cameratest::DistinctRace3Config());
}

void ExpectError(const Result<camera::RaceCameraEnvironment>& loaded, ValidationFailureReason reason,
                 const std::string& diagnostic, const std::string& relatedAsset)
{
    // A fatal assertion in a helper returns from the helper only, so the calling test goes on.
    // Here it keeps Error() from being read on a successful result.
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.Error().reason, reason) << static_cast<int>(loaded.Error().reason);
    EXPECT_EQ(loaded.Error().diagnostic, diagnostic);
    EXPECT_EQ(loaded.Error().relatedAsset, relatedAsset);
}

TEST_F(InstalledCameras, ArgumentsAreCheckedFirst)
{
    // Calls the loader directly because the fixture's Load passes its own, non-empty directory.
    const Result<camera::RaceCameraEnvironment> empty = LoadInstalledRaceCameraEnvironment("", "Alpine");
    ExpectError(empty, ValidationFailureReason::EmptyInstalledPackDirectory, "installed pack directory is empty", "");
    EXPECT_EQ(empty.Error().code, ValidationErrorCode::InvalidArgument);
    // Only the seven environments, spelt exactly.
    ExpectError(Load("alpine"), ValidationFailureReason::UnsupportedMapEnvironmentIdentifier,
                "unsupported race camera environment", "alpine");
    // This installation has no catalog, yet the error concerns the environment name. The name is
    // therefore checked before any file is needed, and it comes back exactly as given.
    ExpectError(Load("..\\Alpine"), ValidationFailureReason::UnsupportedMapEnvironmentIdentifier,
                "unsupported race camera environment", "..\\Alpine");
}

TEST_F(InstalledCameras, AMissingCatalogOrPackIsAnAssetFailure)
{
    // Must run before Install: with no catalog present the loader stops at packlist.dat. Once
    // Alpine is installed the catalog exists, and the same request gets as far as the missing
    // Speed.pak.
    ExpectError(Load("Speed"), ValidationFailureReason::PacklistMissing,
                "required installed-pack asset is empty or unavailable", "packlist.dat");
    Install("Alpine", {RaceFile("Race.Camera.Gbx", 70.0f)});
    const Result<camera::RaceCameraEnvironment> missing = Load("Speed");
    ExpectError(missing, ValidationFailureReason::InstalledPackMissing,
                "required installed-pack asset is empty or unavailable", "Speed.pak");
    EXPECT_EQ(missing.Error().code, ValidationErrorCode::AssetLoadingFailed);
    EXPECT_EQ(missing.Error().stage, ValidationStage::AssetLoading);
    // A missing Vudiriz pack has a reason of its own; the text is the same as for the other packs.
    ExpectError(Load("Vudiriz"), ValidationFailureReason::VudirizPackMissing,
                "required installed-pack asset is empty or unavailable", "Vudiriz.pak");
}

TEST_F(InstalledCameras, ADamagedCatalogOrPackIsInvalid)
{
    Install("Rally", {RaceFile("Race.Camera.Gbx", 70.0f)});
    // The file is present but its contents are not a pack, so the reason is invalid and not
    // missing.
    game_->WriteFile("Bay.pak", std::vector<u8>(64, 0x5A));
    ExpectError(Load("Bay"), ValidationFailureReason::InstalledPackInvalid,
                "could not decode the selected installed pack", "Bay.pak");
    // Done last because it overwrites the catalog. Rally's own pack is intact, yet its load now
    // fails and the error blames packlist.dat.
    game_->WriteFile("packlist.dat", std::vector<u8>(40, 1));
    ExpectError(Load("Rally"), ValidationFailureReason::InstalledPackInvalid,
                "could not authenticate or decode packlist.dat", "packlist.dat");
}

TEST_F(InstalledCameras, AMalformedCameraEndsTheLoadWithTheReadersMessage)
{
    VehicleCameraFile broken = RaceFile("Broken.Camera.Gbx", 70.0f);
    // Cuts the last 20 bytes of a well-formed file. The intact camera before it in the pack does
    // not save the load, and the error names the broken file by its full path inside the pack.
    broken.bytes.resize(broken.bytes.size() - 20);
    Install("Coast", {RaceFile("Race.Camera.Gbx", 70.0f), broken});
    ExpectError(Load("Coast"), ValidationFailureReason::InstalledPackInvalid,
                "Race camera GBX is missing its class chunk", "Vehicles\\Car\\Cameras\\Broken.Camera.Gbx");
}

TEST_F(InstalledCameras, ACameraWhoseClassDiffersFromThePackIndexIsRefused)
{
    VehicleCameraFile mislabelled = Race3File("Chase.Camera.Gbx");
    // The bytes remain a proper Race3 file; only the class recorded for the index changes, so the
    // mismatch alone causes the refusal.
    mislabelled.classId = Race2Class;
    Install("Island", {mislabelled});
    ExpectError(Load("Island"), ValidationFailureReason::InstalledPackInvalid,
                "race-camera GBX could not be extracted or its root class differs from the pack index",
                "Vehicles\\Car\\Cameras\\Chase.Camera.Gbx");
}

TEST_F(InstalledCameras, WithoutAnyCameraNoProfileIsDecoded)
{
    VehicleCameraFile absent = RaceFile("Race.Camera.Gbx", 70.0f);
    // The camera is still handed to the pack builder but marked as not packed. The error names the
    // pack as a whole, since no single camera file failed to decode.
    absent.inPack = false;
    Install("Bay", {absent});
    ExpectError(Load("Bay"), ValidationFailureReason::RequiredAssetMissing, "no supported camera profile was decoded",
                "Bay.pak");
}

}  // namespace installed_race_camera_environment_test

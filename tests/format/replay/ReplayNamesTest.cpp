/*
 * Pins the fixed texts for error codes, map environments, vehicle models and play modes, and the
 * parsing of names back into the enums. The enums are addressed by number, so the tests fix the
 * numeric order as well as the spelling: inserting or moving an enumerator breaks them. Values
 * outside an enum get a fallback text, and unrecognised names parse to Unknown.
 */
#include "format/replay/ReplayFileReadError.h"
#include "format/replay/ReplayNames.h"

#include <gtest/gtest.h>

#include <string>

namespace replay_names_test {

using namespace DodoFormat;

TEST(ReplayFileReadErrorName, EveryCodeHasItsTextAndOthersAreUnknown)
{
    // The position in this array is the numeric error code, from 0 for success to 21 for an
    // invalid replay map. A new error code needs its text at the matching position, and the first
    // unknown code checked below, 22, has to move with it.
    const char* const expected[] = {
        "success", "invalid request", "file read failed", "invalid replay container", "allocation failed",
        "replay body decompression failed", "missing ghost buffer", "missing input stream", "too many input actions",
        "invalid ghost metadata", "invalid input header", "invalid input actions", "invalid input event header",
        "invalid input events", "invalid input timeline", "missing ghost state", "ghost state decompression failed",
        "invalid ghost state", "ghost trajectory allocation failed", "missing embedded challenge",
        "invalid embedded challenge", "invalid replay map",
    };
    for (u32 code = 0; code < std::size(expected); ++code) {
        EXPECT_EQ(ReplayFileReadErrorName(static_cast<ReplayFileReadError>(code)), expected[code]) << code;
    }
    EXPECT_EQ(ReplayFileReadErrorName(static_cast<ReplayFileReadError>(22)), "unknown replay error");
    EXPECT_EQ(ReplayFileReadErrorName(static_cast<ReplayFileReadError>(0xFFFFFFFFu)), "unknown replay error");
}

TEST(ReplayMapEnvironment, NamesRoundTripExactlyAndCaseSensitively)
{
    // Environment numbers start at 1, hence the index number - 1: Alpine is 1 and Vudiriz is 7.
    const char* const names[] = {"Alpine", "Speed", "Rally", "Island", "Coast", "Bay", "Vudiriz"};
    for (u32 number = 1; number <= 7; ++number) {
        const auto environment = static_cast<ReplayMapEnvironment>(number);
        EXPECT_EQ(ParseReplayMapEnvironment(names[number - 1]), environment);
        EXPECT_EQ(ReplayMapEnvironmentName(environment), names[number - 1]);
        // An environment and its default car share the same number, so Island, number 4, gives
        // IslandCar. Reordering one enum without the other breaks this pairing.
        EXPECT_EQ(static_cast<u32>(DefaultVehicleModelForEnvironment(environment)), number);
    }
    // Input is compared as it stands, without trimming, so "Speed " with a trailing space is not
    // Speed.
    for (const char* other : {"", "alpine", "Speed ", "Stadium", "Unknown"}) {
        EXPECT_EQ(ParseReplayMapEnvironment(other), ReplayMapEnvironment::Unknown) << other;
    }
    EXPECT_EQ(ReplayMapEnvironmentName(static_cast<ReplayMapEnvironment>(8)), "Unknown");
    EXPECT_EQ(ReplayMapEnvironmentName(ReplayMapEnvironment::Unknown), "Unknown");
    EXPECT_EQ(DefaultVehicleModelForEnvironment(ReplayMapEnvironment::Unknown), ReplayVehicleModel::Unknown);
    EXPECT_EQ(DefaultVehicleModelForEnvironment(static_cast<ReplayMapEnvironment>(9)), ReplayVehicleModel::Unknown);
}

TEST(ReplayVehicleModel, ParsesCurrentAndOlderCarNames)
{
    // Several names can lead to one model, so parsing and naming are not exact inverses.
    // "SportCar" parses to IslandCar, whose name is then written as "IslandCar".
    const struct {
        const char* name;
        ReplayVehicleModel model;
    } cases[] = {
        {"SnowCar", ReplayVehicleModel::SnowCar},       {"American", ReplayVehicleModel::DesertCar},
        {"DesertCar", ReplayVehicleModel::DesertCar},   {"Rally", ReplayVehicleModel::RallyCar},
        {"RallyCar", ReplayVehicleModel::RallyCar},     {"SportCar", ReplayVehicleModel::IslandCar},
        {"IslandCar", ReplayVehicleModel::IslandCar},   {"CoastCar", ReplayVehicleModel::CoastCar},
        {"BayCar", ReplayVehicleModel::BayCar},         {"VudirizCar", ReplayVehicleModel::VudirizCar},
        {"snowcar", ReplayVehicleModel::Unknown},       {"", ReplayVehicleModel::Unknown},
        {"StadiumCar", ReplayVehicleModel::Unknown},    {"Unknown", ReplayVehicleModel::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseReplayVehicleModel(c.name), c.model) << c.name;
    }
    const char* const names[] = {"SnowCar", "DesertCar", "RallyCar", "IslandCar", "CoastCar", "BayCar", "VudirizCar"};
    for (u32 number = 1; number <= 7; ++number) {
        EXPECT_EQ(ReplayVehicleModelName(static_cast<ReplayVehicleModel>(number)), names[number - 1]);
    }
    EXPECT_EQ(ReplayVehicleModelName(ReplayVehicleModel::Unknown), "Unknown");
    EXPECT_EQ(ReplayVehicleModelName(static_cast<ReplayVehicleModel>(8)), "Unknown");
}

TEST(EChallengePlayModeName, NamesTheSixModes)
{
    // Play modes count from 0, unlike environments and vehicle models, so the mode is used
    // directly as the index and Puzzle is 2. The first value past the end is 6.
    const char* const names[] = {"Race", "Platform", "Puzzle", "Crazy", "Shortcut", "Stunts"};
    for (u32 mode = 0; mode < 6; ++mode) {
        EXPECT_EQ(EChallengePlayModeName(static_cast<EChallengePlayMode>(mode)), names[mode]);
    }
    EXPECT_EQ(EChallengePlayModeName(static_cast<EChallengePlayMode>(6)), "Unknown");
    EXPECT_EQ(EChallengePlayModeName(static_cast<EChallengePlayMode>(255)), "Unknown");
}

}  // namespace replay_names_test

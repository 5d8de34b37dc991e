/*
 * Checks how race camera files are read into one of the three optional profiles of an
 * EnvironmentConfig, and then the parts below that: curves, the spring tail and the marker search.
 * The Build functions return a good file together with the offsets of its chunks, so a test can
 * damage one spot and expect one message. Chunks are found by searching the bytes for their id,
 * which is why several tests are about where a match may lie. A failed parse must leave the
 * caller's config as it was.
 */
#include "engine/camera/EnvironmentConfig.h"
#include "format/camera/CameraGbxSearch.h"
#include "format/camera/RaceCameraGbx.h"

#include "support/camera/CameraFileWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace race_camera_gbx_test {

using namespace vantorel::camera::detail;
using namespace cameratest;
using DodoFormat::ByteCursor;
using DodoFormat::ParseRaceCameraGbx;

struct ParseOutcome {
    bool ok = false;
    std::string message;
    EnvironmentConfig config;
};

// Starts from a new config and an empty message, so whatever is set afterwards was put there by
// this parse. Tests that need earlier contents call ParseRaceCameraGbx themselves.
ParseOutcome Parse(const std::vector<u8>& bytes)
{
    ParseOutcome outcome;
    outcome.ok = ParseRaceCameraGbx(bytes.data(), bytes.size(), &outcome.config, &outcome.message);
    return outcome;
}

TEST(RaceCameraGbx, ReadsEveryStoredRaceField)
{
    const RaceConfig expected = DistinctRaceConfig();
    const ParseOutcome outcome = Parse(BuildRaceCameraFile(expected).bytes);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    ASSERT_TRUE(outcome.config.race.has_value());
    EXPECT_EQ(*outcome.config.race, expected);
    EXPECT_FALSE(outcome.config.race2.has_value());
    EXPECT_FALSE(outcome.config.race3.has_value());
    EXPECT_TRUE(outcome.message.empty());
}

TEST(RaceCameraGbx, ReadsEveryStoredRace2FieldAndItsCurves)
{
    const Race2Config expected = DistinctRace2Config();
    const ParseOutcome outcome = Parse(BuildRace2CameraFile(expected).bytes);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    ASSERT_TRUE(outcome.config.race2.has_value());
    EXPECT_EQ(*outcome.config.race2, expected);
    // Two empty curves would also compare equal, so the size proves that there were keys to read.
    EXPECT_EQ(outcome.config.race2->yawFromSpeedCurve.size(), 3u);
    EXPECT_EQ(outcome.config.race2->orientationMinimumSpeed, 20.0f) << "not in the file";
}

// One config can gather several profiles from separate files. The parse has to fill race3 and
// leave the race profile and the source name, both set beforehand, alone.
TEST(RaceCameraGbx, ReadsEveryStoredRace3FieldAndLeavesTheOtherProfiles)
{
    const Race3Config expected = DistinctRace3Config();
    EnvironmentConfig config;
    config.sourceName = "Island.pak";
    config.race = RaceConfig{};
    // 0.125 is a power of two and has an exact float form, so plain == is enough in the later
    // checks.
    config.race->coneAperture = 0.125f;
    const std::vector<u8> bytes = BuildRace3CameraFile(expected).bytes;
    ASSERT_TRUE(ParseRaceCameraGbx(bytes.data(), bytes.size(), &config, nullptr));
    ASSERT_TRUE(config.race3.has_value());
    EXPECT_EQ(*config.race3, expected);
    EXPECT_EQ(config.race->coneAperture, 0.125f);
    EXPECT_FALSE(config.race2.has_value());
    EXPECT_EQ(config.sourceName, "Island.pak");
}

// The lens values in the file have no effect. A Race file written with 1 and 2 is read as 30 and
// 3.
TEST(RaceCameraGbx, TheLensValuesAreTheReadersOwn)
{
    RaceConfig race;
    race.common.lensParameter1 = 1.0f;
    race.common.lensParameter2 = 2.0f;
    const ParseOutcome raceOutcome = Parse(BuildRaceCameraFile(race).bytes);
    ASSERT_TRUE(raceOutcome.ok) << raceOutcome.message;
    EXPECT_EQ(raceOutcome.config.race->common.lensParameter1, 30.0f);
    EXPECT_EQ(raceOutcome.config.race->common.lensParameter2, 3.0f);
    // The Race3 input gets the numbers expected for Race. The result of 0 and 1 thus rules out
    // both copying from the file and using the wrong profile's constants.
    Race3Config race3 = DistinctRace3Config();
    race3.common.lensParameter1 = 30.0f;
    race3.common.lensParameter2 = 3.0f;
    const ParseOutcome race3Outcome = Parse(BuildRace3CameraFile(race3).bytes);
    ASSERT_TRUE(race3Outcome.ok) << race3Outcome.message;
    EXPECT_EQ(race3Outcome.config.race3->common.lensParameter1, 0.0f);
    EXPECT_EQ(race3Outcome.config.race3->common.lensParameter2, 1.0f);
}

TEST(RaceCameraGbx, AClassChunkEndingTheFileNeedsAllItsBytes)
{
    CameraFileOptions exact;
    // The settings take 56 bytes after the 4 bytes of the id. With 55 the chunk is treated as
    // missing, not as partly readable.
    exact.raceSettingsSize = 56;
    EXPECT_TRUE(Parse(BuildRaceCameraFile(RaceConfig{}, exact).bytes).ok);
    CameraFileOptions shortOne;
    shortOne.raceSettingsSize = 55;
    EXPECT_EQ(Parse(BuildRaceCameraFile(RaceConfig{}, shortOne).bytes).message,
              "Race camera GBX is missing its class chunk");
}

TEST(RaceCameraGbx, AChunkIdFoundEarlierInTheBodyIsTakenThere)
{
    // A float array ahead of the real chunks holds the class id and the
    // settings that follow it.
    std::vector<u8> prefix(4 + 56, 0);
    // The prefix is a full chunk in miniature: 4 bytes of id, then 56 bytes of settings that are
    // zero apart from the first float.
    const u32 id = 0x24085000u;
    const float aperture = 0.375f;
    // memcpy writes the host's byte order, which has to be little-endian to match the id as the
    // file stores it.
    std::memcpy(prefix.data(), &id, 4);
    std::memcpy(prefix.data() + 4, &aperture, 4);
    CameraFileOptions options;
    options.bodyPrefix = prefix;
    const ParseOutcome outcome = Parse(BuildRaceCameraFile(DistinctRaceConfig(), options).bytes);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.config.race->coneAperture, 0.375f);
    // The zero comes from the prefix. It shows that the remaining settings are read from the early
    // match too, and not from the real chunk further on.
    EXPECT_EQ(outcome.config.race->cameraHeight, 0.0f);
}

// A zero delta is allowed, in contrast to a zero rise or fall time, which the failure cases below
// expect to be refused.
TEST(RaceCameraGbx, ASmootherWithAZeroDeltaIsAccepted)
{
    Race2Config config = DistinctRace2Config();
    config.smoothers[4].delta = 0.0f;
    const ParseOutcome outcome = Parse(BuildRace2CameraFile(config).bytes);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.config.race2->smoothers[4].delta, 0.0f);
}

// A well-formed file of the profile, damaged by a mutation.
struct FailureCase {
    const char* name;
    // A function instead of the bytes themselves, so a file is built when its case runs and not
    // along with the table.
    std::function<std::vector<u8>()> bytes;
    const char* message;
};

// The file is taken by value, so the damage is done to a private copy.
std::vector<u8> Damaged(CameraFile file, const std::function<void(CameraFile&)>& damage)
{
    damage(file);
    return file.bytes;
}

// The size must not exceed the current length, because resize would then add zeros instead of
// cutting.
std::vector<u8> Cut(std::vector<u8> bytes, u32 size)
{
    bytes.resize(size);
    return bytes;
}

const std::vector<FailureCase>& FailureCases()
{
    // Patching an id to 0 hides a chunk from the search without moving the bytes behind it, so the
    // other offsets stay valid. The row that cuts the consolidated chunk leaves 155 bytes after
    // its id, which is too few and gives the same message as a missing chunk.
    static const std::vector<FailureCase> cases = {
        {"not a GBX", [] { return Damaged(BuildRaceCameraFile({}), [](CameraFile& f) { f.bytes[0] = 'X'; }); },
         "camera GBX header or reference table is invalid"},
        {"head cut short", [] { return Cut(BuildRaceCameraFile({}).bytes, 12); },
         "camera GBX header or reference table is invalid"},
        {"compressed body",
         [] {
             CameraFileOptions options;
             options.markBodyCompressed = true;
             return BuildRaceCameraFile({}, options).bytes;
         },
         "camera GBX header or reference table is invalid"},
        {"other class",
         [] {
             CameraFileOptions options;
             options.classId = 0x03043000u;
             return BuildRaceCameraFile({}, options).bytes;
         },
         "GBX is not a supported ZirezOvori race camera"},
        {"no consolidated chunk",
         [] { return Damaged(BuildRaceCameraFile({}), [](CameraFile& f) { f.PatchU32(f.layout.commonChunk, 0); }); },
         "camera GBX is missing the consolidated common chunk"},
        {"consolidated chunk cut short",
         [] { return Cut(BuildRaceCameraFile({}).bytes, BuildRaceCameraFile({}).layout.commonChunk + 4 + 155); },
         "camera GBX is missing the consolidated common chunk"},
        {"no target chunk",
         [] { return Damaged(BuildRaceCameraFile({}), [](CameraFile& f) { f.PatchU32(f.layout.targetChunk, 0); }); },
         "camera GBX is missing the target chunk"},
        {"target chunk inside the consolidated chunk",
         [] {
             return Damaged(BuildRaceCameraFile({}), [](CameraFile& f) {
                 // Plants the target id 60 bytes into the consolidated settings and then wipes the
                 // real one. A match inside that chunk must not count, so the file has to fail as
                 // if there were no target chunk.
                 f.PatchU32(f.layout.commonChunk + 4 + 60, 0x03072001u);
                 f.PatchU32(f.layout.targetChunk, 0);
             });
         },
         "camera GBX is missing the target chunk"},
        {"no Race class chunk",
         [] { return Damaged(BuildRaceCameraFile({}), [](CameraFile& f) { f.PatchU32(f.layout.settingsChunk, 0); }); },
         "Race camera GBX is missing its class chunk"},
        {"no Race2 tail chunk",
         [] {
             return Damaged(BuildRace2CameraFile(DistinctRace2Config()),
                            [](CameraFile& f) { f.PatchU32(f.layout.tailChunk, 0); });
         },
         "Race2 camera GBX is missing its class chunks"},
        {"Race2 tail chunk before the settings",
         [] {
             return Damaged(BuildRace2CameraFile(DistinctRace2Config()), [](CameraFile& f) {
                 // The planted tail id lies in the consolidated chunk, ahead of the settings. The
                 // tail has to come after the settings, so this match is no use and the real one
                 // is gone.
                 f.PatchU32(f.layout.commonChunk + 4 + 104, 0x24086001u);
                 f.PatchU32(f.layout.tailChunk, 0);
             });
         },
         "Race2 camera GBX is missing its class chunks"},
        {"Race2 smoother with a zero rise time",
         [] {
             // One smoother with a rise time of 0 is enough to refuse the whole file.
             Race2Config config = DistinctRace2Config();
             config.smoothers[7].riseTimeMs = 0;
             return BuildRace2CameraFile(config).bytes;
         },
         "Race2 camera GBX contains an invalid smoother"},
        {"Race2 curve missing",
         [] {
             // The root itself is wiped here, which gives a different message from a curve that is
             // found but broken inside.
             return Damaged(BuildRace2CameraFile(DistinctRace2Config()),
                            [](CameraFile& f) { f.PatchU32(f.layout.curveRoots[2], 0); });
         },
         "camera GBX is missing a serialized curve"},
        {"no Race3 settings chunk",
         [] {
             return Damaged(BuildRace3CameraFile(DistinctRace3Config()),
                            [](CameraFile& f) { f.PatchU32(f.layout.settingsChunk, 0); });
         },
         "Race3 camera GBX is missing its class chunks"},
        {"Race3 smoother with a zero fall time",
         [] {
             Race3Config config = DistinctRace3Config();
             config.burningRadius.fallTimeMs = 0;
             return BuildRace3CameraFile(config).bytes;
         },
         "Race3 camera GBX contains an invalid smoother"},
        {"Race3 curve whose value marker is gone",
         [] {
             return Damaged(BuildRace3CameraFile(DistinctRace3Config()), [](CameraFile& f) {
                 // The first curve's three keys end at root + 24.
                 f.PatchU32(f.layout.curveRoots[0] + 24, 0);
             });
         },
         "camera GBX curve is missing its value chunk"},
    };
    return cases;
}

TEST(RaceCameraGbx, EachFailureHasItsMessageAndLeavesTheConfigAlone)
{
    for (const FailureCase& c : FailureCases()) {
        const std::vector<u8> bytes = c.bytes();
        EnvironmentConfig config;
        config.race = RaceConfig{};
        config.race->coneAperture = 0.125f;
        // The old text must be replaced, not kept or added to.
        std::string message = "earlier";
        EXPECT_FALSE(ParseRaceCameraGbx(bytes.data(), bytes.size(), &config, &message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(config.race->coneAperture, 0.125f) << c.name;
        EXPECT_FALSE(config.race2.has_value()) << c.name;
        EXPECT_FALSE(config.race3.has_value()) << c.name;
        // Without a message string the result is the same.
        EXPECT_FALSE(ParseRaceCameraGbx(bytes.data(), bytes.size(), &config, nullptr)) << c.name;
    }
}

TEST(RaceCameraGbx, InvalidInputIsRefusedBeforeAnythingIsRead)
{
    const std::vector<u8> bytes = BuildRaceCameraFile({}).bytes;
    EnvironmentConfig config;
    std::string message;
    EXPECT_FALSE(ParseRaceCameraGbx(nullptr, bytes.size(), &config, &message));
    EXPECT_EQ(message, "invalid camera GBX input");
    // Cleared between the calls, so that each refusal has to write the text itself.
    message.clear();
    EXPECT_FALSE(ParseRaceCameraGbx(bytes.data(), bytes.size(), nullptr, &message));
    EXPECT_EQ(message, "invalid camera GBX input");
    message.clear();
    // Only the size is looked at: nothing past the buffer is read.
    EXPECT_FALSE(ParseRaceCameraGbx(bytes.data(), u64{1} << 32, &config, &message));
    EXPECT_EQ(message, "invalid camera GBX input");
}

TEST(RaceCameraGbx, EveryTruncationFailsCleanly)
{
    for (const std::vector<u8>& whole : {BuildRaceCameraFile(DistinctRaceConfig()).bytes,
                                         BuildRace2CameraFile(DistinctRace2Config()).bytes,
                                         BuildRace3CameraFile(DistinctRace3Config()).bytes}) {
        // The last chunk ends 4 bytes before the end marker.
        for (std::size_t size = 0; size + 4 < whole.size(); ++size) {
            // The prefix gets a buffer of its own with exactly this length, so a read beyond it
            // leaves the allocation and can be caught by a memory checker.
            const std::vector<u8> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            EnvironmentConfig config;
            std::string message;
            EXPECT_FALSE(ParseRaceCameraGbx(cut.data(), cut.size(), &config, &message)) << size;
            EXPECT_FALSE(message.empty());
        }
    }
}

// Curves read on their own, at the start of a buffer of their bytes.
struct CurveOutcome {
    // Null means success; otherwise this is the message.
    const char* failure = nullptr;
    std::vector<CurveKey> keys;
};

CurveOutcome ReadCurve(const std::vector<u8>& bytes, u32 root = 0, std::optional<u32> end = std::nullopt)
{
    CurveOutcome outcome;
    // A marker key is put in first. Success has to replace it and not append to it, and failure
    // has to leave it there.
    outcome.keys = {{99.0f, 99.0f}};
    const ByteCursor file(bytes.data(), static_cast<u32>(bytes.size()));
    outcome.failure = DodoFormat::camera_gbx::ReadCameraCurve(file, root, end.value_or(static_cast<u32>(bytes.size())),
                                                               &outcome.keys);
    return outcome;
}

const std::vector<CurveKey> ThreeKeys = {{0.0f, 1.0f}, {5.0f, 2.0f}, {10.0f, 4.0f}};

TEST(CameraCurve, ReadsKeysAndValuesInFileOrder)
{
    const CurveOutcome outcome = ReadCurve(SerializeCameraCurve(ThreeKeys));
    EXPECT_EQ(outcome.failure, nullptr);
    EXPECT_EQ(outcome.keys, ThreeKeys);
}

// The key count is compared when its marker is recognised. Here the marker is foreign, so 77 does
// no harm and the three values set the length; with the usual marker a count of 2 is refused
// further down.
TEST(CameraCurve, WithoutTheKeyMarkerTheCountIsNotChecked)
{
    CurveForm form;
    form.keyMarker = 0x12345678u;
    form.keyCount = 77u;
    const CurveOutcome outcome = ReadCurve(SerializeCameraCurve(ThreeKeys, form));
    EXPECT_EQ(outcome.failure, nullptr);
    EXPECT_EQ(outcome.keys, ThreeKeys);
}

TEST(CameraCurve, TheValuesMayRunPastTheEnd)
{
    const std::vector<u8> bytes = SerializeCameraCurve(ThreeKeys);
    // The end lies just after the value marker.
    const CurveOutcome outcome = ReadCurve(bytes, 0, 12 + 12 + 4);
    EXPECT_EQ(outcome.failure, nullptr);
    EXPECT_EQ(outcome.keys, ThreeKeys);
}

// Makes keys of the form {i, 2i}, so Keys(3) is {0, 0}, {1, 2}, {2, 4}.
std::vector<CurveKey> Keys(u32 count)
{
    std::vector<CurveKey> keys;
    for (u32 i = 0; i < count; ++i) {
        keys.push_back({static_cast<float>(i), static_cast<float>(2 * i)});
    }
    return keys;
}

struct CurveFailure {
    const char* name;
    std::vector<u8> bytes;
    u32 root;
    std::optional<u32> end;
    const char* message;
};

TEST(CameraCurve, EachMalformedCurveHasItsMessage)
{
    CurveForm countsDiffer;
    countsDiffer.keyCount = 2u;
    CurveForm noValues;
    noValues.valueCount = 0u;
    CurveForm tooMany;
    tooMany.valueCount = 129u;
    // All 129 values are really written, so it is the limit on the count that refuses this curve
    // and not a lack of data.
    tooMany.writtenValues = 129u;
    CurveForm valuesCut;
    // The count still says three, but two values follow.
    valuesCut.writtenValues = 2u;
    CurveForm gap;
    // Four extra bytes push the value marker away from the end of the keys.
    gap.gapAfterKeys = 4;
    std::vector<u8> countCut = SerializeCameraCurve(ThreeKeys);
    // 36 bytes keep the value marker and the two words from it to the end, but stop just before
    // the count.
    countCut.resize(12 + 12 + 12);
    std::vector<u8> wrongValueChunk = SerializeCameraCurve(ThreeKeys);
    // Offset 32 is 8 bytes past the start of the marker, where the value chunk's id begins. The
    // marker itself stays intact.
    wrongValueChunk[12 + 12 + 8] = 0;

    const std::vector<u8> good = SerializeCameraCurve(ThreeKeys);
    // An end of 24 stops right where the value marker begins and fails, whereas the 28 used above
    // passes. The last two rows differ in cause: one has a wrong count, the other has keys that do
    // not reach up to the marker.
    const std::vector<CurveFailure> cases = {
        {"root is not a curve", good, 4, std::nullopt, "camera GBX contains an invalid curve root"},
        {"end before the root", good, 0, 0u, "camera GBX contains an invalid curve root"},
        {"end past the data", good, 0, 1000u, "camera GBX contains an invalid curve root"},
        {"value marker beyond the end", good, 0, 24u, "camera GBX curve is missing its value chunk"},
        {"no value chunk after the marker", wrongValueChunk, 0, std::nullopt,
         "camera GBX curve is missing its value chunk"},
        {"value count cut", countCut, 0, std::nullopt, "camera GBX curve has a truncated value count"},
        {"no values", SerializeCameraCurve(ThreeKeys, noValues), 0, std::nullopt,
         "camera GBX curve has an invalid value array"},
        {"129 values", SerializeCameraCurve(Keys(129), tooMany), 0, std::nullopt,
         "camera GBX curve has an invalid value array"},
        {"values cut", SerializeCameraCurve(ThreeKeys, valuesCut), 0, std::nullopt,
         "camera GBX curve has an invalid value array"},
        {"key count differs", SerializeCameraCurve(ThreeKeys, countsDiffer), 0, std::nullopt,
         "camera GBX curve key/value counts differ"},
        {"keys end before the marker", SerializeCameraCurve(ThreeKeys, gap), 0, std::nullopt,
         "camera GBX curve key array is malformed"},
    };
    for (const CurveFailure& c : cases) {
        const CurveOutcome outcome = ReadCurve(c.bytes, c.root, c.end);
        // Must stop the test on null, since the next line builds a string from the pointer.
        ASSERT_NE(outcome.failure, nullptr) << c.name;
        EXPECT_EQ(std::string(outcome.failure), c.message) << c.name;
        EXPECT_EQ(outcome.keys, (std::vector<CurveKey>{{99.0f, 99.0f}})) << c.name << ": keys untouched";
    }
    // 128 values is the largest count accepted, one below the refused row.
    EXPECT_EQ(ReadCurve(SerializeCameraCurve(Keys(128))).keys.size(), 128u);
}

// A null list shares its message with a bad root, so the text alone does not tell the two apart.
TEST(CameraCurve, ANullOutputListIsAnInvalidRoot)
{
    const std::vector<u8> bytes = SerializeCameraCurve(ThreeKeys);
    const ByteCursor file(bytes.data(), static_cast<u32>(bytes.size()));
    EXPECT_EQ(std::string(DodoFormat::camera_gbx::ReadCameraCurve(file, 0, file.Size(), nullptr)),
              "camera GBX contains an invalid curve root");
}

TEST(CameraCurve, ASpringTailNeedsSixteenBytesBeforeTheTailChunk)
{
    // Through a whole file the tail lies far into the body; on its own the
    // check still refuses a tail chunk at the very start.
    const std::vector<u8> bytes(64, 0);
    const ByteCursor file(bytes.data(), static_cast<u32>(bytes.size()));
    Race2Config config;
    // The spring tail is read from the 16 bytes in front of the tail chunk. At offset 15 that
    // would begin before the buffer; at 16 it covers bytes 0 to 15 and just fits.
    EXPECT_EQ(std::string(DodoFormat::camera_gbx::ReadRace2SpringTail(file, 15, config)),
              "Race2 camera GBX has a truncated spring tail");
    EXPECT_EQ(DodoFormat::camera_gbx::ReadRace2SpringTail(file, 16, config), nullptr);
    EXPECT_EQ(config.distanceSpringStiffness, 0.0f);
}

TEST(CameraChunkSearch, FindsTheFirstUnalignedMatchBeforeTheEnd)
{
    // The id 0x0306B00B is stored low byte first, as 0B B0 06 03. It occurs at offsets 1 and 5,
    // neither of them a multiple of 4.
    const std::vector<u8> bytes = {0x00, 0x0B, 0xB0, 0x06, 0x03, 0x0B, 0xB0, 0x06, 0x03};
    const ByteCursor file(bytes.data(), static_cast<u32>(bytes.size()));
    // An end of 100 lies past the 9 bytes and is harmless; the search stops with the data.
    EXPECT_EQ(DodoFormat::camera_gbx::FindCameraChunkMarker(file, 0x0306B00Bu, 0, 100), 1u);
    EXPECT_EQ(DodoFormat::camera_gbx::FindCameraChunkMarker(file, 0x0306B00Bu, 2, 100), 5u);
    // The second match covers bytes 5 to 8. An end of 8 cuts off its last byte, so a match has to
    // lie wholly before the end.
    EXPECT_EQ(DodoFormat::camera_gbx::FindCameraChunkMarker(file, 0x0306B00Bu, 2, 8), std::nullopt);
    EXPECT_EQ(DodoFormat::camera_gbx::FindCameraChunkMarker(file, 0x0306B00Bu, 20, 100), std::nullopt);
}

}  // namespace race_camera_gbx_test

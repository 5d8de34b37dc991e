/*
 * Checks how four float arrays of a tuning archive, rpmWanted, gearSpeedRatio and the upshift and
 * downshift thresholds, are read, validated and turned into the transmission tables
 * targetInputBias and rpmDelta. Several tests go through Load, which writes a spec to a file
 * image, runs the whole tuning load and returns what it printed. The others call the reading,
 * building and applying steps directly. The arrays must have equal lengths and finite values, and
 * the exact refusal text is part of what is tested.
 */
#include "format/assets/vehicle_assets/TransmissionFloatBuffers.h"
#include "format/assets/vehicle_assets/VehicleTuningAssembly.h"
#include "support/vehicle/TuningSetWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

namespace transmission_float_buffers_test {

using namespace DodoFormat;

using vehicletest::BuildTuningSetFile;
using vehicletest::CarTuningSpec;

// Comparing bit patterns is stricter than comparing floats: 0.0 and -0.0 are equal as floats but
// differ here, and a NaN would match only the same NaN.
std::vector<u32> Bits(const std::vector<float>& values)
{
    std::vector<u32> bits;
    for (const float value : values) {
        bits.push_back(std::bit_cast<u32>(value));
    }
    return bits;
}

// Four arrays indexed by gear. A load succeeds only when they have the same length.
struct Gears {
    std::vector<float> ratio;
    std::vector<float> up;
    std::vector<float> down;
    std::vector<float> rpm;
};

// Starts from a complete tuning and replaces just the inputs of the tables. Three arrays live in
// chunk 0x0A02905D and rpmWanted in 0x0A029057. The index 22 counts real fields alone, not arrays
// or naturals.
CarTuningSpec WithGears(const Gears& gears, float engineInputMaximum)
{
    CarTuningSpec spec = CarTuningSpec::Complete();
    spec.SetArray(0x0A02905D, 0, gears.ratio);
    spec.SetArray(0x0A02905D, 1, gears.up);
    spec.SetArray(0x0A02905D, 2, gears.down);
    spec.SetArray(0x0A029057, 0, gears.rpm);
    spec.SetReal(0x0A02905D, 22, engineInputMaximum);
    return spec;
}

// The capture is closed right after the load, because gtest allows one stderr capture at a time.
// The text goes to printed whether or not the load succeeded.
std::optional<ReplayVehicleTuningDefinition> Load(const CarTuningSpec& spec, std::string& printed)
{
    testing::internal::CaptureStderr();
    auto tuning = LoadVehicleTuningArchive(BuildTuningSetFile(spec));
    printed = testing::internal::GetCapturedStderr();
    return tuning;
}

TEST(TransmissionFloatBuffersTest, ReadsTheFourBuffersInOrder)
{
    TuningArchive archive;
    ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(CarTuningSpec::Complete())),
              TuningArchiveOpenStatus::Opened);
    std::vector<TransmissionFloatBuffer> buffers;
    ASSERT_EQ(ReadTransmissionFloatBuffers(archive, buffers), TransmissionFloatBufferReadStatus::Read);
    ASSERT_EQ(buffers.size(), 4u);
    // rpmWanted comes first although gearSpeedRatio leads the Gears struct. This position is also
    // the record number in the refusal messages below.
    EXPECT_EQ(buffers[0].source, TransmissionFloatBufferSource::RpmWanted);
    EXPECT_EQ(buffers[0].values, vehicletest::DefaultRpmWanted());
    EXPECT_EQ(buffers[1].source, TransmissionFloatBufferSource::GearSpeedRatio);
    EXPECT_EQ(buffers[1].values, vehicletest::DefaultGearSpeedRatio());
    EXPECT_EQ(buffers[2].source, TransmissionFloatBufferSource::UpshiftThreshold);
    EXPECT_EQ(buffers[3].source, TransmissionFloatBufferSource::DownshiftThreshold);
    EXPECT_EQ(buffers[3].values, vehicletest::DefaultDownshiftThreshold());
    EXPECT_STREQ(FloatBufferSourceName(TransmissionFloatBufferSource::UpshiftThreshold), "upshiftThreshold");
}

// With x as the engine input maximum, bias[i] is rpm[i] * bias[i-1] + (rpm[i] - up[i-1] * rpm[i])
// * x, and delta[i] is (down[i+1] - bias[i+1] / x) * ratio[i] / ratio[i+1] + bias[i] / x. Here
// bias[3] is 0.75 + 0.28125 = 1.03125. The first two bias entries and the first and last delta
// entries stay zero.
TEST(TransmissionFloatBuffersTest, DerivesTheTablesBitForBit)
{
    const Gears gears{{0.0f, 1.0f, 2.0f, 3.0f}, {0.0f, 0.5f, 0.625f, 0.0f}, {0.0f, 0.0f, 0.75f, 0.5f},
                      {0.0f, 0.0f, 2.0f, 1.5f}};
    std::string printed;
    const auto tuning = Load(WithGears(gears, 0.5f), printed);
    ASSERT_TRUE(tuning.has_value()) << printed;
    // bias[2] = 2 * 0 + (2 - 0.5 * 2) * 0.5; bias[3] = 1.5 * 0.5 + (1.5 - 0.625 * 1.5) * 0.5.
    const float bias3 = 1.5f * 0.5f + (1.5f - 0.625f * 1.5f) * 0.5f;
    EXPECT_EQ(Bits(tuning->gearedDrive.transmission.targetInputBias), Bits({0.0f, 0.0f, 0.5f, bias3}));
    // delta[1] = (0.75 - 0.5 / 0.5) * 1 / 2 + 0; delta[2] = (0.5 - bias3 / 0.5) * 2 / 3 + 0.5 / 0.5.
    const float delta2 = (0.5f - bias3 / 0.5f) * 2.0f / 3.0f + 0.5f / 0.5f;
    // The division by 3 in delta[2] is not exact, so the expected value repeats the same order of
    // operations; regrouping it could change the last bit.
    EXPECT_EQ(Bits(tuning->gearedDrive.transmission.rpmDelta), Bits({0.0f, -0.125f, delta2, 0.0f}));
    // The rpmWanted array feeds the bias table and is not kept in the loaded tuning.
    EXPECT_TRUE(tuning->gearedDrive.transmission.rpmWanted.empty());
}

TEST(TransmissionFloatBuffersTest, SmallAndIdleTablesAreZero)
{
    struct Case {
        const char* what;
        Gears gears;
        float x;
    };
    // The last row has enough gears for real tables, so only the zero engine input keeps them at
    // zero. Dividing by it would give 0 / 0, a NaN, in rpmDelta.
    const Case cases[] = {
        {"n = 0", {{}, {}, {}, {}}, 0.8f},
        {"n = 1", {{1}, {1}, {1}, {1}}, 0.8f},
        {"n = 2", {{1, 2}, {0.5f, 0.5f}, {0.25f, 0.25f}, {3, 4}}, 0.8f},
        {"no engine input", {{0, 1, 2, 4}, {0, 1, 1, 1}, {0, 2, 2, 2}, {0, 3, 3, 3}}, 0.0f},
    };
    for (const Case& c : cases) {
        std::string printed;
        const auto tuning = Load(WithGears(c.gears, c.x), printed);
        ASSERT_TRUE(tuning.has_value()) << c.what;
        // The tables keep one entry per gear even when nothing is computed, so no gears give empty
        // tables and two gears give two zeros.
        const std::vector<float> zeros(c.gears.ratio.size(), 0.0f);
        EXPECT_EQ(Bits(tuning->gearedDrive.transmission.targetInputBias), Bits(zeros)) << c.what;
        EXPECT_EQ(Bits(tuning->gearedDrive.transmission.rpmDelta), Bits(zeros)) << c.what;
        EXPECT_EQ(tuning->gearedDrive.transmission.gearSpeedRatio, c.gears.ratio) << c.what;
    }
}

TEST(TransmissionFloatBuffersTest, RefusalsPrintTheirLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Gears gears;
        const char* message;
    };
    // The record number is the position in reading order, so rpmWanted is 0 and downshiftThreshold
    // is 3. In the last row gears 0 and 1 both have ratio 0, but gear 1 is the one reported; the
    // tests above load with a zero ratio at gear 0.
    const Case cases[] = {
        {"lengths 6, 6, 6, 5",
         {{0, 1, 2, 3, 4, 5}, {0, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1}},
         "M6 archive float-buffer counts differ\n"},
        {"NaN in rpmWanted", {{0, 1}, {0, 1}, {0, 1}, {nan, 1}},
         "invalid tuning archive float-buffer record 0 source=rpmWanted count=2\n"},
        {"infinity in downshift", {{0, 1, 2}, {0, 1, 1}, {0, 1, -std::numeric_limits<float>::infinity()}, {0, 1, 1}},
         "invalid tuning archive float-buffer record 3 source=downshiftThreshold count=3\n"},
        // A zero ratio would spread infinities and NaNs through the tables.
        {"zero gear ratio", {{0, 0, 2}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}},
         "invalid tuning archive transmission table gear=1 count=3\n"},
    };
    for (const Case& c : cases) {
        std::string printed;
        EXPECT_FALSE(Load(WithGears(c.gears, 0.8f), printed).has_value()) << c.what;
        EXPECT_EQ(printed, c.message) << c.what;
    }
}

TEST(TransmissionFloatBuffersTest, MissingOrMisplacedChunksFailSilently)
{
    CarTuningSpec noRpm = CarTuningSpec::Complete();
    noRpm.Remove(0x0A029057);
    std::string printed;
    EXPECT_FALSE(Load(noRpm, printed).has_value());
    EXPECT_EQ(printed, "");

    // Four bytes equal to 0x0A029057 earlier in the tuning take the place of
    // the chunk: the buffer read there runs off the file.
    CarTuningSpec misplaced = CarTuningSpec::Complete();
    misplaced.SetRealBits(0x0A029013, 0, 0x0A029057);
    // The word after the false id is taken as the array count, and 0xFFFFFFF0 floats cannot fit in
    // the file.
    misplaced.SetRealBits(0x0A029013, 1, 0xFFFFFFF0u);
    TuningArchive archive;
    ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(misplaced)), TuningArchiveOpenStatus::Opened);
    std::vector<TransmissionFloatBuffer> buffers;
    EXPECT_EQ(ReadTransmissionFloatBuffers(archive, buffers), TransmissionFloatBufferReadStatus::ChunkUnreadable);
    EXPECT_TRUE(buffers.empty());
}

TEST(TransmissionFloatBuffersTest, BuilderRefusesMissingOrShortBuffers)
{
    TransmissionFloatBuffer ratio{TransmissionFloatBufferSource::GearSpeedRatio, {1, 2, 3}};
    TransmissionFloatBuffer shortBuffer{TransmissionFloatBufferSource::UpshiftThreshold, {1, 2}};
    TransmissionTableBuilder builder;
    builder.count = 3;
    // The same valid buffer fills the other slots, so the slot with two values for three gears is
    // the one fault.
    builder.buffers = {&ratio, &shortBuffer, &ratio, &ratio};
    EXPECT_FALSE(BuildTransmissionTables(builder, 0.8f));
    builder.buffers[1] = nullptr;
    EXPECT_FALSE(BuildTransmissionTables(builder, 0.8f));

    ReplayVehicleTuningDefinition tuning;
    testing::internal::CaptureStderr();
    // One buffer instead of four gives the same status and the same printed line as arrays of
    // unequal length.
    EXPECT_EQ(ApplyTransmissionFloatBuffers({ratio}, tuning), TransmissionFloatBufferApplyStatus::CountsDiffer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "M6 archive float-buffer counts differ\n");
}

}  // namespace transmission_float_buffers_test

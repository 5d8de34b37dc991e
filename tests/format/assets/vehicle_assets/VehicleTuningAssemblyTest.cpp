/*
 * Builds tuning sets in memory, loads them into a ReplayVehicleTuningDefinition and compares the
 * outcome. Most tests take CarTuningSpec::Complete(), change a chunk or two and pass the spec to
 * Load, which also collects what goes to stderr. Many expectations come from DefaultReal and
 * DefaultCurve, so they name a chunk id and an index instead of a literal. Some tests go below the
 * loader, to the scalar pass or the curve records, to see states a finished load hides. Where two
 * chunks compete, the later one wins for a scalar, but the first one keeps the slot for a curve.
 */
#include "format/assets/vehicle_assets/TransmissionFloatBuffers.h"
#include "format/assets/vehicle_assets/TuningArchive.h"
#include "format/assets/vehicle_assets/TuningCurveRecords.h"
#include "format/assets/vehicle_assets/VehicleTuningAssembly.h"
#include "support/vehicle/TuningSetWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace vehicle_tuning_assembly_test {

using namespace DodoFormat;

using vehicletest::BuildTuningSetFile;
using vehicletest::CarTuningSpec;
using vehicletest::CurveNodeSpec;
using vehicletest::DefaultCurve;
using vehicletest::DefaultReal;

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Floats are compared by bit pattern, because == treats 0.0 and -0.0 as equal and a NaN as
// different from itself.
u32 Bits(float value) { return std::bit_cast<u32>(value); }

// Loads and returns what was printed on stderr.
std::optional<ReplayVehicleTuningDefinition> Load(const CarTuningSpec& spec, std::string* printed = nullptr)
{
    // The capture starts before the file is built, so text printed by the writer would count as
    // well as text from the loader.
    testing::internal::CaptureStderr();
    auto tuning = LoadVehicleTuningArchive(BuildTuningSetFile(spec));
    // Fetched even when the caller passes no string: this call also ends the capture, and gtest
    // aborts if a second capture starts while one is open.
    const std::string text = testing::internal::GetCapturedStderr();
    if (printed != nullptr) {
        *printed = text;
    }
    return tuning;
}

// Builds the expected curve by pairing positions[i] with values[i]. The loop runs over positions,
// so values must be at least as long. The interpolation stays at the definition's own default,
// which the loaded default curves must therefore have too.
ReplayTuningCurveDefinition CurveOf(u32 chunkId, u32 ordinal)
{
    const CurveNodeSpec spec = DefaultCurve(chunkId, ordinal);
    ReplayTuningCurveDefinition curve;
    for (std::size_t i = 0; i < spec.positions.size(); ++i) {
        curve.keys.push_back({spec.positions[i], spec.values[i]});
    }
    return curve;
}

// Ties fields of the result to the chunk and index they come from. It needs a set in which no
// chunk has been edited, since the expected values are the writer's defaults.
TEST(VehicleTuningAssemblyTest, CompleteSetFillsTheTuning)
{
    std::string printed;
    const auto tuning = Load(CarTuningSpec::Complete(), &printed);
    ASSERT_TRUE(tuning.has_value());
    // A successful load prints nothing; the refusal tests rely on the same capture to see exact
    // lines.
    EXPECT_EQ(printed, "");

    // The pair chunkId and realIndex selects the expected value; realIndex counts from 0 within
    // the chunk. The name serves the failure message alone.
    struct Field {
        const char* name;
        float actual;
        u32 chunkId;
        u32 realIndex;
    };
    const ReplayVehicleTuningDefinition& t = *tuning;
    // This is a sample, not a full map. Of chunk 0x0A02905D, for instance, reals 0, 10, 21 and 22
    // are compared, and the ones between them are not.
    const Field fields[] = {
        {"visual.wheelSpeedBase", t.visual.wheelSpeedBase, 0x0A029000, 1},
        {"engineSpeedNorm", t.engineSpeedNorm, 0x0A029000, 3},
        {"suspension.wheelStaticSpringScale", t.suspension.wheelStaticSpringScale, 0x0A029000, 11},
        {"bodyAirResponse.solidCenterYOffset", t.bodyAirResponse.solidCenterYOffset, 0x0A029002, 2},
        {"bodyAirResponse.groundedSolidFeedback1", t.bodyAirResponse.groundedSolidFeedback1, 0x0A029005, 0},
        // 0x0A02901D comes after 0x0A029005 in the file and wins.
        {"bodyAirResponse.airborneSolidFeedback1", t.bodyAirResponse.airborneSolidFeedback1, 0x0A02901D, 0},
        {"bodyAirResponse.solidInertiaBoxSize.z", t.bodyAirResponse.solidInertiaBoxSize.z, 0x0A02900B, 3},
        {"gearedDrive.sideForceToDriveTorqueScale", t.gearedDrive.sideForceToDriveTorqueScale, 0x0A029010, 0},
        {"contactResponse.wheelContactImpulseOther", t.contactResponse.wheelContactImpulseOther, 0x0A029019, 5},
        {"contactResponse.wheelContactImpulseMetal", t.contactResponse.wheelContactImpulseMetal, 0x0A029019, 7},
        {"gearedDrive.slippingSideFrictionScale", t.gearedDrive.slippingSideFrictionScale, 0x0A029028, 1},
        {"lowSpeedFrictionMagnitude", t.lowSpeedFrictionMagnitude, 0x0A029028, 3},
        {"suspension.wheelAbsorbFollowCoef", t.suspension.wheelAbsorbFollowCoef, 0x0A029028, 4},
        {"lowSpeedLinearDamping", t.lowSpeedLinearDamping, 0x0A02902C, 4},
        {"contactResponse.bodyImpactFeedbackLowThreshold", t.contactResponse.bodyImpactFeedbackLowThreshold,
         0x0A029032, 7},
        {"radiusSteering.inputSteerRadiusScale", t.radiusSteering.inputSteerRadiusScale, 0x0A029038, 2},
        {"slipResponse.rolloverTorqueCap", t.slipResponse.rolloverTorqueCap, 0x0A029041, 0},
        {"water.splashTotalSpeedThreshold", t.water.splashTotalSpeedThreshold, 0x0A029046, 2},
        {"gearedDrive.input.reverseTransitionSpeedLow", t.gearedDrive.input.reverseTransitionSpeedLow, 0x0A02905A, 2},
        {"feedback.surfaceBaseRate", t.feedback.surfaceBaseRate, 0x0A02905B, 0},
        {"feedback.forceDivisor", t.feedback.forceDivisor, 0x0A02905D, 0},
        {"gearedDrive.perSlippingWheelAccelScale", t.gearedDrive.perSlippingWheelAccelScale, 0x0A02905D, 10},
        {"gearedDrive.burnout.exitBonusAccelScale", t.gearedDrive.burnout.exitBonusAccelScale, 0x0A02905D, 21},
        {"gearedDrive.input.engineInputMaximum", t.gearedDrive.input.engineInputMaximum, 0x0A02905D, 22},
        {"gearedDrive.transmission.reverseSpeedNorm", t.gearedDrive.transmission.reverseSpeedNorm, 0x0A029060, 0},
        {"turbo.impulseScaleB", t.turbo.impulseScaleB, 0x0A029060, 2},
        {"gearedDrive.dirtSlideForwardGateScale", t.gearedDrive.dirtSlideForwardGateScale, 0x0A029065, 0},
    };
    for (const Field& field : fields) {
        // The loop reports the same source line for every row, so the name is what tells a failing
        // field apart.
        EXPECT_EQ(Bits(field.actual), Bits(DefaultReal(field.chunkId, field.realIndex))) << field.name;
    }

    // Fields no chunk writes keep the defaults.
    EXPECT_EQ(Bits(t.contactResponse.pointImpulseAngularYScale), Bits(1.0f));
    EXPECT_EQ(Bits(t.contactResponse.specialContactImpulseMagnitude), Bits(10.0f));
    EXPECT_EQ(Bits(t.contactResponse.specialSolidFeedbackValue), Bits(0.1f));
    EXPECT_EQ(Bits(t.bodyAirResponse.solidPhysicalResponseCoefB), Bits(0.3f));
    // This is the float nearest to pi / 4, which is 45 degrees in radians.
    EXPECT_EQ(Bits(t.radiusSteering.steerAngleLimit), Bits(0.785398163f));
    EXPECT_EQ(Bits(t.slipResponse.slippingAccelScale), Bits(1.0f));
    EXPECT_EQ(Bits(t.gearedDrive.driveSideFrictionSlipBlend), Bits(1.0f));
    EXPECT_EQ(Bits(t.gearedDrive.burnout.tangentAngularDamping), Bits(0.5f));

    // Curves: the source table, the fixed ramps, and six-gear tables.
    EXPECT_EQ(t.curves.slipResponseAccelFromSpeed, CurveOf(0x0A029024, 0));
    // The ordinal is the place of a curve within its chunk. In 0x0A029046 water friction sits at
    // 1, between the two splash curves at 0 and 2, so filling the slots in a tidier order would
    // swap them.
    EXPECT_EQ(t.curves.splashHorizontalImpulse, CurveOf(0x0A029046, 0));
    EXPECT_EQ(t.curves.waterFrictionFromSpeed, CurveOf(0x0A029046, 1));
    EXPECT_EQ(t.curves.splashVerticalImpulse, CurveOf(0x0A029046, 2));
    EXPECT_EQ(t.curves.burnoutRolloverFromSpeed, CurveOf(0x0A02905D, 2));
    EXPECT_EQ(t.curves.donutRolloverFromSpeed, CurveOf(0x0A02905D, 3));
    EXPECT_EQ(t.curves.wheelVisualSteerAngleFromSpeed, CurveOf(0x0A029061, 0));
    EXPECT_EQ(t.curves.surfaceFeedback, CurveOf(0x0A02905B, 0));
    // The next three curves are written out because no chunk is named as their source. A key is
    // {position, value}, and the three share the positions 0, 30 and 100. Read linearly at 65,
    // halfway between the last two, they give 0.2, 0.03 and 0.5.
    const ReplayTuningCurveDefinition ramp1{ReplayTuningCurveInterpolation::Linear,
                                            {{0.0f, 0.0f}, {30.0f, 0.1f}, {100.0f, 0.3f}}};
    const ReplayTuningCurveDefinition ramp0{ReplayTuningCurveInterpolation::Linear,
                                            {{0.0f, 0.0f}, {30.0f, 0.01f}, {100.0f, 0.05f}}};
    const ReplayTuningCurveDefinition unit{ReplayTuningCurveInterpolation::Linear,
                                           {{0.0f, 0.0f}, {30.0f, 0.0f}, {100.0f, 1.0f}}};
    EXPECT_EQ(t.curves.vehicleFeedbackRamp1, ramp1);
    EXPECT_EQ(t.curves.vehicleFeedbackRamp0, ramp0);
    EXPECT_EQ(t.curves.vehicleDefault30To100, unit);

    const ReplayVehicleTransmissionTuning& gears = t.gearedDrive.transmission;
    EXPECT_EQ(gears.gearSpeedRatio, vehicletest::DefaultGearSpeedRatio());
    EXPECT_EQ(gears.upshiftThreshold, vehicletest::DefaultUpshiftThreshold());
    EXPECT_EQ(gears.downshiftThreshold, vehicletest::DefaultDownshiftThreshold());
    // A complete set leaves this table empty; it is not padded to six entries like its neighbours.
    EXPECT_TRUE(gears.rpmWanted.empty());
    // For these two tables just the length is checked, not the numbers in them.
    EXPECT_EQ(gears.targetInputBias.size(), 6u);
    EXPECT_EQ(gears.rpmDelta.size(), 6u);
}

// Integers pass into ids, enums, tick counts and a flag. Neighbouring naturals get different
// numbers, such as 11 and 12 or 21 and 22, so that a swap between them shows.
TEST(VehicleTuningAssemblyTest, NaturalsAreStoredAsTheyStand)
{
    CarTuningSpec spec = CarTuningSpec::Complete();
    // 30 is the upper edge of what passes: RefusalsPrintTheirLine expects 31 in this same place to
    // be refused.
    spec.SetNatural(0x0A02900D, 0, 30);
    spec.SetNatural(0x0A02900E, 0, 2);
    spec.SetNatural(0x0A029010, 0, 2);  // names no handling model
    // This natural ends up as a bool. With 7 instead of 1 the test shows that another nonzero
    // value also counts as true.
    spec.SetNatural(0x0A029035, 0, 7);
    spec.SetNatural(0x0A029060, 0, 11);
    spec.SetNatural(0x0A029060, 1, 12);
    spec.SetNatural(0x0A02905D, 0, 21);
    spec.SetNatural(0x0A02905D, 1, 22);
    const auto tuning = Load(spec);
    ASSERT_TRUE(tuning.has_value());
    EXPECT_EQ(tuning->contactResponse.singleMaterial, EPlugSurfaceMaterialId_TurboRoulette);
    EXPECT_EQ(tuning->wheelForceMode, ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse);
    // The number is compared as u32 because no enumerator stands for 2. The load keeps it rather
    // than refusing it or falling back to Standard.
    EXPECT_EQ(static_cast<u32>(tuning->handlingModel), 2u);
    EXPECT_TRUE(tuning->slipResponse.slipSlowdownEnabled);
    EXPECT_EQ(tuning->turbo.durationA, 11u);
    EXPECT_EQ(tuning->turbo.durationB, 12u);
    EXPECT_EQ(tuning->gearedDrive.burnout.durationTicks, 21u);
    EXPECT_EQ(tuning->gearedDrive.burnout.exitDurationTicks, 22u);

    // The spec keeps its earlier edits and loses this one chunk, which shows that the chunk may be
    // absent and that the model is then Standard.
    spec.Remove(0x0A029010);
    const auto standard = Load(spec);
    ASSERT_TRUE(standard.has_value());
    EXPECT_EQ(standard->handlingModel, ReplayVehicleHandlingModel::Standard);
}

// Chunks 0x0A029005 and 0x0A02901D both write airborneSolidFeedback1, and the one later in the
// file wins. In the default order that is 0x0A02901D; moving 0x0A029005 to the end turns the
// outcome round, so sorting chunks by id would break this.
TEST(VehicleTuningAssemblyTest, FileOrderDecidesTheAirborneFeedback)
{
    CarTuningSpec spec = CarTuningSpec::Complete();
    spec.MoveToEnd(0x0A029005);
    const auto tuning = Load(spec);
    ASSERT_TRUE(tuning.has_value());
    EXPECT_EQ(Bits(tuning->bodyAirResponse.airborneSolidFeedback1), Bits(DefaultReal(0x0A029005, 0)));
    // Real 0 of 0x0A029005 feeds the grounded and the airborne field alike, so after the move both
    // hold the same value.
    EXPECT_EQ(Bits(tuning->bodyAirResponse.groundedSolidFeedback1), Bits(DefaultReal(0x0A029005, 0)));
}

TEST(VehicleTuningAssemblyTest, RefusalsPrintTheirLine)
{
    // A row uses either realIndex and real or natural, depending on its chunk id; the other
    // columns are filled with zeros and not looked at.
    struct Case {
        const char* what;
        u32 chunkId;
        u32 realIndex;
        float real;
        u32 natural;
        const char* message;
    };
    // Finiteness is checked even in a chunk that is mapped to no field, as the first row shows.
    // The messages print the id as eight lowercase hex digits and end in a newline.
    const Case cases[] = {
        {"NaN in an ignored chunk", 0x0A029013, 4, Nan, 0, "tuning archive chunk 0x0a029013 nonfinite real[4]\n"},
        {"infinity in a mapped chunk", 0x0A02905D, 22, -Inf, 0, "tuning archive chunk 0x0a02905d nonfinite real[22]\n"},
        {"surface material 31", 0x0A02900D, 0, 0.0f, 31,
         "tuning archive chunk 0x0a02900d invalid surface material 31\n"},
    };
    for (const Case& c : cases) {
        CarTuningSpec spec = CarTuningSpec::Complete();
        // The choice goes by chunk id. A new row that sets a natural in another chunk needs this
        // condition widened, or its value is dropped and SetReal runs instead.
        if (c.chunkId == 0x0A02900D) {
            spec.SetNatural(c.chunkId, 0, c.natural);
        } else {
            spec.SetReal(c.chunkId, c.realIndex, c.real);
        }
        std::string printed;
        EXPECT_FALSE(Load(spec, &printed).has_value()) << c.what;
        // The whole output is compared, so a second line after the expected one would fail too.
        EXPECT_EQ(printed, c.message) << c.what;
    }
}

// The scalar pass is all or nothing over its list. The first entry is good and would turn
// engineSpeedNorm from 3 into 1; the second holds a NaN. Writing straight into the caller's tuning
// would leave the 1 behind.
TEST(VehicleTuningAssemblyTest, ScalarPassLeavesTheTuningUntouchedOnFailure)
{
    ReplayVehicleTuningDefinition tuning;
    tuning.engineSpeedNorm = 3.0f;
    // Twelve reals cover the indexes 0 to 11 that the field table above uses for this chunk, so
    // the first entry cannot fail for being short.
    const std::vector<TuningChunkValues> list = {
        {0x0A029000, std::vector<float>(12, 1.0f), {}},
        {0x0A029007, {Nan}, {}},
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(ApplyTuningScalarChunks(list, tuning), TuningScalarApplyStatus::NonFiniteReal);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Bits(tuning.engineSpeedNorm), Bits(3.0f));

    // A hand-made entry shorter than its mapping is refused rather than read past.
    ReplayVehicleTuningDefinition working = MakeDefaultVehicleTuningDefinition();
    // Two reals are too few here, since the field table reads this chunk up to index 7.
    EXPECT_EQ(ApplyTuningScalarChunk(working, {0x0A029019, {1.0f, 2.0f}, {}}), TuningScalarApplyStatus::MissingValue);
    // The one real suffices for index 0; it is the empty list of naturals, from which the handling
    // model is taken, that makes this entry incomplete.
    EXPECT_EQ(ApplyTuningScalarChunk(working, {0x0A029010, {1.0f}, {}}), TuningScalarApplyStatus::MissingValue);
}

// The scalar mapping knows these ids when it is handed their values directly, while a file that
// contains 0x0A029008 does not load. Both halves matter: the mapping must not be taken as proof
// that a chunk can be decoded.
TEST(VehicleTuningAssemblyTest, OlderChunkFormsMapButCannotBeDecoded)
{
    ReplayVehicleTuningDefinition working = MakeDefaultVehicleTuningDefinition();
    ASSERT_EQ(ApplyTuningScalarChunk(working, {0x0A029008, {2.0f, 3.0f}, {}}), TuningScalarApplyStatus::Applied);
    EXPECT_EQ(Bits(working.turbo.impulseScaleB), Bits(3.0f));
    ASSERT_EQ(ApplyTuningScalarChunk(working, {0x0A02902F, {}, {9}}), TuningScalarApplyStatus::Applied);
    EXPECT_EQ(working.turbo.durationB, 9u);

    CarTuningSpec spec = CarTuningSpec::Complete();
    // The complete set loads without this chunk, so the refusal comes from the addition.
    spec.Add(0x0A029008, "00");
    EXPECT_FALSE(Load(spec).has_value());
}

// The curve of 0x0A029061 is optional, whether its curve or its whole chunk is missing. The other
// curves and chunks removed here are required. Position and value counts must match, and 4096 keys
// is the largest count accepted.
TEST(VehicleTuningCurvesTest, CurveRulesOfTheSourceTable)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*edit)(CarTuningSpec&);
        bool loads;
    };
    const Case cases[] = {
        {"wheel visual steer curve absent", [](CarTuningSpec& s) { s.SetCurve(0x0A029061, 0, std::nullopt); }, true},
        {"wheel visual steer chunk missing", [](CarTuningSpec& s) { s.Remove(0x0A029061); }, true},
        {"required curve absent", [](CarTuningSpec& s) { s.SetCurve(0x0A02902A, 0, std::nullopt); }, false},
        {"required chunk missing", [](CarTuningSpec& s) { s.Remove(0x0A029049); }, false},
        {"three positions, two values",
         [](CarTuningSpec& s) { s.SetCurve(0x0A029024, 0, CurveNodeSpec{{0, 1, 2}, {0, 1}, 0}); }, false},
        {"4097 keys",
         [](CarTuningSpec& s) {
             s.SetCurve(0x0A029024, 0,
                        CurveNodeSpec{std::vector<float>(4097, 1.0f), std::vector<float>(4097, 1.0f), 0});
         },
         false},
        {"4096 keys",
         [](CarTuningSpec& s) {
             // All these keys are {1, 1}, and the set still loads, so loading asks for neither
             // rising nor distinct positions.
             s.SetCurve(0x0A029024, 0,
                        CurveNodeSpec{std::vector<float>(4096, 1.0f), std::vector<float>(4096, 1.0f), 0});
         },
         true},
    };
    for (const Case& c : cases) {
        CarTuningSpec spec = CarTuningSpec::Complete();
        c.edit(spec);
        std::string printed;
        const auto tuning = Load(spec, &printed);
        EXPECT_EQ(tuning.has_value(), c.loads) << c.what;
        // These curve refusals are silent, unlike those for nonfinite numbers.
        EXPECT_EQ(printed, "") << c.what;
    }
}

// An absent curve gives no record but still uses up its ordinal. If the rest were renumbered from
// 0, the water friction curve would slip into the slot of the horizontal splash.
TEST(VehicleTuningCurvesTest, AbsentCurvesStillCountInTheOrdinal)
{
    CarTuningSpec spec = CarTuningSpec::Complete();
    spec.SetCurve(0x0A029046, 0, std::nullopt);
    TuningArchive archive;
    ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(spec)), TuningArchiveOpenStatus::Opened);
    std::vector<TuningCurveRecord> records;
    ASSERT_EQ(ReadTuningCurveRecords(archive, records), TuningCurveReadStatus::Read);
    std::vector<u32> ordinals;
    for (const TuningCurveRecord& record : records) {
        if (record.chunkId == 0x0A029046) {
            ordinals.push_back(record.ordinal);
        }
    }
    EXPECT_EQ(ordinals, (std::vector<u32>{1, 2}));
    // The horizontal splash curve is then missing and required.
    EXPECT_FALSE(Load(spec).has_value());
}

// The last member of CurveNodeSpec is the interpolation word: 1 is read as Constant and 2 as
// Linear.
TEST(VehicleTuningCurvesTest, InterpolationWordAndFirstOccurrence)
{
    CarTuningSpec spec = CarTuningSpec::Complete();
    spec.SetCurve(0x0A029024, 0, CurveNodeSpec{{0, 1}, {5, 6}, 1});
    spec.SetCurve(0x0A02902A, 0, CurveNodeSpec{{0, 1}, {5, 6}, 2});
    // A second 0x0A029024 later in the file is read but does not fill the slot.
    spec.Add(0x0A029024);
    // SetCurve takes an id, which two chunks now share, so the new one is reached through back().
    spec.chunks.back().fields[0].curve = CurveNodeSpec{{7}, {8}, 0};
    const auto tuning = Load(spec);
    ASSERT_TRUE(tuning.has_value());
    const ReplayTuningCurveDefinition constant{ReplayTuningCurveInterpolation::Constant, {{0, 5}, {1, 6}}};
    // The key {7, 8} of the later chunk must not appear here. For curves the first chunk wins, the
    // reverse of the scalar rule.
    EXPECT_EQ(tuning->curves.slipResponseAccelFromSpeed, constant);
    EXPECT_EQ(tuning->curves.lateralContactSlowDownFromSpeed->interpolation, ReplayTuningCurveInterpolation::Linear);
}

// A curve that fills no slot is still checked for finite keys, and one bad value refuses the whole
// set.
TEST(VehicleTuningCurvesTest, NonFiniteKeyInAnUnusedCurvePrintsTheRecord)
{
    CarTuningSpec spec = CarTuningSpec::Complete();
    spec.SetCurve(0x0A029037, 0, CurveNodeSpec{{0, 1, 2}, {0, Inf, 1}, 0});
    TuningArchive archive;
    ASSERT_EQ(OpenTuningArchive(archive, BuildTuningSetFile(spec)), TuningArchiveOpenStatus::Opened);
    std::vector<TuningCurveRecord> records;
    ASSERT_EQ(ReadTuningCurveRecords(archive, records), TuningCurveReadStatus::Read);
    // The message gives the record's position among the records of all chunks. It is looked up
    // here, so that adding a curve to an earlier chunk does not break the test.
    std::size_t index = 0;
    while (index < records.size() && records[index].chunkId != 0x0A029037) {
        ++index;
    }
    // If the chunk had no record, index would equal the size and the message below would be built
    // from a meaningless number.
    ASSERT_LT(index, records.size());

    std::string printed;
    EXPECT_FALSE(Load(spec, &printed).has_value());
    // The count of 3 is the number of keys in the curve, not the position of the bad one, which is
    // index 1.
    EXPECT_EQ(printed, "invalid tuning archive curve record " + std::to_string(index) +
                           " chunk=0x0a029037 nod=0 count=3\n");
}

}  // namespace vehicle_tuning_assembly_test

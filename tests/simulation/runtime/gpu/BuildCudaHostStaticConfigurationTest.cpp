/*
 * Checks how a simulation definition is flattened into tables for the device: curve keys, gear
 * values, shapes, materials, force fields and water, addressed by first index and count. The tests
 * change copies of one shared synthetic definition, build through Built or BuildChanged, and look
 * at the result or at its packed image. They cover the values, the order of the tables, the hash
 * over the image and the limit of each table. One test also installs the same tuning into the
 * engine, so that both targets are held to the same source.
 */
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"

#include "engine/core/hash/Fnv1a64.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleTuningInstallation.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace build_cuda_host_static_configuration_test {

using namespace vantorel::simulation;
using Result = CudaStaticConfigurationBuildResult;

// The definition of the synthetic replay's run, made once.
const ReplaySimulationDefinition& SyntheticDefinition()
{
    // A local static runs its initializer once, on the first call, and later calls share the
    // result. If the run cannot be prepared, the failure is recorded in whichever test came first,
    // and all tests then see a default definition.
    static const ReplaySimulationDefinition definition = [] {
        const auto game = gametest::SyntheticInstalledGame::Create();
        std::string failure;
        auto run = gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
        EXPECT_TRUE(run.has_value()) << failure;
        return run ? run->definition : ReplaySimulationDefinition{};
    }();
    return definition;
}

// For definitions that must build. A failure is recorded but does not stop the test, which then
// reads a configuration that was not filled.
CudaHostStaticConfiguration Built(const ReplaySimulationDefinition& definition, const CudaStaticConfigurationBuildLimits& limits = {})
{
    CudaHostStaticConfiguration configuration;
    EXPECT_EQ(BuildCudaHostStaticConfiguration(definition, &configuration, limits), Result::Success);
    return configuration;
}

// The packed bytes allow two configurations to be compared as a whole, without going through their
// tables one by one.
std::vector<u8> Image(const CudaHostStaticConfiguration& configuration)
{
    std::vector<u8> image;
    EXPECT_TRUE(PackCudaStaticConfiguration(configuration, &image));
    return image;
}

// Applies a change to a copy and returns the result code. It also checks on every failure that the
// output was left alone.
template <typename Change>
Result BuildChanged(Change change, const CudaStaticConfigurationBuildLimits& limits = {})
{
    ReplaySimulationDefinition definition = SyntheticDefinition();
    change(definition);
    CudaHostStaticConfiguration configuration;
    // A marker that a build would overwrite. If 42 is still there and the key table is empty after
    // a failure, nothing was written.
    configuration.deterministicHash = 42;
    const Result result = BuildCudaHostStaticConfiguration(definition, &configuration, limits);
    if (result != Result::Success) {
        EXPECT_EQ(configuration.deterministicHash, 42u);
        EXPECT_TRUE(configuration.curveKeys.empty());
    }
    return result;
}

// Each value is twice its position, so a key with the two swapped or taken from a neighbour shows
// up. The positions are kept as given, since some tests need them unsorted or NaN.
ReplayTuningCurveDefinition Curve(std::vector<float> positions)
{
    ReplayTuningCurveDefinition curve;
    for (const float position : positions) {
        curve.keys.push_back({position, position * 2.0f});
    }
    return curve;
}

// Without rotation, poses along a chain of parents simply add up along x.
VehicleCollisionShapeDefinition ShapeAt(float x)
{
    VehicleCollisionShapeDefinition shape;
    shape.localPose.SetIdentity();
    shape.localPose.translation = {x, 0.0f, 0.0f};
    return shape;
}

// Shapes 0 (root), 1 (parent 0), 2 (parent 1), 3 (parent 0), 4 (root),
// then the four wheels as roots.
VehicleCollisionModelDefinition ExampleModel()
{
    // The body offsets are powers of two, so each sum tells which parents went into it. The wheels
    // are added out of their canonical order on purpose, so that archive position and wheel index
    // differ.
    VehicleCollisionModelDefinition model;
    model.AddBodyShape(ShapeAt(1.0f), std::nullopt);
    model.AddBodyShape(ShapeAt(2.0f), 0u);
    model.AddBodyShape(ShapeAt(4.0f), 1u);
    model.AddBodyShape(ShapeAt(8.0f), 0u);
    model.AddBodyShape(ShapeAt(16.0f), std::nullopt);
    for (const VehicleCollisionRole role : {VehicleCollisionRole::RearRightWheel, VehicleCollisionRole::FrontLeftWheel,
                                            VehicleCollisionRole::RearLeftWheel, VehicleCollisionRole::FrontRightWheel}) {
        model.SetWheelShape(role, ShapeAt(0.5f), std::nullopt);
    }
    return model;
}

// Follows the definition's values into the flattened form, then checks the hash and that a
// repeated build gives the same bytes.
TEST(BuildCudaHostStaticConfiguration, TheSyntheticRunFlattensWithItsHashOverTheImage)
{
    const ReplaySimulationDefinition& definition = SyntheticDefinition();
    const CudaHostStaticConfiguration configuration = Built(definition);
    const VehicleSimulationDefinition& vehicle = definition.vehicle;
    EXPECT_TRUE(configuration.Valid());
    // These two records are compared byte for byte, which covers fields that are not named here.
    EXPECT_EQ(std::memcmp(&configuration.initialParameters, &vehicle.initialParameters, sizeof(VehicleInitialParameters)), 0);
    EXPECT_EQ(std::memcmp(&configuration.dynaParameters, &vehicle.dynaParameters, sizeof(ReplayDynaParameters)), 0);
    EXPECT_EQ(configuration.wheels.restDamperAbsorb, vehicle.wheels.restDamperAbsorb);
    EXPECT_EQ(configuration.wheels.wheels[2].rollingRadius, vehicle.wheels.wheels[2].rollingRadius);
    EXPECT_EQ(configuration.zoneLinearDampingCoefficient, definition.environment.zoneLinearDampingCoefficient);
    EXPECT_EQ(configuration.tuning.engineSpeedNorm, vehicle.tuning.engineSpeedNorm);
    EXPECT_EQ(configuration.tuning.handlingModel, static_cast<u32>(vehicle.tuning.handlingModel));
    EXPECT_EQ(configuration.tuning.suspension.wheelSpringCoef, vehicle.tuning.suspension.wheelSpringCoef);
    EXPECT_EQ(configuration.tuning.gearedDrive.scalars.forwardAccelCap, vehicle.tuning.gearedDrive.forwardAccelCap);
    EXPECT_EQ(configuration.tuning.gearedDrive.reverseSpeedNorm, vehicle.tuning.gearedDrive.transmission.reverseSpeedNorm);
    EXPECT_EQ(configuration.tuning.gearedDrive.input.groundInputRise, vehicle.tuning.gearedDrive.input.groundInputRise);

    // Counts the keys seen so far. The curves lie one after another without gaps, so this total
    // must be the first key of the next curve, even of one that is absent and has no keys.
    u32 keys = 0;
    for (u32 id = 0; id < CudaTuningCurveCount; ++id) {
        // The slot table holds pointers to members, indexed by curve id. It ties the device's
        // numbering to the named curves of the definition.
        const auto& source = vehicle.tuning.curves.*ReplayVehicleTuningCurveSlots[id];
        const CudaTuningCurve& curve = configuration.tuning.curves[id];
        EXPECT_EQ(curve.firstKey, keys) << id;
        EXPECT_EQ(curve.keyCount, source ? source->keys.size() : 0u) << id;
        for (u32 k = 0; source && k < source->keys.size(); ++k) {
            EXPECT_EQ(configuration.curveKeys[curve.firstKey + k].value, source->keys[k].value);
        }
        keys += curve.keyCount;
    }
    EXPECT_EQ(configuration.curveKeys.size(), keys);
    // The slices of the gear arrays are stored twice, at the top level and inside the geared
    // drive, and the two must agree.
    for (u32 t = 0; t < CudaTransmissionArrayCount; ++t) {
        EXPECT_EQ(configuration.transmissionArrays[t].firstValue, configuration.tuning.gearedDrive.transmissionArrays[t].firstValue);
        EXPECT_EQ(configuration.transmissionArrays[t].valueCount, configuration.tuning.gearedDrive.transmissionArrays[t].valueCount);
    }
    EXPECT_EQ(configuration.transmissionArrays[0].valueCount, vehicle.tuning.gearedDrive.transmission.gearSpeedRatio.size());

    const auto& entries = vehicle.collisionModel.ShapesInArchiveOrder();
    // The loop below indexes both lists with the same i, so a different size has to end the test
    // here.
    ASSERT_EQ(configuration.collisionShapes.size(), entries.size());
    for (u32 i = 0; i < entries.size(); ++i) {
        const CudaVehicleCollisionShape& shape = configuration.collisionShapes[i];
        EXPECT_EQ(shape.archiveOrder, i);
        EXPECT_EQ(shape.surfaceType, entries[i].shape.surfaceType);
        if (entries[i].wheelRole) {
            // The wheel index is used as a subscript on the next line, so it must be checked
            // first. CudaNoShapeIndex, which body shapes carry, would read outside the array.
            ASSERT_LT(shape.wheelIndex, 4u);
            EXPECT_EQ(vehicle.wheels.wheels[shape.wheelIndex].collisionRole, *entries[i].wheelRole);
        } else {
            EXPECT_EQ(shape.wheelIndex, CudaNoShapeIndex);
        }
    }
    EXPECT_EQ(configuration.materials.size(), vehicle.materials.materials.size());
    EXPECT_EQ(configuration.materialIndexByNaturalId, vehicle.materials.materialIndexByNaturalId);
    EXPECT_EQ(configuration.fakeContactTextureRgb.size(), 49152u);
    EXPECT_EQ(configuration.forceFields.size(), definition.environment.forceFields.size());
    EXPECT_EQ(configuration.water.present != 0, definition.environment.water.has_value());

    // The hash is over the image with the hash field zero.
    std::vector<u8> image = Image(configuration);
    // The hash cannot cover itself, so its eight bytes at offset 24 are cleared before the image
    // is hashed again. A changed header layout has to be followed here.
    std::memset(image.data() + 24, 0, 8);
    EXPECT_EQ(configuration.deterministicHash, dodo::hash::Fnv1a64(image.data(), image.size()));

    // An equal image from a second build shows that no undefined bytes, such as padding, reach the
    // hash.
    const CudaHostStaticConfiguration again = Built(definition);
    EXPECT_EQ(again.deterministicHash, configuration.deterministicHash);
    EXPECT_EQ(Image(again), Image(configuration));
}

// A section record's 4-byte words but the one holding a one-byte field
// (skipped, set by name), each a value no other word of the tuning has.
template <typename Record>
void FillWords(Record& record, float& next, std::size_t byteFieldWord = sizeof(Record))
{
    // The bytes are written with memcpy, which is allowed only for trivially copyable types, and
    // in steps of 4, so the size must divide evenly. A record of 12 bytes with next at 4 receives
    // 4, 5 and 6 and leaves next at 7. The default for byteFieldWord equals the record's size, an
    // offset the loop does not reach, so nothing is skipped.
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) % 4 == 0);
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t at = 0; at < sizeof(Record); at += 4) {
        // The word with the one-byte field is left out because float bits are no valid value for a
        // flag or an enum. The caller sets that field by name.
        if (at != byteFieldWord) {
            std::memcpy(bytes + at, &next, 4);
            next += 1.0f;
        }
    }
}

// Compares bits word by word and reports the byte offset of a difference. The type identity keeps
// the second argument out of deduction, so a larger record derived from Record can be passed and
// only its base part is compared.
template <typename Record>
void ExpectSameWords(const Record& expected, const std::type_identity_t<Record>& actual, const char* section,
                     std::size_t byteFieldWord = sizeof(Record))
{
    const auto* want = reinterpret_cast<const unsigned char*>(&expected);
    const auto* got = reinterpret_cast<const unsigned char*>(&actual);
    for (std::size_t at = 0; at < sizeof(Record); at += 4) {
        if (at != byteFieldWord) {
            EXPECT_EQ(std::memcmp(want + at, got + at, 4), 0) << section << " byte " << at;
        }
    }
}

// Fills each tuning section with numbers that occur once, installs the tuning into the engine,
// builds the device record from it and compares both with the source. A field that is forgotten or
// swapped with another cannot match by chance.
TEST(InstalledTuning, EverySectionValueReachesTheEngineAndTheDeviceRecordAlike)
{
    ReplaySimulationDefinition definition = SyntheticDefinition();
    ReplayVehicleTuningDefinition& t = definition.vehicle.tuning;
    // The fill and compare loops move in steps of 4 and skip by equality, so these offsets must be
    // multiples of 4. Otherwise the word would not be recognised and would be overwritten.
    const std::size_t singleMaterialWord = offsetof(ReplayVehicleTuningContactResponse, singleMaterial);
    const std::size_t slowdownWord = offsetof(ReplayVehicleSlipResponseTuning, slipSlowdownEnabled);
    // Starting at 1 keeps zero out of the numbers, so a field left at zero cannot pass as copied.
    float next = 1.0f;
    t.engineSpeedNorm = next++;
    t.lowSpeedFrictionMagnitude = next++;
    t.lowSpeedLinearDamping = next++;
    t.wheelForceMode = ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse;
    t.handlingModel = ReplayVehicleHandlingModel::RadiusSteering;
    FillWords(t.visual, next);
    FillWords(t.steering, next);
    FillWords(t.suspension, next);
    FillWords(t.contactResponse, next, singleMaterialWord);
    t.contactResponse.singleMaterial = EPlugSurfaceMaterialId_Dirt;
    FillWords(t.bodyAirResponse, next);
    FillWords(t.radiusSteering, next);
    FillWords(t.slipResponse, next, slowdownWord);
    t.slipResponse.slipSlowdownEnabled = true;
    // The explicit type limits the fill to the scalar base. The rest of the geared drive, which
    // includes the gear arrays, must not be overwritten as raw words.
    FillWords<ReplayVehicleGearedDriveScalars>(t.gearedDrive, next);
    t.gearedDrive.transmission.reverseSpeedNorm = next++;
    FillWords(t.gearedDrive.burnout, next);
    FillWords(t.gearedDrive.input, next);
    FillWords(t.water, next);
    FillWords(t.turbo, next);
    FillWords(t.feedback, next);

    CSceneVehicleCarTuning engine;
    CSceneVehicleStruct vehicleStruct;
    ReplayVehicleTuningInstallation installation;
    // The definition must be complete by now, since both this call and the build on the next line
    // read it.
    installation.Install(t, engine, vehicleStruct);
    const CudaVehicleTuning device = Built(definition).tuning;

    EXPECT_EQ(engine.engineSpeedNorm, t.engineSpeedNorm);
    EXPECT_EQ(engine.lowSpeedFrictionMagnitude, t.lowSpeedFrictionMagnitude);
    EXPECT_EQ(engine.lowSpeedLinearDamping, t.lowSpeedLinearDamping);
    EXPECT_EQ(engine.wheelForceMode, CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse);
    EXPECT_EQ(engine.handlingModel, CSceneVehicleCarHandlingModel_RadiusSteering);
    EXPECT_EQ(device.engineSpeedNorm, t.engineSpeedNorm);
    EXPECT_EQ(device.lowSpeedFrictionMagnitude, t.lowSpeedFrictionMagnitude);
    EXPECT_EQ(device.lowSpeedLinearDamping, t.lowSpeedLinearDamping);
    // The device stores plain numbers for the modes: 2 stands for FollowAbsorbWithImpulse, and 3
    // below for RadiusSteering.
    EXPECT_EQ(device.wheelForceMode, 2u);
    EXPECT_EQ(device.handlingModel, 3u);
    // Takes the record type from the expected section, then compares the engine's and the device's
    // section against it.
    const auto expectEverywhere = [](const auto& expected, const auto& inEngine, const auto& onDevice,
                                     const char* section, std::size_t byteFieldWord) {
        using Record = std::remove_cvref_t<decltype(expected)>;
        ExpectSameWords<Record>(expected, inEngine, section, byteFieldWord);
        ExpectSameWords<Record>(expected, onDevice, section, byteFieldWord);
    };
    // Larger than any offset in a record, so no word is skipped.
    const std::size_t none = std::numeric_limits<std::size_t>::max();
    expectEverywhere(t.visual, engine.visual, device.visual, "visual", none);
    expectEverywhere(t.steering, engine.steering, device.steering, "steering", none);
    expectEverywhere(t.suspension, engine.suspension, device.suspension, "suspension", none);
    expectEverywhere(t.contactResponse, engine.contactResponse, device.contactResponse, "contact", singleMaterialWord);
    expectEverywhere(t.bodyAirResponse, engine.bodyAirResponse, device.bodyAirResponse, "body and air", none);
    expectEverywhere(t.radiusSteering, engine.radiusSteering, device.radiusSteering, "radius steering", none);
    expectEverywhere(t.slipResponse, engine.slipResponse, device.slipResponse, "slip response", slowdownWord);
    expectEverywhere(t.gearedDrive.burnout, engine.gearedDrive.burnout, device.gearedDrive.burnout, "burnout", none);
    expectEverywhere(t.gearedDrive.input, engine.gearedDrive.input, device.gearedDrive.input, "engine input", none);
    expectEverywhere(t.water, engine.water, device.water, "water", none);
    expectEverywhere(t.turbo, engine.turbo, device.turbo, "turbo", none);
    expectEverywhere(t.feedback, engine.feedback, device.feedback, "feedback", none);
    // The two one-byte fields were left out of the word comparison and are checked by name on both
    // sides.
    EXPECT_EQ(engine.contactResponse.singleMaterial, EPlugSurfaceMaterialId_Dirt);
    EXPECT_EQ(device.contactResponse.singleMaterial, EPlugSurfaceMaterialId_Dirt);
    EXPECT_TRUE(engine.slipResponse.slipSlowdownEnabled);
    EXPECT_TRUE(device.slipResponse.slipSlowdownEnabled);

    // The device holds the geared drive's scalars ahead of the reverse speed
    // its gearbox gives.
    const ReplayVehicleGearedDriveScalars& scalars = t.gearedDrive;
    // Passing the reference to the base makes Record the scalar part alone. With t.gearedDrive the
    // comparison would run over the whole geared drive, gear arrays included.
    expectEverywhere(scalars, engine.gearedDrive, device.gearedDrive.scalars, "geared drive", none);
    EXPECT_EQ(engine.gearedDrive.transmission.reverseSpeedNorm, t.gearedDrive.transmission.reverseSpeedNorm);
    EXPECT_EQ(device.gearedDrive.reverseSpeedNorm, t.gearedDrive.transmission.reverseSpeedNorm);
    // The engine's transmission extends the tuning type, so the cast narrows the comparison to the
    // part that came from the definition.
    EXPECT_TRUE(static_cast<const ReplayVehicleTransmissionTuning&>(engine.gearedDrive.transmission) ==
                t.gearedDrive.transmission);
}

// The three changes take different routes into the image: a direct value, a table of curve keys
// and a single bit of a texture byte. A table left out of the image or the hash would let one of
// them pass unnoticed.
TEST(BuildCudaHostStaticConfiguration, OneChangedValueChangesTheImageAndTheHash)
{
    const CudaHostStaticConfiguration base = Built(SyntheticDefinition());
    auto changed = [](auto change) {
        ReplaySimulationDefinition definition = SyntheticDefinition();
        change(definition);
        return Built(definition);
    };
    const CudaHostStaticConfiguration variants[] = {
        changed([](auto& d) { d.vehicle.tuning.steering.slewRate += 1.0f; }),
        changed([](auto& d) { d.vehicle.tuning.curves.surfaceFeedback = Curve({0.0f, 1.0f}); }),
        changed([](auto& d) { d.vehicle.materials.fakeContactTexture->rgbPixels[100] ^= 1; }),
    };
    for (const CudaHostStaticConfiguration& variant : variants) {
        EXPECT_NE(Image(variant), Image(base));
        EXPECT_NE(variant.deterministicHash, base.deterministicHash);
    }
}

// Four curves are set and the others cleared, so the offsets can be worked out by hand. In id
// order the keys take 4, 3 and 2 places, with the empty curve adding none.
TEST(BuildCudaHostStaticConfiguration, CurvesRecordTheirSliceInterpolationAndOrderFlag)
{
    ReplaySimulationDefinition definition = SyntheticDefinition();
    definition.vehicle.tuning.curves = {};
    // The position 1 occurs twice. Equal neighbours still count as nondecreasing, so the flag is
    // expected.
    definition.vehicle.tuning.curves.maxSideFrictionFromSpeed = Curve({0.0f, 1.0f, 1.0f, 2.0f});
    // The step from 2 down to 1 clears the flag, but the keys keep their order and are not sorted.
    definition.vehicle.tuning.curves.rolloverLateralFromSpeed = Curve({0.0f, 2.0f, 1.0f});
    // A NaN position cannot be ordered, so the flag stays clear. The key is still copied, NaN
    // included.
    definition.vehicle.tuning.curves.airControlZScale = Curve({0.0f, std::numeric_limits<float>::quiet_NaN()});
    definition.vehicle.tuning.curves.surfaceFeedback = Curve({});
    definition.vehicle.tuning.curves.surfaceFeedback->interpolation = ReplayTuningCurveInterpolation::Constant;
    const CudaHostStaticConfiguration configuration = Built(definition);
    const CudaTuningCurve* curves = configuration.tuning.curves;
    // An absent curve has all four fields zero. The empty curve further down also has no keys but
    // does carry the order flag, which is how the two can be told apart.
    const CudaTuningCurve& absent = curves[static_cast<u32>(CudaTuningCurveId::LateralContactSlowDownFromSpeed)];
    EXPECT_EQ(absent.firstKey, 0u);
    EXPECT_EQ(absent.keyCount, 0u);
    EXPECT_EQ(absent.interpolation, 0u);
    EXPECT_EQ(absent.reserved, 0u);
    EXPECT_EQ(curves[1].keyCount, 4u);
    EXPECT_EQ(curves[1].interpolation, 1u);
    EXPECT_EQ(curves[1].reserved, CudaTuningCurvePositionsNondecreasing);
    EXPECT_EQ(curves[2].firstKey, 4u);
    EXPECT_EQ(curves[2].reserved, 0u);
    // Curve 2 starts at key 4, so key 5 is its second one, at position 2.
    EXPECT_EQ(configuration.curveKeys[5].position, 2.0f);
    // Curve 3 is absent, yet it still records where its keys would begin: after 4 + 3 = 7 others.
    EXPECT_EQ(curves[3].firstKey, 7u);
    EXPECT_EQ(curves[8].keyCount, 2u);
    EXPECT_EQ(curves[8].reserved, 0u);
    EXPECT_TRUE(std::isnan(configuration.curveKeys[curves[8].firstKey + 1].position));
    const CudaTuningCurve& empty = curves[static_cast<u32>(CudaTuningCurveId::SurfaceFeedback)];
    EXPECT_EQ(empty.keyCount, 0u);
    EXPECT_EQ(empty.interpolation, 0u);
    EXPECT_EQ(empty.reserved, CudaTuningCurvePositionsNondecreasing);
    // All keys lie before this curve: 4 + 3 + 2 = 9.
    EXPECT_EQ(curves[25].firstKey, 9u);
}

TEST(BuildCudaHostStaticConfiguration, CurveKeysAndGearValuesStopAtTheirLimits)
{
    // Splits the keys over two curves, count - 1 in one and a single key in the other. Neither
    // alone goes past 4096, so the limit is shown to apply to the sum.
    auto keys = [](std::size_t count) {
        return [count](ReplaySimulationDefinition& d) {
            d.vehicle.tuning.curves = {};
            d.vehicle.tuning.curves.maxSideFrictionFromSpeed = Curve(std::vector<float>(count - 1, 1.0f));
            d.vehicle.tuning.curves.vehicleDefault30To100 = Curve({1.0f});
        };
    };
    EXPECT_EQ(BuildChanged(keys(4096)), Result::Success);
    EXPECT_EQ(BuildChanged(keys(4097)), Result::CurveOverflow);

    // The same split for the gear values, 64 and 1 in the failing case. The transmission is reset
    // first, so that no other array adds to the total.
    auto gears = [](std::size_t count) {
        return [count](ReplaySimulationDefinition& d) {
            auto& transmission = d.vehicle.tuning.gearedDrive.transmission;
            transmission = {};
            transmission.gearSpeedRatio.assign(count - 1, 1.0f);
            transmission.rpmDelta = {2.0f};
        };
    };
    EXPECT_EQ(BuildChanged(gears(64)), Result::Success);
    EXPECT_EQ(BuildChanged(gears(65)), Result::TransmissionOverflow);
}

// Uses the example model to check parents, poses relative to the body, wheel numbers and traversal
// order, then finds the limit on the number of shapes.
TEST(BuildCudaHostStaticConfiguration, ShapesGetBodyPosesWheelsAndAPostOrder)
{
    ReplaySimulationDefinition definition = SyntheticDefinition();
    definition.vehicle.collisionModel = ExampleModel();
    const CudaHostStaticConfiguration configuration = Built(definition);
    ASSERT_EQ(configuration.collisionShapes.size(), 9u);
    // The place of each shape in a walk that visits children before their parent. That walk is 2,
    // 1, 3, 0, 4 and then the wheels, so shape 2 has place 0 and shape 0 has place 3.
    const u32 traversal[] = {3, 1, 0, 2, 4, 5, 6, 7, 8};
    const u32 parents[] = {CudaNoShapeIndex, 0, 1, 0, CudaNoShapeIndex};
    for (u32 i = 0; i < 9; ++i) {
        EXPECT_EQ(configuration.collisionShapes[i].traversalOrder, traversal[i]) << i;
        if (i < 5) {
            EXPECT_EQ(configuration.collisionShapes[i].parentShapeIndex, parents[i]) << i;
            EXPECT_EQ(configuration.collisionShapes[i].wheelIndex, CudaNoShapeIndex) << i;
        }
    }
    // Shape 2 lies after 1, which lies after 0.
    EXPECT_EQ(configuration.collisionShapes[2].bodyPose.translation.x, 7.0f);
    // Shape 3 hangs directly from shape 0, giving 1 + 8 = 9, while shape 4 is a root and keeps its
    // own 16.
    EXPECT_EQ(configuration.collisionShapes[3].bodyPose.translation.x, 9.0f);
    EXPECT_EQ(configuration.collisionShapes[4].bodyPose.translation.x, 16.0f);
    // Wheels in the canonical order front-left, front-right, rear-right, rear-left.
    const u32 wheels[] = {2, 0, 3, 1};
    // The wheels were added as rear right, front left, rear left and front right, which are
    // numbers 2, 0, 3 and 1 in canonical order.
    for (u32 w = 0; w < 4; ++w) {
        EXPECT_EQ(configuration.collisionShapes[5 + w].wheelIndex, wheels[w]) << w;
    }

    // The example model already has nine shapes, so the loop starts at 9 and count is the total.
    auto shapes = [](u32 count) {
        return [count](ReplaySimulationDefinition& d) {
            VehicleCollisionModelDefinition model = ExampleModel();
            for (u32 i = 9; i < count; ++i) {
                model.AddBodyShape(ShapeAt(1.0f), std::nullopt);
            }
            d.vehicle.collisionModel = model;
        };
    };
    EXPECT_EQ(BuildChanged(shapes(64)), Result::Success);
    EXPECT_EQ(BuildChanged(shapes(65)), Result::CollisionShapeOverflow);
}

// Each table is filled to its limit and one past it, or the limit is lowered below what the
// definition needs. Every table has its own result code except the material remap, which shares
// the one for materials.
TEST(BuildCudaHostStaticConfiguration, MaterialsFieldsAndWaterStopAtTheirLimits)
{
    auto materials = [](std::size_t count) {
        return [count](ReplaySimulationDefinition& d) {
            // Extra entries are copies of the first material, so the definition must already have
            // one.
            d.vehicle.materials.materials.resize(count, d.vehicle.materials.materials.front());
        };
    };
    EXPECT_EQ(BuildChanged(materials(512)), Result::Success);
    EXPECT_EQ(BuildChanged(materials(513)), Result::MaterialOverflow);
    // The definition is unchanged here. Allowing no remap entries is enough to make its own remap
    // table too large.
    CudaStaticConfigurationBuildLimits fewRemaps;
    fewRemaps.maximumMaterialRemapEntries = 0;
    EXPECT_EQ(BuildChanged([](auto&) {}, fewRemaps), Result::MaterialOverflow);

    auto fields = [](std::size_t count) {
        return [count](ReplaySimulationDefinition& d) {
            d.environment.forceFields.assign(count, ReplayUniformForceFieldDefinition{{0.0f, -9.81f, 0.0f}});
        };
    };
    EXPECT_EQ(BuildChanged(fields(1024)), Result::Success);
    EXPECT_EQ(BuildChanged(fields(1025)), Result::ForceFieldOverflow);

    // A 4 x 3 grid has 12 cells, dry ones included, and Create gives it one plane. Limits of 11
    // cells and 0 planes are each one too small.
    auto water = [](ReplaySimulationDefinition& d) {
        d.environment.water = ReplayWaterDefinition::Create({32.0f, 32.0f}, {0.0f, 0.0f}, {4, 3}, WaterOccupancy::Dry,
                                                            8.0f, -992.0f);
        d.environment.water->MarkWaterCell({1, 2});
    };
    CudaStaticConfigurationBuildLimits elevenCells;
    elevenCells.maximumWaterCells = 11;
    EXPECT_EQ(BuildChanged(water, elevenCells), Result::WaterCellOverflow);
    CudaStaticConfigurationBuildLimits noPlanes;
    noPlanes.maximumWaterPlanes = 0;
    EXPECT_EQ(BuildChanged(water, noPlanes), Result::WaterPlaneOverflow);
}

// Width and depth differ in cell size, origin and dimensions, so exchanged axes would show. The
// second half checks that a dry definition leaves the water tables empty.
TEST(BuildCudaHostStaticConfiguration, ForceFieldsAndWaterAreFlattened)
{
    ReplaySimulationDefinition definition = SyntheticDefinition();
    definition.environment.forceFields = {ReplayUniformForceFieldDefinition{{0.0f, -9.5f, 0.0f}},
                                          ReplayBallForceFieldDefinition{{1.0f, 2.0f, 3.0f}, 4.0f, 5.0f}};
    definition.environment.water =
        ReplayWaterDefinition::Create({32.0f, 16.0f}, {-8.0f, 4.0f}, {4, 3}, WaterOccupancy::Dry, 8.0f, -992.0f);
    ASSERT_TRUE(definition.environment.water);
    ASSERT_TRUE(definition.environment.water->MarkWaterCell({1, 2}));
    const CudaHostStaticConfiguration configuration = Built(definition);
    ASSERT_EQ(configuration.forceFields.size(), 2u);
    EXPECT_EQ(configuration.forceFields[0].type, CudaForceFieldType::Uniform);
    EXPECT_EQ(configuration.forceFields[0].vector.y, -9.5f);
    // A uniform field has no radius, so the shared record holds 0 there.
    EXPECT_EQ(configuration.forceFields[0].radius, 0.0f);
    EXPECT_EQ(configuration.forceFields[1].type, CudaForceFieldType::Ball);
    // The vector is shared between the types: a force for a uniform field, the centre for a ball.
    EXPECT_EQ(configuration.forceFields[1].vector.z, 3.0f);
    EXPECT_EQ(configuration.forceFields[1].strength, 5.0f);

    const CudaWaterGrid& water = configuration.water;
    EXPECT_EQ(water.present, 1);
    EXPECT_EQ(water.cellSize.y, 16.0f);
    EXPECT_EQ(water.origin.x, -8.0f);
    EXPECT_EQ(water.dimensions.x, 4u);
    EXPECT_EQ(water.dimensions.y, 3u);
    EXPECT_EQ(water.outsideOccupancy, 0u);
    EXPECT_EQ(water.surfaceHeight, 8.0f);
    EXPECT_EQ(water.secondaryCullHeight, -992.0f);
    ASSERT_EQ(configuration.waterOccupancy.size(), 12u);
    // The marked cell x 1, y 2 lands at index 2 * 4 + 1 = 9 and is stored as 1, while dry cells
    // are 0.
    EXPECT_EQ(configuration.waterOccupancy[2 * 4 + 1], 1);
    EXPECT_EQ(configuration.waterOccupancy[0], 0);
    EXPECT_EQ(configuration.waterPlaneIndices.size(), 12u);
    EXPECT_EQ(configuration.waterPlanes.size(), 1u);

    ReplaySimulationDefinition dry = SyntheticDefinition();
    // Removes whatever water the synthetic definition may have, so the result does not depend on
    // the circuit.
    dry.environment.water.reset();
    const CudaHostStaticConfiguration dryConfiguration = Built(dry);
    EXPECT_EQ(dryConfiguration.water.present, 0);
    EXPECT_EQ(dryConfiguration.water.dimensions.x, 0u);
    EXPECT_TRUE(dryConfiguration.waterOccupancy.empty());
    EXPECT_TRUE(dryConfiguration.waterPlanes.empty());
}

// Each change removes one thing the build cannot do without: a valid wheel surface, the collision
// model or the contact texture. BuildChanged checks in each case that the output kept its old
// contents.
TEST(BuildCudaHostStaticConfiguration, AnIncompleteDefinitionIsRefusedAndNothingIsWritten)
{
    EXPECT_EQ(BuildChanged([](auto& d) { d.vehicle.wheels.wheels[1].surfaceId = VehicleWheelSurfaceId::Invalid; }),
              Result::InvalidSource);
    EXPECT_EQ(BuildChanged([](auto& d) { d.vehicle.collisionModel = {}; }), Result::InvalidSource);
    EXPECT_EQ(BuildChanged([](auto& d) { d.vehicle.materials.fakeContactTexture.reset(); }), Result::InvalidSource);
    // A missing output has no code of its own here and is reported as InvalidSource.
    EXPECT_EQ(BuildCudaHostStaticConfiguration(SyntheticDefinition(), nullptr), Result::InvalidSource);
}

// Clears a filled configuration, so values left over from the build would be noticed. The defaults
// are not all zero: the schema version is 2 and the angular damping is 1.
TEST(CudaHostStaticConfiguration, ClearRestoresTheDefaults)
{
    CudaHostStaticConfiguration configuration = Built(SyntheticDefinition());
    configuration.Clear();
    EXPECT_EQ(configuration.schemaVersion, 2u);
    EXPECT_EQ(configuration.deterministicHash, 0u);
    EXPECT_EQ(configuration.zoneAngularDampingCoefficient, 1.0f);
    EXPECT_TRUE(configuration.curveKeys.empty());
    EXPECT_TRUE(configuration.collisionShapes.empty());
    EXPECT_EQ(configuration.tuning.curves[3].keyCount, 0u);
    // A cleared configuration also counts as valid, so Valid does not tell whether anything was
    // built.
    EXPECT_TRUE(configuration.Valid());
}

}  // namespace build_cuda_host_static_configuration_test

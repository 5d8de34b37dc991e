/*
 * Keeps one table of car tuning chunks that serves two uses: the layout by which a chunk's fields
 * can be stepped over, and the mapping that copies decoded values into a
 * ReplayVehicleTuningDefinition. A lookup by chunk id yields the row; its mapping pulls numbers by
 * index through a TuningChunkValueReader, which notes absent or refused values as it goes. The
 * outcome is therefore read from Status() after the mapping has run. Some rows carry a layout
 * without a mapping, others a mapping without a layout, so both parts have to be tested before
 * use. The table is built and checked for duplicate ids at compile time.
 */
#include "format/assets/vehicle_assets/CarTuningChunkTable.h"

#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "format/archive/ids/SceneIds.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace DodoFormat {

namespace car_tuning_chunk_table_detail {

using Apply = void (*)(ReplayVehicleTuningDefinition&, TuningChunkValueReader&);

// A chunk by its index in the car tuning class, its field kinds as digits
// (CarTuningFieldKind) and its mapping.
constexpr CarTuningChunkRow Row(u32 index, std::string_view kinds, Apply apply = nullptr)
{
    // Runs at compile time for the constexpr table, so a kinds string longer than MaxFieldCount
    // fails the build instead of writing past the array.
    CarTuningChunkRow row;
    row.schema.chunkId = SceneIds::CarTuning::Chunk(index);
    for (const char kind : kinds) {
        // Each digit becomes its enum value: "03" gives kinds {0, 3}, a Real followed by a
        // CurveNode, and a fieldCount of 2. Digits must stay within the CarTuningFieldKind values,
        // as nothing here checks them.
        row.schema.kinds[row.schema.fieldCount] = static_cast<u8>(kind - '0');
        // The count is what ends the layout. Unused entries of kinds stay 0, which is also the
        // value of Real, so the array alone cannot show where the fields stop.
        ++row.schema.fieldCount;
    }
    row.hasSchema = true;
    // Stays null for rows given only a layout, such as 0x001; test it before calling.
    row.apply = apply;
    return row;
}

// Leaves hasSchema at its default and kinds empty, so FindCarTuningChunkRow finds the row while
// FindCarTuningChunkSchema answers null for the same id.
constexpr CarTuningChunkRow MappingOnly(u32 index, Apply apply)
{
    CarTuningChunkRow row;
    // The id is still needed without a layout, because both the lookup and the duplicate check
    // compare schema.chunkId.
    row.schema.chunkId = SceneIds::CarTuning::Chunk(index);
    row.apply = apply;
    return row;
}

// The size must match the number of rows. Too many rows do not compile; two or more unfilled ones
// would share chunk id 0 and trip the duplicate check. Mappings are lambdas without captures,
// which is what lets them convert to the plain Apply function pointer.
constexpr std::array<CarTuningChunkRow, 85> Rows = {{
    Row(0x000, "000000000000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // Indices are positions among the chunk's reals, and a mapping may leave gaps: 0, 9 and 10
        // are not used here. Reading Real(11) still needs all twelve reals to be present.
        t.visual.wheelSpeedBase = v.Real(1);
        t.visual.wheelSpeedScale = v.Real(2);
        t.engineSpeedNorm = v.Real(3);
        t.suspension.wheelSpringCoef = v.Real(4);
        t.suspension.wheelDamperCoef = v.Real(5);
        t.suspension.damperModulationMaxAbsorb = v.Real(6);
        t.suspension.damperModulationMinAbsorb = v.Real(7);
        t.suspension.wheelRestDamperAbsorb = v.Real(8);
        t.suspension.wheelStaticSpringScale = v.Real(11);
    }),
    Row(0x001, "5"),
    Row(0x002, "000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.bodyAirResponse.solidPhysicalMass = v.Real(0);
        t.bodyAirResponse.solidCenterZHalfExtentScale = v.Real(1);
        t.bodyAirResponse.solidCenterYOffset = v.Real(2);
    }),
    Row(0x004, "2"),
    Row(0x005, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.bodyAirResponse.groundedSolidFeedback1 = v.Real(0);
        // The single value feeds both the grounded and the airborne field. Chunk 0x01D also writes
        // the airborne one, so when both are applied the later of the two decides it.
        t.bodyAirResponse.airborneSolidFeedback1 = t.bodyAirResponse.groundedSolidFeedback1;
    }),
    Row(0x007, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.steering.slewRate = v.Real(0);
    }),
    Row(0x009, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.forwardAccelBase = v.Real(0);
    }),
    Row(0x00B, "0000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.bodyAirResponse.solidInertiaMass = v.Real(0);
        t.bodyAirResponse.solidInertiaBoxSize.x = v.Real(1);
        t.bodyAirResponse.solidInertiaBoxSize.y = v.Real(2);
        t.bodyAirResponse.solidInertiaBoxSize.z = v.Real(3);
    }),
    Row(0x00D, "1", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        const u32 material = v.Natural(0);
        // Tested before the range check because an absent value reads as 0, which would otherwise
        // be stored as if the file had named material 0. Returning here leaves singleMaterial as
        // it was.
        if (v.Missing()) {
            return;
        }
        // Valid numbers run from 0 to EPlugSurfaceMaterialId_Count - 1. The check has to precede
        // the cast, so that no number outside the enum's list reaches the definition.
        if (material >= EPlugSurfaceMaterialId_Count) {
            std::fprintf(stderr, "tuning archive chunk 0x%08x invalid surface material %u\n", v.ChunkId(), material);
            // Recorded on the reader because a mapping returns nothing; Status() passes the
            // refusal on.
            v.Refuse(TuningScalarApplyStatus::InvalidSurfaceMaterial);
            return;
        }
        t.contactResponse.singleMaterial = static_cast<EPlugSurfaceMaterialId>(material);
    }),
    Row(0x00E, "1", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.wheelForceMode = static_cast<ReplayVehicleWheelForceMode>(v.Natural(0));
    }),
    Row(0x010, "10", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // Reals and naturals are numbered separately. The layout "10" puts the natural first and
        // the real second, yet both are index 0 of their own list.
        t.gearedDrive.sideForceToDriveTorqueScale = v.Real(0);
        t.handlingModel = static_cast<ReplayVehicleHandlingModel>(v.Natural(0));
    }),
    Row(0x013, "000000000000"),
    Row(0x014, "00"),
    Row(0x017, "00000000"),
    Row(0x018, "000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // Chunk 0x00A writes these same three fields from two reals, so a change to one mapping
        // usually concerns the other.
        t.bodyAirResponse.airborneSolidFeedback0 = v.Real(0);
        t.bodyAirResponse.airTorqueLinearCoef = v.Real(1);
        t.bodyAirResponse.airTorqueQuadraticCoef = v.Real(2);
    }),
    Row(0x019, "00000000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.contactResponse.bodyContactTangentLimitOther = v.Real(0);
        t.contactResponse.bodyContactTangentLimitMetal = v.Real(1);
        t.contactResponse.bodyContactImpulseMetal = v.Real(2);
        t.contactResponse.bodyContactImpulseOther = v.Real(3);
        // Indices 4 and 6 are passed over on purpose of the numbering: the reader counts all reals
        // of the chunk, so these must not be closed up to 4 and 5.
        t.contactResponse.wheelContactImpulseOther = v.Real(5);
        t.contactResponse.wheelContactImpulseMetal = v.Real(7);
    }),
    Row(0x01A, "0"),
    Row(0x01B, "0"),
    Row(0x01D, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.bodyAirResponse.airborneSolidFeedback1 = v.Real(0);
        t.slipResponse.longitudinalTorqueScale = v.Real(1);
    }),
    Row(0x01E, "1", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.bodyAirResponse.airControlMemoryTickWindow = v.Natural(0);
    }),
    Row(0x01F, "000"),
    Row(0x020, "0000"),
    Row(0x023, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.contactResponse.pointImpulseAngularScale = v.Real(0);
        t.steering.assistFullSpeed = v.Real(1);
    }),
    Row(0x024, "3"),
    Row(0x026, "0000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.bodyAirResponse.slopeAdherence1Min = v.Real(0);
        t.bodyAirResponse.slopeAdherence1Max = v.Real(1);
        t.bodyAirResponse.slopeAdherence2Min = v.Real(2);
        t.bodyAirResponse.slopeAdherence2Max = v.Real(3);
    }),
    Row(0x027, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.slippingSteerTorqueScale = v.Real(0);
        t.gearedDrive.sideFrictionSlipBlend = v.Real(1);
    }),
    Row(0x028, "030000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // Curve nodes take no real index. In "030000" the second field is a curve, so Real(1) is
        // the third field and Real(4) the sixth and last.
        t.gearedDrive.slippingSideFrictionScale = v.Real(1);
        t.lowSpeedFrictionMagnitude = v.Real(3);
        t.suspension.wheelAbsorbFollowCoef = v.Real(4);
    }),
    Row(0x029, "03", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.lateralForceScale = v.Real(0);
    }),
    Row(0x02A, "3"),
    Row(0x02B, "3001", [](ReplayVehicleTuningDefinition&, TuningChunkValueReader& v) {
        // The value is not stored, but asking for it still matters: if the natural is absent, the
        // reader marks it missing and Status() reports MissingValue.
        static_cast<void>(v.Natural(0));
    }),
    Row(0x02C, "300000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // The leading curve shifts fields against indices: Real(0) is the second field of "300000"
        // and Real(4) the sixth.
        t.bodyAirResponse.airControlYSwitchThreshold = v.Real(0);
        t.gearedDrive.forwardAccelSpeedCoef = v.Real(1);
        // This and the next cap have separate reverse fields, which chunk 0x05C fills; applying
        // this chunk leaves those untouched.
        t.gearedDrive.forwardAccelCapWhenSlipping = v.Real(2);
        t.gearedDrive.forwardAccelCap = v.Real(3);
        t.lowSpeedLinearDamping = v.Real(4);
    }),
    Row(0x02D, "1", [](ReplayVehicleTuningDefinition&, TuningChunkValueReader& v) {
        static_cast<void>(v.Natural(0));
    }),
    Row(0x02E, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // The layout holds two reals but only the first is requested, so a missing second one
        // would not show up in Status().
        t.steering.slowDownScale = v.Real(0);
    }),
    Row(0x030, "3"),
    Row(0x031, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.speedLimitForce = v.Real(0);
        t.gearedDrive.forceZScale = v.Real(1);
    }),
    Row(0x032, "00000000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.contactResponse.wheelImpactFeedbackHighThreshold = v.Real(4);
        t.contactResponse.wheelImpactFeedbackLowThreshold = v.Real(5);
        t.contactResponse.bodyImpactFeedbackHighThreshold = v.Real(6);
        t.contactResponse.bodyImpactFeedbackLowThreshold = v.Real(7);
    }),
    Row(0x033, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.contactResponse.pointImpulseAngularSpeedMax = v.Real(0);
    }),
    Row(0x034, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.contactResponse.pointImpulseLinearSpeedGrowthLimitSq = v.Real(0);
    }),
    Row(0x035, "2", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // A NaturalFlag field is fetched with Natural() like an ordinary natural, and any nonzero
        // word turns the setting on.
        t.slipResponse.slipSlowdownEnabled = v.Natural(0) != 0;
    }),
    Row(0x036, "0003", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.radiusSteering.steerTorqueSpeedScale = v.Real(0);
        t.radiusSteering.angularDampingLinear = v.Real(1);
        t.radiusSteering.lateralFrictionLinear = v.Real(2);
    }),
    Row(0x037, "3"),
    Row(0x038, "0300", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.radiusSteering.slippingFrictionScale = v.Real(1);
        t.radiusSteering.inputSteerRadiusScale = v.Real(2);
    }),
    Row(0x039, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.radiusSteering.angularDampingQuadratic = v.Real(0);
        t.radiusSteering.lateralFrictionQuadratic = v.Real(1);
    }),
    Row(0x03A, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.radiusSteering.capturedAngleRate = v.Real(0);
        t.radiusSteering.capturedAngleRadiusScale = v.Real(1);
    }),
    Row(0x03B, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.radiusSteering.captureExitSideSpeedMax = v.Real(0);
    }),
    Row(0x03C, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.radiusSteering.steerAngleFromInputScale = v.Real(0);
    }),
    Row(0x03D, "3"),
    Row(0x03E, "1", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.slipResponse.lateralSlowDownTickWindow = v.Natural(0);
    }),
    Row(0x03F, "3"),
    Row(0x040, "3"),
    Row(0x041, "01", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.slipResponse.rolloverTorqueCap = v.Real(0);
    }),
    Row(0x042, "1", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.slipResponse.steeringMemoryTicks = v.Natural(0);
    }),
    Row(0x043, "1", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.slipResponse.slipSlowdownTicks = v.Natural(0);
    }),
    Row(0x044, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.slipRatioScale = v.Real(0);
    }),
    Row(0x046, "000333", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.water.buoyancyForce = v.Real(0);
        t.water.splashHorizontalSpeedThreshold = v.Real(1);
        t.water.splashTotalSpeedThreshold = v.Real(2);
    }),
    Row(0x047, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.water.angularLinearDamping = v.Real(0);
    }),
    Row(0x049, "3"),
    Row(0x04D, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.currentForceTorqueMin = v.Real(0);
    }),
    Row(0x04E, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.currentTorqueXScale = v.Real(0);
        t.gearedDrive.currentTorqueZScale = v.Real(1);
    }),
    Row(0x04F, "03", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.burnout.donutSpeedHigh = v.Real(0);
    }),
    Row(0x051, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.burnout.sideForceFadeScale = v.Real(0);
    }),
    Row(0x052, "3"),
    Row(0x053, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.burnout.radiusCorrectionSpeedScale = v.Real(0);
    }),
    Row(0x056, "000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.input.burnoutHoldInputRise = v.Real(0);
        t.gearedDrive.input.airborneInputRise = v.Real(1);
        t.gearedDrive.input.airborneInputFall = v.Real(2);
    }),
    Row(0x057, "4"),
    Row(0x058, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.input.groundInputBrake = v.Real(0);
    }),
    Row(0x059, "0000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.input.groundInputRise = v.Real(0);
        // The matching low speed comes from chunk 0x05A, so the pair is complete only once both
        // chunks have been applied.
        t.gearedDrive.input.forwardTransitionSpeedHigh = v.Real(1);
        t.gearedDrive.input.transitionInputRise = v.Real(2);
        t.gearedDrive.input.groundInputFall = v.Real(3);
    }),
    Row(0x05A, "000", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.input.reverseTransitionSpeedHigh = v.Real(0);
        t.gearedDrive.input.forwardTransitionSpeedLow = v.Real(1);
        t.gearedDrive.input.reverseTransitionSpeedLow = v.Real(2);
    }),
    Row(0x05B, "30", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.feedback.surfaceBaseRate = v.Real(0);
    }),
    Row(0x05C, "00", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.forwardAccelCapWhenSlippingReverse = v.Real(0);
        t.gearedDrive.forwardAccelCapReverse = v.Real(1);
    }),
    Row(0x05D, "003300000000010010000330000004441", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // The longest layout, filling all 33 entries of MaxFieldCount. It has 23 reals, read as
        // Real(0) to Real(22). Counting fields from 0, Real(1) is field 1, but Real(2) is field 4
        // because fields 2 and 3 are curves; Real(11) is field 14, after the natural at field 13.
        t.feedback.forceDivisor = v.Real(0);
        t.gearedDrive.burnout.reverseForceThreshold = v.Real(1);
        t.gearedDrive.burnout.lateralCorrectionScale = v.Real(2);
        t.gearedDrive.burnout.donutSpeedLow = v.Real(3);
        t.gearedDrive.burnout.angleTorqueScale = v.Real(4);
        t.gearedDrive.burnout.radiusCorrectionScale = v.Real(5);
        t.gearedDrive.burnout.radiusMin = v.Real(6);
        t.gearedDrive.burnout.tangentSpeedMax = v.Real(7);
        t.gearedDrive.burnout.angularDampingLinear = v.Real(8);
        t.gearedDrive.burnout.angleReturnQuadratic = v.Real(9);
        t.gearedDrive.perSlippingWheelAccelScale = v.Real(10);
        t.gearedDrive.burnout.driveFadeScale = v.Real(11);
        t.gearedDrive.burnout.exitAccelFadeScale = v.Real(12);
        t.gearedDrive.lowSpeedBSlippingGripScale = v.Real(13);
        t.gearedDrive.burnout.exitSideFrictionScale = v.Real(14);
        t.gearedDrive.burnout.exitSteerGripScale = v.Real(15);
        t.gearedDrive.burnout.exitMinSpeed = v.Real(16);
        t.gearedDrive.burnout.angleLimit = v.Real(17);
        t.gearedDrive.burnout.wheelAngularSpeedOverride = v.Real(18);
        t.gearedDrive.burnout.angleLimitPositive = v.Real(19);
        t.gearedDrive.burnout.angleLimitNegative = v.Real(20);
        t.gearedDrive.burnout.exitBonusAccelScale = v.Real(21);
        t.gearedDrive.input.engineInputMaximum = v.Real(22);
        // Naturals restart at 0: the first two stand at fields 13 and 16, in between the reals.
        t.gearedDrive.burnout.durationTicks = v.Natural(0);
        t.gearedDrive.burnout.exitDurationTicks = v.Natural(1);
        // Read without being stored, so that its absence still counts as a missing value.
        static_cast<void>(v.Natural(2));
    }),
    Row(0x05E, "3"),
    Row(0x05F, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.water.angularSpeedDamping = v.Real(0);
    }),
    Row(0x060, "00011", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.transmission.reverseSpeedNorm = v.Real(0);
        t.turbo.impulseScaleA = v.Real(1);
        t.turbo.impulseScaleB = v.Real(2);
        // Separate durations for A and B; chunk 0x02F has one natural and uses it for both.
        t.turbo.durationA = v.Natural(0);
        t.turbo.durationB = v.Natural(1);
    }),
    Row(0x061, "3"),
    Row(0x062, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.dirtSlideSideForceScale = v.Real(0);
    }),
    Row(0x063, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.dirtSlideGateScale = v.Real(0);
    }),
    Row(0x064, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.dirtSlideForwardForceScale = v.Real(0);
    }),
    Row(0x065, "0", [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.dirtSlideForwardGateScale = v.Real(0);
    }),
    Row(0x066, "0"),
    // Older chunk forms: a mapping, but no layout to decode them by.
    MappingOnly(0x008, [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.transmission.reverseSpeedNorm = v.Real(0);
        t.turbo.impulseScaleA = v.Real(1);
        // This form has one impulse scale where 0x060 has two, so B takes A's value instead of
        // keeping whatever the definition held before.
        t.turbo.impulseScaleB = t.turbo.impulseScaleA;
    }),
    MappingOnly(0x00A, [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.bodyAirResponse.airborneSolidFeedback0 = v.Real(0);
        t.bodyAirResponse.airTorqueLinearCoef = v.Real(1);
        // The form has no quadratic coefficient. Writing 0 explicitly keeps a value set earlier,
        // for example by 0x018, from surviving beside the new linear one.
        t.bodyAirResponse.airTorqueQuadraticCoef = 0.0f;
    }),
    MappingOnly(0x02F, [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.turbo.durationA = v.Natural(0);
        t.turbo.durationB = t.turbo.durationA;
    }),
    MappingOnly(0x04A, [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        // The same target is Real(0) in chunk 0x05D, so indices cannot be carried over between the
        // two mappings.
        t.feedback.forceDivisor = v.Real(1);
    }),
    MappingOnly(0x04B, [](ReplayVehicleTuningDefinition& t, TuningChunkValueReader& v) {
        t.gearedDrive.burnout.reverseForceThreshold = v.Real(1);
    }),
}};

// The lookup stops at the first match, so a second row with the same id would never be reached.
// Comparing each row with those before it covers every pair once, and consteval keeps the whole
// cost in the build.
consteval bool EveryChunkListedOnce()
{
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
           if (Rows[i].schema.chunkId == Rows[j].schema.chunkId) {
               return false;
           }
        }
    }
    return true;
}
static_assert(EveryChunkListedOnce());

}  // namespace car_tuning_chunk_table_detail

// An index past the end gives 0 and sets a flag instead of stopping, so mappings can read straight
// through without testing each value. With two reals, Real(1) is the last valid call and Real(2)
// sets the flag.
float TuningChunkValueReader::Real(std::size_t index)
{
    if (index >= values_.reals.size()) {
        missing_ = true;
        return 0.0f;
    }
    return values_.reals[index];
}

// Shares the missing flag with Real(), so one absent value of either kind marks the whole chunk.
u32 TuningChunkValueReader::Natural(std::size_t index)
{
    if (index >= values_.naturals.size()) {
        missing_ = true;
        return 0;
    }
    return values_.naturals[index];
}

// Call it after the mapping, since reads and refusals build up the answer. A refusal outranks a
// missing value because it names the more specific cause.
TuningScalarApplyStatus TuningChunkValueReader::Status() const
{
    if (refusal_ != TuningScalarApplyStatus::Applied) {
        return refusal_;
    }
    return missing_ ? TuningScalarApplyStatus::MissingValue : TuningScalarApplyStatus::Applied;
}

// Scans the rows in order, which need not be sorted by id. The result points into the static
// table, so it stays valid for the whole run and must not be freed.
const CarTuningChunkRow* FindCarTuningChunkRow(u32 chunkId)
{
    for (const CarTuningChunkRow& row : car_tuning_chunk_table_detail::Rows) {
        if (row.schema.chunkId == chunkId) {
           return &row;
        }
    }
    return nullptr;
}

const CarTuningChunkSchema* FindCarTuningChunkSchema(u32 chunkId)
{
    const CarTuningChunkRow* row = FindCarTuningChunkRow(chunkId);
    // Null covers two cases: an unknown id, and a known one with no layout, such as 0x008. The
    // null test comes first so that hasSchema is read only from a real row.
    return row != nullptr && row->hasSchema ? &row->schema : nullptr;
}

}  // namespace DodoFormat

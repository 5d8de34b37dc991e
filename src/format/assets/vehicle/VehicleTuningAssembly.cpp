/*
 * Turns the bytes of a tuning archive into a vehicle tuning definition. LoadVehicleTuningArchive
 * opens the archive, decodes scalar chunks, transmission buffers and curves into separate lists,
 * and then applies the three lists in that order. Scalars are written by chunk id on top of the
 * default tuning, with value positions counted separately for reals and naturals. A failure at any
 * stage gives nullopt, so a partly filled tuning is not returned.
 */
#include "format/assets/vehicle/VehicleTuningAssembly.h"

#include "format/assets/vehicle/TransmissionFloatBuffers.h"
#include "format/assets/vehicle/TuningArchive.h"
#include "format/assets/vehicle/TuningCurveRecords.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace DodoFormat {

namespace tuning_assembly_detail {

// Index-checked access to the decoded values of one entry.
class ChunkValueReader {
public:
    // Keeps a reference, so the decoded values must outlive the reader.
    explicit ChunkValueReader(const TuningChunkValues& values) : values_(values) {}

    // An index out of range yields zero and sets a flag that is never cleared. This lets a case
    // read many values in a row and leave the check to the end.
    float Real(std::size_t index)
    {
        if (index >= values_.reals.size()) {
            missing_ = true;
            return 0.0f;
        }
        return values_.reals[index];
    }
    u32 Natural(std::size_t index)
    {
        if (index >= values_.naturals.size()) {
            missing_ = true;
            return 0;
        }
        return values_.naturals[index];
    }
    bool Missing() const { return missing_; }

private:
    const TuningChunkValues& values_;
    bool missing_ = false;
};

// Writes the entry into t; false when the entry lacks a value it maps.
TuningScalarApplyStatus WriteChunkValues(ReplayVehicleTuningDefinition& t, const TuningChunkValues& values)
{
    ChunkValueReader v(values);
    auto& body = t.bodyAirResponse;
    auto& contact = t.contactResponse;
    auto& geared = t.gearedDrive;
    auto& burnout = t.gearedDrive.burnout;
    auto& input = t.gearedDrive.input;
    auto& radius = t.radiusSteering;
    auto& slip = t.slipResponse;

    // Indices count within one kind, not across the chunk's fields. Chunk 0x0A029010 has the
    // schema "10", yet its two values are read as Natural(0) and Real(0).
    switch (values.chunkId) {
    // The schema row holds twelve reals, of which 0, 9 and 10 are not mapped here. The remaining
    // indices must keep their gaps.
    case 0x0A029000:
        t.visual.wheelSpeedBase = v.Real(1);
        t.visual.wheelSpeedScale = v.Real(2);
        t.engineSpeedNorm = v.Real(3);
        t.suspension.wheelSpringCoef = v.Real(4);
        t.suspension.wheelDamperCoef = v.Real(5);
        t.suspension.damperModulationMaxAbsorb = v.Real(6);
        t.suspension.damperModulationMinAbsorb = v.Real(7);
        t.suspension.wheelRestDamperAbsorb = v.Real(8);
        t.suspension.wheelStaticSpringScale = v.Real(11);
        break;
    case 0x0A029002:
        body.solidPhysicalMass = v.Real(0);
        body.solidCenterZHalfExtentScale = v.Real(1);
        body.solidCenterYOffset = v.Real(2);
        break;
    case 0x0A029005:
        body.groundedSolidFeedback1 = v.Real(0);
        // One stored value feeds both the grounded and the airborne field. Chunk 0x0A02901D writes
        // the airborne one too, so whichever entry comes later in the list decides it.
        body.airborneSolidFeedback1 = body.groundedSolidFeedback1;
        break;
    case 0x0A029007:
        t.steering.slewRate = v.Real(0);
        break;
    case 0x0A029009:
        geared.forwardAccelBase = v.Real(0);
        break;
    case 0x0A02900B:
        body.solidInertiaMass = v.Real(0);
        body.solidInertiaBoxSize.x = v.Real(1);
        body.solidInertiaBoxSize.y = v.Real(2);
        body.solidInertiaBoxSize.z = v.Real(3);
        break;
    case 0x0A02900D: {
        const u32 material = v.Natural(0);
        // A missing value reads as 0, which would pass the range check as a real material, so it
        // is ruled out first. The break leads to MissingValue at the end of the function.
        if (v.Missing()) {
            break;
        }
        // The range is tested before the cast, so singleMaterial only receives an id below the
        // count. The field keeps its earlier value on this path.
        if (material >= EPlugSurfaceMaterialId_Count) {
            std::fprintf(stderr, "tuning archive chunk 0x%08x invalid surface material %u\n", values.chunkId,
                         material);
            return TuningScalarApplyStatus::InvalidSurfaceMaterial;
        }
        contact.singleMaterial = static_cast<EPlugSurfaceMaterialId>(material);
        break;
    }
    case 0x0A02900E:
        t.wheelForceMode = static_cast<ReplayVehicleWheelForceMode>(v.Natural(0));
        break;
    case 0x0A029010:
        geared.sideForceToDriveTorqueScale = v.Real(0);
        t.handlingModel = static_cast<ReplayVehicleHandlingModel>(v.Natural(0));
        break;
    case 0x0A029018:
        body.airborneSolidFeedback0 = v.Real(0);
        body.airTorqueLinearCoef = v.Real(1);
        body.airTorqueQuadraticCoef = v.Real(2);
        break;
    // Eight reals are laid out by the schema, but 4 and 6 are not mapped. The order of the metal
    // and other surfaces also differs between the pairs, so the indices cannot be assumed to
    // alternate.
    case 0x0A029019:
        contact.bodyContactTangentLimitOther = v.Real(0);
        contact.bodyContactTangentLimitMetal = v.Real(1);
        contact.bodyContactImpulseMetal = v.Real(2);
        contact.bodyContactImpulseOther = v.Real(3);
        contact.wheelContactImpulseOther = v.Real(5);
        contact.wheelContactImpulseMetal = v.Real(7);
        break;
    case 0x0A02901D:
        body.airborneSolidFeedback1 = v.Real(0);
        slip.longitudinalTorqueScale = v.Real(1);
        break;
    case 0x0A02901E:
        body.airControlMemoryTickWindow = v.Natural(0);
        break;
    case 0x0A029023:
        contact.pointImpulseAngularScale = v.Real(0);
        t.steering.assistFullSpeed = v.Real(1);
        break;
    case 0x0A029026:
        body.slopeAdherence1Min = v.Real(0);
        body.slopeAdherence1Max = v.Real(1);
        body.slopeAdherence2Min = v.Real(2);
        body.slopeAdherence2Max = v.Real(3);
        break;
    case 0x0A029027:
        geared.slippingSteerTorqueScale = v.Real(0);
        geared.sideFrictionSlipBlend = v.Real(1);
        break;
    // The schema "030000" has five fields of kind 0 and one of kind 3. The last index used is 4,
    // which fits counting the kind 0 fields alone; reals 0 and 2 are not mapped.
    case 0x0A029028:
        geared.slippingSideFrictionScale = v.Real(1);
        t.lowSpeedFrictionMagnitude = v.Real(3);
        t.suspension.wheelAbsorbFollowCoef = v.Real(4);
        break;
    case 0x0A029029:
        geared.lateralForceScale = v.Real(0);
        break;
    case 0x0A02902B:
    case 0x0A02902D:
        // The value is dropped, but reading it still marks the entry as missing when it is absent,
        // so a chunk without it is reported.
        static_cast<void>(v.Natural(0));
        break;
    // These caps apply together with the reverse pair, which arrives separately in 0x0A02905C.
    case 0x0A02902C:
        body.airControlYSwitchThreshold = v.Real(0);
        geared.forwardAccelSpeedCoef = v.Real(1);
        geared.forwardAccelCapWhenSlipping = v.Real(2);
        geared.forwardAccelCap = v.Real(3);
        t.lowSpeedLinearDamping = v.Real(4);
        break;
    case 0x0A02902E:
        t.steering.slowDownScale = v.Real(0);
        break;
    case 0x0A029031:
        geared.speedLimitForce = v.Real(0);
        geared.forceZScale = v.Real(1);
        break;
    // Only the last four of the eight reals are used, and each pair stores the high threshold
    // before the low one.
    case 0x0A029032:
        contact.wheelImpactFeedbackHighThreshold = v.Real(4);
        contact.wheelImpactFeedbackLowThreshold = v.Real(5);
        contact.bodyImpactFeedbackHighThreshold = v.Real(6);
        contact.bodyImpactFeedbackLowThreshold = v.Real(7);
        break;
    case 0x0A029033:
        contact.pointImpulseAngularSpeedMax = v.Real(0);
        break;
    case 0x0A029034:
        contact.pointImpulseLinearSpeedGrowthLimitSq = v.Real(0);
        break;
    case 0x0A029035:
        // Any nonzero number enables the flag, not just 1.
        slip.slipSlowdownEnabled = v.Natural(0) != 0;
        break;
    case 0x0A029036:
        radius.steerTorqueSpeedScale = v.Real(0);
        radius.angularDampingLinear = v.Real(1);
        radius.lateralFrictionLinear = v.Real(2);
        break;
    // Real 0 is not mapped, so the entry needs three reals although two fields are written.
    case 0x0A029038:
        radius.slippingFrictionScale = v.Real(1);
        radius.inputSteerRadiusScale = v.Real(2);
        break;
    case 0x0A029039:
        radius.angularDampingQuadratic = v.Real(0);
        radius.lateralFrictionQuadratic = v.Real(1);
        break;
    case 0x0A02903A:
        radius.capturedAngleRate = v.Real(0);
        radius.capturedAngleRadiusScale = v.Real(1);
        break;
    case 0x0A02903B:
        radius.captureExitSideSpeedMax = v.Real(0);
        break;
    case 0x0A02903C:
        radius.steerAngleFromInputScale = v.Real(0);
        break;
    case 0x0A02903E:
        slip.lateralSlowDownTickWindow = v.Natural(0);
        break;
    // The schema "01" also lists a second value, which has no field here and is not checked for.
    case 0x0A029041:
        slip.rolloverTorqueCap = v.Real(0);
        break;
    case 0x0A029042:
        slip.steeringMemoryTicks = v.Natural(0);
        break;
    case 0x0A029043:
        slip.slipSlowdownTicks = v.Natural(0);
        break;
    case 0x0A029044:
        geared.slipRatioScale = v.Real(0);
        break;
    case 0x0A029046:
        t.water.buoyancyForce = v.Real(0);
        t.water.splashHorizontalSpeedThreshold = v.Real(1);
        t.water.splashTotalSpeedThreshold = v.Real(2);
        break;
    case 0x0A029047:
        t.water.angularLinearDamping = v.Real(0);
        break;
    case 0x0A02904D:
        geared.currentForceTorqueMin = v.Real(0);
        break;
    case 0x0A02904E:
        geared.currentTorqueXScale = v.Real(0);
        geared.currentTorqueZScale = v.Real(1);
        break;
    case 0x0A02904F:
        burnout.donutSpeedHigh = v.Real(0);
        break;
    case 0x0A029051:
        burnout.sideForceFadeScale = v.Real(0);
        break;
    case 0x0A029053:
        burnout.radiusCorrectionSpeedScale = v.Real(0);
        break;
    case 0x0A029056:
        input.burnoutHoldInputRise = v.Real(0);
        input.airborneInputRise = v.Real(1);
        input.airborneInputFall = v.Real(2);
        break;
    case 0x0A029058:
        input.groundInputBrake = v.Real(0);
        break;
    // The transition speeds are split over two chunks: the high forward speed is here, while the
    // low forward speed and both reverse speeds come from 0x0A02905A. Without one of the chunks,
    // its fields keep what they held before.
    case 0x0A029059:
        input.groundInputRise = v.Real(0);
        input.forwardTransitionSpeedHigh = v.Real(1);
        input.transitionInputRise = v.Real(2);
        input.groundInputFall = v.Real(3);
        break;
    case 0x0A02905A:
        input.reverseTransitionSpeedHigh = v.Real(0);
        input.forwardTransitionSpeedLow = v.Real(1);
        input.reverseTransitionSpeedLow = v.Real(2);
        break;
    case 0x0A02905B:
        t.feedback.surfaceBaseRate = v.Real(0);
        break;
    case 0x0A02905C:
        geared.forwardAccelCapWhenSlippingReverse = v.Real(0);
        geared.forwardAccelCapReverse = v.Real(1);
        break;
    // The schema row has 23 fields of kind 0 and three of kind 1, in line with Real(0) to Real(22)
    // and Natural(0) to Natural(2). Targets are mixed: reals 10 and 13 go to the general drive
    // fields and 22 to the input fields, so a field moved to another group must keep its index.
    case 0x0A02905D:
        t.feedback.forceDivisor = v.Real(0);
        burnout.reverseForceThreshold = v.Real(1);
        burnout.lateralCorrectionScale = v.Real(2);
        burnout.donutSpeedLow = v.Real(3);
        burnout.angleTorqueScale = v.Real(4);
        burnout.radiusCorrectionScale = v.Real(5);
        burnout.radiusMin = v.Real(6);
        burnout.tangentSpeedMax = v.Real(7);
        burnout.angularDampingLinear = v.Real(8);
        burnout.angleReturnQuadratic = v.Real(9);
        geared.perSlippingWheelAccelScale = v.Real(10);
        burnout.driveFadeScale = v.Real(11);
        burnout.exitAccelFadeScale = v.Real(12);
        geared.lowSpeedBSlippingGripScale = v.Real(13);
        burnout.exitSideFrictionScale = v.Real(14);
        burnout.exitSteerGripScale = v.Real(15);
        burnout.exitMinSpeed = v.Real(16);
        burnout.angleLimit = v.Real(17);
        burnout.wheelAngularSpeedOverride = v.Real(18);
        burnout.angleLimitPositive = v.Real(19);
        burnout.angleLimitNegative = v.Real(20);
        burnout.exitBonusAccelScale = v.Real(21);
        input.engineInputMaximum = v.Real(22);
        burnout.durationTicks = v.Natural(0);
        burnout.exitDurationTicks = v.Natural(1);
        // No field takes this third number, but the read makes an entry with only two naturals
        // count as incomplete.
        static_cast<void>(v.Natural(2));
        break;
    case 0x0A02905F:
        t.water.angularSpeedDamping = v.Real(0);
        break;
    // Reals and naturals are numbered apart, so the durations start again at index 0 after three
    // reals.
    case 0x0A029060:
        geared.transmission.reverseSpeedNorm = v.Real(0);
        t.turbo.impulseScaleA = v.Real(1);
        t.turbo.impulseScaleB = v.Real(2);
        t.turbo.durationA = v.Natural(0);
        t.turbo.durationB = v.Natural(1);
        break;
    case 0x0A029062:
        geared.dirtSlideSideForceScale = v.Real(0);
        break;
    case 0x0A029063:
        geared.dirtSlideGateScale = v.Real(0);
        break;
    case 0x0A029064:
        geared.dirtSlideForwardForceScale = v.Real(0);
        break;
    case 0x0A029065:
        geared.dirtSlideForwardGateScale = v.Real(0);
        break;
    // Older chunk forms. The decode pass refuses them (they have no schema
    // row), so only callers that decode chunks themselves reach these.
    case 0x0A029008:
        geared.transmission.reverseSpeedNorm = v.Real(0);
        t.turbo.impulseScaleA = v.Real(1);
        // This form stores a single scale, so it is copied to both. With a stored value of 1.5, A
        // and B both become 1.5.
        t.turbo.impulseScaleB = t.turbo.impulseScaleA;
        break;
    case 0x0A02900A:
        body.airborneSolidFeedback0 = v.Real(0);
        body.airTorqueLinearCoef = v.Real(1);
        // This form has no quadratic term. Writing zero keeps a default or an earlier chunk's
        // value from remaining in effect.
        body.airTorqueQuadraticCoef = 0.0f;
        break;
    case 0x0A02902F:
        t.turbo.durationA = v.Natural(0);
        // As with the scales, the single stored duration serves both turbo kinds.
        t.turbo.durationB = t.turbo.durationA;
        break;
    case 0x0A02904A:
        // Index 1 is read and 0 is ignored, so an entry with one real is reported as missing a
        // value.
        t.feedback.forceDivisor = v.Real(1);
        break;
    case 0x0A02904B:
        burnout.reverseForceThreshold = v.Real(1);
        break;
    // An id without a case is accepted and changes nothing. For example 0x0A029001 has a schema
    // row but no case, and its entry still counts as applied.
    default:
        break;
    }
    // The check comes after the writes, so on MissingValue the fields may already hold substituted
    // zeros. The caller must then discard the definition.
    return v.Missing() ? TuningScalarApplyStatus::MissingValue : TuningScalarApplyStatus::Applied;
}

}  // namespace tuning_assembly_detail

// All reals are tested before the first write, including ones that no case maps, so a NaN or
// infinity leaves the definition untouched. The other failures are detected during writing and may
// leave it partly changed.
TuningScalarApplyStatus ApplyTuningScalarChunk(ReplayVehicleTuningDefinition& working, const TuningChunkValues& values)
{
    for (std::size_t i = 0; i < values.reals.size(); ++i) {
        if (!std::isfinite(values.reals[i])) {
            std::fprintf(stderr, "tuning archive chunk 0x%08x nonfinite real[%u]\n", values.chunkId,
                         static_cast<unsigned>(i));
            return TuningScalarApplyStatus::NonFiniteReal;
        }
    }
    return tuning_assembly_detail::WriteChunkValues(working, values);
}

// Applies entries in list order, so a later chunk overwrites fields set by an earlier one. An
// empty list succeeds and yields the plain defaults.
TuningScalarApplyStatus ApplyTuningScalarChunks(const std::vector<TuningChunkValues>& list,
                                                ReplayVehicleTuningDefinition& tuning)
{
    // Writing to a local copy keeps the caller's tuning unchanged when an entry fails halfway
    // through the list.
    ReplayVehicleTuningDefinition working = MakeDefaultVehicleTuningDefinition();
    for (const TuningChunkValues& values : list) {
        const TuningScalarApplyStatus status = ApplyTuningScalarChunk(working, values);
        if (status != TuningScalarApplyStatus::Applied) {
            return status;
        }
    }
    tuning = std::move(working);
    return TuningScalarApplyStatus::Applied;
}

// The three readers each fill their own list before anything is applied, so a decoding failure is
// found before a tuning exists.
std::optional<ReplayVehicleTuningDefinition> LoadVehicleTuningArchive(const std::vector<u8>& bytes)
{
    if (bytes.empty()) {
        return std::nullopt;
    }
    try {
        TuningArchive archive;
        if (OpenTuningArchive(archive, bytes) != TuningArchiveOpenStatus::Opened) {
            return std::nullopt;
        }
        std::vector<TuningChunkValues> chunks;
        if (DecodeTuningChunkValues(archive, chunks) != TuningChunkDecodeStatus::Decoded) {
            return std::nullopt;
        }
        std::vector<TransmissionFloatBuffer> buffers;
        if (ReadTransmissionFloatBuffers(archive, buffers) != TransmissionFloatBufferReadStatus::Read) {
            return std::nullopt;
        }
        std::vector<TuningCurveRecord> curves;
        if (ReadTuningCurveRecords(archive, curves) != TuningCurveReadStatus::Read) {
            return std::nullopt;
        }
        ReplayVehicleTuningDefinition tuning;
        // The scalar step has to come first because it replaces the whole tuning, which would
        // erase transmission or curve data applied earlier. The || chain keeps this order and
        // stops at the first failure.
        if (ApplyTuningScalarChunks(chunks, tuning) != TuningScalarApplyStatus::Applied ||
            ApplyTransmissionFloatBuffers(buffers, tuning) != TransmissionFloatBufferApplyStatus::Applied ||
            ApplyTuningCurves(curves, tuning) != TuningCurveApplyStatus::Applied) {
            return std::nullopt;
        }
        return tuning;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace DodoFormat

/*
 * Turns camera configurations into camera files, and supplies configurations whose values are easy
 * to tell apart. A build function starts a CameraFileBuilder, adds the two common chunks, fills a
 * zeroed ChunkData at fixed byte offsets and appends it as the settings chunk; Race2 and Race3 go
 * on with three curves and a tail chunk. While parts are appended, their absolute offsets are
 * noted in the CameraFileLayout returned with the bytes, which lets PatchU32 and PatchReal change
 * a field later. Parts have to be appended in file order, since an offset is the body size at that
 * moment.
 */
#include "support/camera/CameraFileWriter.h"

#include "support/gbx/GbxWriter.h"

#include <bit>
#include <cstring>

namespace cameratest {

namespace camera_file_writer_detail {

using vantorel::camera::detail::CameraCommonConfig;
using vantorel::camera::detail::Race2SmootherCount;
using vantorel::camera::detail::SmoothRealConfig;

constexpr u32 ConsolidatedChunk = 0x0306B00Bu;
constexpr u32 TargetChunk = 0x03072001u;
constexpr u32 CurveRoot = 0x0501A000u;
constexpr u32 CurveValueMarker = 0x05002003u;
constexpr u32 CurveValues = 0x0501A001u;

// A chunk's data, zero where nothing is written.
class ChunkData {
public:
    explicit ChunkData(u32 size) : bytes_(size, 0) {}

    // Copies the value in the machine's own byte order and does not check the range, so offset + 4
    // must not pass the size given to the constructor. The other setters all end up here.
    void Nat(u32 offset, u32 value) { std::memcpy(bytes_.data() + offset, &value, 4); }
    void Real(u32 offset, float value) { Nat(offset, std::bit_cast<u32>(value)); }
    void Flag(u32 offset, bool value) { Nat(offset, value ? 1u : 0u); }
    void Reals(u32 offset, const std::array<float, 3>& values)
    {
        for (u32 i = 0; i < 3; ++i) {
            Real(offset + 4 * i, values[i]);
        }
    }
    // Takes 12 bytes, so smoothers that follow each other are 12 apart.
    void Smoother(u32 offset, const SmoothRealConfig& smoother)
    {
        Real(offset, smoother.delta);
        Nat(offset + 4, smoother.riseTimeMs);
        Nat(offset + 8, smoother.fallTimeMs);
    }
    // Cuts bytes off the end or adds zeros there; fields below the new size keep their values.
    void Resize(u32 size) { bytes_.resize(size); }
    const std::vector<u8>& Bytes() const { return bytes_; }

private:
    std::vector<u8> bytes_;
};

// Builds a file: head and reference table, then the body, whose offsets it
// turns into absolute ones.
class CameraFileBuilder {
public:
    // The body offset is read once, after class id and format are set, and later offsets build on
    // it, so the head must not change size after this point. The prefix counts as body: it moves
    // every chunk, and the noted offsets move with it.
    CameraFileBuilder(u32 classId, const CameraFileOptions& options)
    {
        writer_.SetClassId(options.classId.value_or(classId));
        writer_.SetFormat(options.markBodyCompressed ? "BUCR" : "BUUR");
        layout_.bodyOffset = writer_.BodyOffset();
        Body().Bytes(options.bodyPrefix);
    }

    gbxtest::ChunkWriter& Body() { return writer_.Body(); }
    u32 Here() { return layout_.bodyOffset + Body().Size(); }
    CameraFileLayout& Layout() { return layout_; }

    // The id, then its data; returns the id's offset.
    u32 Chunk(u32 id, const ChunkData& data)
    {
        // Taken before the id is written, so the result points at the id and the data starts 4
        // bytes further on.
        const u32 at = Here();
        Body().U32(id).Bytes(data.Bytes());
        return at;
    }

    // The two lens parameters of the configuration are not written, and neither are the gaps
    // between the offsets used, which stay zero. A test that compares a whole configuration must
    // therefore set the lens values to what its reader fills in. The look factor is the last word
    // of the 60-byte target chunk.
    void CommonChunks(const CameraCommonConfig& common)
    {
        ChunkData consolidated(156);
        consolidated.Reals(0, common.followedOffset);
        consolidated.Real(24, common.maximumFollowSpeed);
        consolidated.Real(28, common.height);
        consolidated.Real(32, common.minimumDistance);
        consolidated.Real(36, common.maximumDistance);
        consolidated.Real(40, common.initialFieldOfView);
        consolidated.Real(44, common.baseFieldOfView);
        consolidated.Flag(100, common.ignoreTargetRotation);
        layout_.commonChunk = Chunk(ConsolidatedChunk, consolidated);
        ChunkData target(60);
        target.Real(56, common.lookFactor);
        layout_.targetChunk = Chunk(TargetChunk, target);
    }

    void Curves(const std::array<const std::vector<CurveKey>*, 3>& curves)
    {
        for (u32 i = 0; i < 3; ++i) {
            // Noted before the curve is appended, so it is the position of the curve's root id.
            // The order of the array decides both the order in the file and the index in the
            // layout.
            layout_.curveRoots[i] = Here();
            Body().Bytes(SerializeCameraCurve(*curves[i]));
        }
    }

    CameraFile Build()
    {
        return {writer_.Build(), layout_};
    }

private:
    gbxtest::GbxWriter writer_;
    CameraFileLayout layout_;
};

}  // namespace camera_file_writer_detail

// The offset counts from the start of the file, as the layout's offsets do, and is not checked. To
// change cameraHeight in a race file, patch settingsChunk + 4 + 16: 4 skips the chunk id and 16 is
// the field's place in the data.
void CameraFile::PatchU32(u32 offset, u32 value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

void CameraFile::PatchReal(u32 offset, float value)
{
    PatchU32(offset, std::bit_cast<u32>(value));
}

// Writes all key positions first and all values after them, not in pairs. The form can make the
// counts in the file disagree with what is really there: keyCount and valueCount change only the
// count words, while writtenValues changes how many values follow. Two keys without a gap and
// without overrides take 12 + 8 + 16 + 8 = 44 bytes.
std::vector<u8> SerializeCameraCurve(const std::vector<CurveKey>& keys, const CurveForm& form)
{
    const u32 count = static_cast<u32>(keys.size());
    gbxtest::ChunkWriter out;
    out.U32(camera_file_writer_detail::CurveRoot).U32(form.keyMarker).U32(form.keyCount.value_or(count));
    for (const CurveKey& key : keys) {
        out.Real(key.position);
    }
    // The gap is counted in single bytes, so a size that is not a multiple of 4 shifts the value
    // marker off word alignment.
    for (u32 i = 0; i < form.gapAfterKeys; ++i) {
        out.U8(0);
    }
    out.U32(camera_file_writer_detail::CurveValueMarker)
        .U32(0)
        .U32(camera_file_writer_detail::CurveValues)
        .U32(form.valueCount.value_or(count));
    const u32 written = form.writtenValues.value_or(count);
    for (u32 i = 0; i < written; ++i) {
        // Values asked for beyond the last key are written as zero, which also keeps the index
        // inside keys. With two keys and writtenValues of 3 the third value is 0.
        out.Real(i < count ? keys[i].value : 0.0f);
    }
    return out.Data();
}

CameraFile BuildRaceCameraFile(const RaceConfig& config, const CameraFileOptions& options)
{
    camera_file_writer_detail::CameraFileBuilder file(0x24085000u, options);
    file.CommonChunks(config.common);
    camera_file_writer_detail::ChunkData settings(56);
    settings.Real(0, config.coneAperture);
    settings.Real(4, config.coneMinimumSpeed);
    settings.Real(8, config.coneMaximumSpeed);
    settings.Flag(12, config.useSpeedDirection);
    settings.Real(16, config.cameraHeight);
    settings.Real(20, config.cameraDistance);
    settings.Real(24, config.targetDistance);
    settings.Real(28, config.cameraAlignment);
    settings.Flag(32, config.segmentCast);
    settings.Real(36, config.segmentCastMinimumDistance);
    settings.Real(40, config.segmentCastLength);
    settings.Reals(44, config.segmentCastDirection);
    // The size is applied after all fields are set, so a small one cuts real data: 20 keeps
    // everything up to cameraHeight, which fills bytes 16 to 19. The test is for a value being
    // present, so an explicit 0 leaves just the chunk id.
    if (options.raceSettingsSize) {
        settings.Resize(*options.raceSettingsSize);
    }
    file.Layout().settingsChunk = file.Chunk(0x24085000u, settings);
    // With a chosen size the end marker is left out, so the file stops exactly where the settings
    // data stops.
    if (!options.raceSettingsSize) {
        file.Body().End();
    }
    return file.Build();
}

CameraFile BuildRace2CameraFile(const Race2Config& config, const CameraFileOptions& options)
{
    camera_file_writer_detail::CameraFileBuilder file(0x24086000u, options);
    file.CommonChunks(config.common);
    camera_file_writer_detail::ChunkData settings(220);
    // The single fields begin at 180, which is 15 times 12. A sixteenth smoother would be
    // overwritten by them, so a larger Race2SmootherCount needs new offsets and a larger chunk.
    for (u32 i = 0; i < camera_file_writer_detail::Race2SmootherCount; ++i) {
        settings.Smoother(12 * i, config.smoothers[i]);
    }
    settings.Real(180, config.flyingLookRate);
    settings.Real(184, config.loadedAuxiliaryRate);
    settings.Nat(188, config.airborneValidationMs);
    settings.Nat(192, config.flyingCameraMoveDelayMs);
    settings.Nat(196, config.flyingModeDelayMs);
    settings.Nat(200, config.steeringYawTriggerMs);
    settings.Nat(204, config.steeringRollTriggerMs);
    settings.Nat(208, config.steeringInactiveResetMs);
    settings.Real(212, config.heightRate);
    settings.Real(216, config.fieldOfViewRate);
    file.Layout().settingsChunk = file.Chunk(0x24086000u, settings);
    file.Curves({&config.flyingLookCurve, &config.yawFromSpeedCurve, &config.rollFromSpeedCurve});
    // Other data, then the springs right before the tail chunk.
    file.Body().U32(0).U32(0);
    // The springs have no chunk id or noted offset of their own. They are the 16 bytes before the
    // tail chunk, so the first one is at tailChunk - 16, and nothing may be written between them
    // and the tail.
    file.Body()
        .Real(config.distanceSpringStiffness)
        .Real(config.distanceSpringDamping)
        .Real(config.lookSpringStiffness)
        .Real(config.lookSpringDamping);
    camera_file_writer_detail::ChunkData tail(4);
    tail.Flag(0, config.rollFromInput);
    file.Layout().tailChunk = file.Chunk(0x24086001u, tail);
    file.Body().End();
    return file.Build();
}

// Unlike Race2, the springs are fields of the settings chunk, at 148 to 160, and the tail chunk
// comes directly after the curves. Smoothers and single words are mixed, so each offset depends on
// the kind of the field before it: reverse starts at 32 and takes 12 bytes, which puts the next at
// 44. The last smoother starts at 248 and fills the chunk to its end at 260.
CameraFile BuildRace3CameraFile(const Race3Config& config, const CameraFileOptions& options)
{
    camera_file_writer_detail::CameraFileBuilder file(0x24087000u, options);
    file.CommonChunks(config.common);
    camera_file_writer_detail::ChunkData settings(260);
    settings.Real(0, config.directionNormalRate);
    settings.Real(4, config.up);
    settings.Real(8, config.far);
    settings.Nat(12, config.airborneValidationMs);
    settings.Nat(16, config.steeringInactiveResetMs);
    settings.Nat(20, config.burningSteerDelayMs);
    settings.Real(24, config.lowSpeedThreshold);
    settings.Real(28, config.veryLowSpeedThreshold);
    settings.Smoother(32, config.reverse);
    settings.Smoother(44, config.lowSpeedFlightTarget);
    settings.Smoother(56, config.flyingDirectionBlend);
    settings.Smoother(68, config.flyingUpBlend);
    settings.Real(80, config.directionFlyingRate);
    settings.Smoother(84, config.flyingSpeedEffect);
    settings.Real(96, config.upNormalRate);
    settings.Real(100, config.upFlyingRate);
    settings.Smoother(104, config.flyingUpSpeedEffect);
    settings.Smoother(116, config.flyingLook);
    settings.Real(128, config.flyingLookRate);
    settings.Smoother(132, config.flyingRadius);
    settings.Real(144, config.constantFlyingLookDownFactor);
    settings.Real(148, config.flyingDownSpringStiffness);
    settings.Real(152, config.flyingDownSpringDamping);
    settings.Real(156, config.radiusSpringStiffness);
    settings.Real(160, config.radiusSpringDamping);
    settings.Smoother(164, config.gasFar);
    settings.Smoother(176, config.brakeFar);
    settings.Smoother(188, config.steerFar);
    settings.Smoother(200, config.turboFieldOfView);
    settings.Smoother(212, config.turboFar);
    settings.Smoother(224, config.gearFar);
    settings.Smoother(236, config.burningLook);
    settings.Smoother(248, config.burningRadius);
    file.Layout().settingsChunk = file.Chunk(0x24087000u, settings);
    file.Curves({&config.speedModulationCurve, &config.flyingLookCurve, &config.flyingDownCurve});
    camera_file_writer_detail::ChunkData tail(4);
    tail.Real(0, config.collisionRadius);
    file.Layout().tailChunk = file.Chunk(0x24087001u, tail);
    file.Body().End();
    return file.Build();
}

namespace camera_file_writer_detail {

// Distinct, exactly representable values in the order they are asked for.
class DistinctValues {
public:
    // Real and Nat advance the same counter, so a step is used once whichever is called. The first
    // call as Real gives 0.5, and a Nat after it gives 107. Steps of a quarter have an exact
    // binary form, so tests can compare the floats for equality.
    float Real() { return 0.5f + 0.25f * static_cast<float>(next_++); }
    u32 Nat() { return 100u + 7u * next_++; }
    // The braces matter: a braced list is evaluated from left to right, while the order of
    // function arguments is not fixed. The first smoother of a fresh counter is therefore 0.5,
    // 107, 114 on every compiler.
    SmoothRealConfig Smoother() { return {Real(), Nat(), Nat()}; }
    std::vector<CurveKey> Curve(u32 keyCount)
    {
        std::vector<CurveKey> keys;
        for (u32 i = 0; i < keyCount; ++i) {
            // Positions are 0, 10, 20 and so on, ascending and the same for every curve. Only the
            // values come from the counter, so curves differ in their values and not in where
            // their keys lie.
            keys.push_back({static_cast<float>(i) * 10.0f, Real()});
        }
        return keys;
    }
    std::array<float, 3> Reals3() { return {Real(), Real(), Real()}; }

private:
    u32 next_ = 0;
};

// The lens parameters are passed in because CommonChunks does not store them, so a value from the
// counter could not come back from a file. The function uses ten steps, which makes the caller's
// next Real 0.5 + 10 * 0.25 = 3.0.
CameraCommonConfig DistinctCommon(DistinctValues& values, float lensParameter1, float lensParameter2)
{
    CameraCommonConfig common;
    common.followedOffset = values.Reals3();
    common.maximumFollowSpeed = values.Real();
    common.height = values.Real();
    common.minimumDistance = values.Real();
    common.maximumDistance = values.Real();
    common.initialFieldOfView = values.Real();
    common.baseFieldOfView = values.Real();
    common.lensParameter1 = lensParameter1;
    common.lensParameter2 = lensParameter2;
    common.lookFactor = values.Real();
    common.ignoreTargetRotation = true;
    return common;
}

}  // namespace camera_file_writer_detail

// The counter is local, so each call returns the same configuration, and a test can build the file
// from one call and compare with another. Adding a field in the middle shifts the values of those
// after it.
RaceConfig DistinctRaceConfig()
{
    camera_file_writer_detail::DistinctValues values;
    RaceConfig config;
    config.common = camera_file_writer_detail::DistinctCommon(values, 30.0f, 3.0f);
    config.coneAperture = values.Real();
    config.coneMinimumSpeed = values.Real();
    config.coneMaximumSpeed = values.Real();
    config.useSpeedDirection = true;
    config.cameraHeight = values.Real();
    config.cameraDistance = values.Real();
    config.targetDistance = values.Real();
    config.cameraAlignment = values.Real();
    // Set opposite to useSpeedDirection, so a mix-up of the two flags shows. Flags cannot take
    // distinct values from the counter.
    config.segmentCast = false;
    config.segmentCastMinimumDistance = values.Real();
    config.segmentCastLength = values.Real();
    config.segmentCastDirection = values.Reals3();
    return config;
}

Race2Config DistinctRace2Config()
{
    camera_file_writer_detail::DistinctValues values;
    Race2Config config;
    config.common = camera_file_writer_detail::DistinctCommon(values, 30.0f, 3.0f);
    for (camera_file_writer_detail::SmoothRealConfig& smoother : config.smoothers) {
        smoother = values.Smoother();
    }
    config.flyingLookRate = values.Real();
    config.loadedAuxiliaryRate = values.Real();
    config.airborneValidationMs = values.Nat();
    config.flyingCameraMoveDelayMs = values.Nat();
    config.flyingModeDelayMs = values.Nat();
    config.steeringYawTriggerMs = values.Nat();
    config.steeringRollTriggerMs = values.Nat();
    config.steeringInactiveResetMs = values.Nat();
    config.heightRate = values.Real();
    config.fieldOfViewRate = values.Real();
    // The three curves have 2, 3 and 1 keys, so a reader that swaps them is noticed by length as
    // well as by value.
    config.flyingLookCurve = values.Curve(2);
    config.yawFromSpeedCurve = values.Curve(3);
    config.rollFromSpeedCurve = values.Curve(1);
    config.distanceSpringStiffness = values.Real();
    config.distanceSpringDamping = values.Real();
    config.lookSpringStiffness = values.Real();
    config.lookSpringDamping = values.Real();
    config.rollFromInput = true;
    return config;
}

// The lens parameters are 0 and 1 here, not the 30 and 3 of the other two configurations.
Race3Config DistinctRace3Config()
{
    camera_file_writer_detail::DistinctValues values;
    Race3Config config;
    config.common = camera_file_writer_detail::DistinctCommon(values, 0.0f, 1.0f);
    config.directionNormalRate = values.Real();
    config.up = values.Real();
    config.far = values.Real();
    config.airborneValidationMs = values.Nat();
    config.steeringInactiveResetMs = values.Nat();
    config.burningSteerDelayMs = values.Nat();
    config.lowSpeedThreshold = values.Real();
    config.veryLowSpeedThreshold = values.Real();
    // The smoothers are filled together, before the rates that lie between them in the file. The
    // order here need not match the chunk, because the values only have to differ;
    // BuildRace3CameraFile decides where each one goes.
    for (camera_file_writer_detail::SmoothRealConfig* smoother :
         {&config.reverse, &config.lowSpeedFlightTarget, &config.flyingDirectionBlend, &config.flyingUpBlend,
          &config.flyingSpeedEffect, &config.flyingUpSpeedEffect, &config.flyingLook, &config.flyingRadius,
          &config.gasFar, &config.brakeFar, &config.steerFar, &config.turboFieldOfView, &config.turboFar,
          &config.gearFar, &config.burningLook, &config.burningRadius}) {
        *smoother = values.Smoother();
    }
    config.directionFlyingRate = values.Real();
    config.upNormalRate = values.Real();
    config.upFlyingRate = values.Real();
    config.flyingLookRate = values.Real();
    config.constantFlyingLookDownFactor = values.Real();
    config.flyingDownSpringStiffness = values.Real();
    config.flyingDownSpringDamping = values.Real();
    config.radiusSpringStiffness = values.Real();
    config.radiusSpringDamping = values.Real();
    // Again each curve has its own number of keys, here 3, 1 and 2 in file order.
    config.speedModulationCurve = values.Curve(3);
    config.flyingLookCurve = values.Curve(1);
    config.flyingDownCurve = values.Curve(2);
    config.collisionRadius = values.Real();
    return config;
}

}  // namespace cameratest

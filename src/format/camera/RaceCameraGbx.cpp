#include "format/camera/RaceCameraGbx.h"

#include "engine/camera/EnvironmentConfig.h"
#include "format/archive/GbxHead.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/ids/GameIds.h"
#include "format/camera/CameraGbxSearch.h"

#include <limits>
#include <optional>

namespace DodoFormat {

namespace camera_gbx {

using namespace vantorel::camera::detail;

namespace race_camera_gbx_detail {

// Data bytes each chunk must have after its id.
constexpr u32 ConsolidatedChunkSize = 156;
constexpr u32 TargetChunkSize = 60;
constexpr u32 RaceSettingsSize = 56;
constexpr u32 Race2SettingsSize = 220;
constexpr u32 Race3SettingsSize = 260;
constexpr u32 TailChunkSize = 4;
constexpr u32 ChunkIdSize = 4;
constexpr u32 SmootherSize = 12;

// Where a class's settings chunk and its tail chunk lie (their ids' offsets).
struct ClassChunks {
    u32 settings = 0;
    u32 tail = 0;
};

struct FileView {
    const ByteCursor& file;
    u32 bodyOffset = 0;

    float Real(u64 offset) const { return RealAt(file, offset); }
    u32 Nat(u64 offset) const { return WordAt(file, offset); }
    bool Flag(u64 offset) const { return WordAt(file, offset) != 0; }
    std::array<float, 3> Reals3(u64 offset) const { return {Real(offset), Real(offset + 4), Real(offset + 8)}; }
};

// The chunk's data offset when it is found from start with size bytes of data.
std::optional<u32> FindChunk(const FileView& view, u32 id, u32 start, u32 size)
{
    const std::optional<u32> found = FindCameraChunkMarker(view.file, id, start, view.file.Size());
    if (!found || !HasBytes(view.file, u64{*found} + ChunkIdSize, size)) {
        return std::nullopt;
    }
    return *found + ChunkIdSize;
}

Failure ReadCommonChunks(const FileView& view, CameraCommonConfig& common)
{
    const std::optional<u32> data =
        FindChunk(view, GameIds::ControlCamera::ConsolidatedChunk, view.bodyOffset, ConsolidatedChunkSize);
    if (!data) {
        return "camera GBX is missing the consolidated common chunk";
    }
    const u64 d = *data;
    common.followedOffset = view.Reals3(d);
    common.maximumFollowSpeed = view.Real(d + 24);
    common.height = view.Real(d + 28);
    common.minimumDistance = view.Real(d + 32);
    common.maximumDistance = view.Real(d + 36);
    common.initialFieldOfView = view.Real(d + 40);
    common.baseFieldOfView = view.Real(d + 44);
    common.ignoreTargetRotation = view.Flag(d + 100);

    const std::optional<u32> target =
        FindChunk(view, GameIds::ControlCameraTarget::TargetChunk, *data + ConsolidatedChunkSize, TargetChunkSize);
    if (!target) {
        return "camera GBX is missing the target chunk";
    }
    common.lookFactor = view.Real(u64{*target} + 56);
    return nullptr;
}

// Both chunks found from the body, the tail after the settings.
std::optional<ClassChunks> FindClassChunks(const FileView& view, u32 settingsId, u32 tailId, u32 settingsSize)
{
    const std::optional<u32> settings = FindChunk(view, settingsId, view.bodyOffset, settingsSize);
    const std::optional<u32> tail = FindChunk(view, tailId, view.bodyOffset, TailChunkSize);
    if (!settings || !tail || *tail <= *settings) {
        return std::nullopt;
    }
    return ClassChunks{*settings - ChunkIdSize, *tail - ChunkIdSize};
}

// The three curves between the end of the settings and the tail chunk.
Failure ReadCurves(const FileView& view, u32 start, u32 tail, const std::array<std::vector<CurveKey>*, 3>& curves)
{
    const std::optional<std::array<u32, 3>> roots = FindCameraCurveRoots(view.file, start, tail);
    if (!roots) {
        return "camera GBX is missing a serialized curve";
    }
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const u32 end = i + 1 < curves.size() ? (*roots)[i + 1] : tail;
        if (Failure failure = ReadCameraCurve(view.file, (*roots)[i], end, curves[i])) {
            return failure;
        }
    }
    return nullptr;
}

Failure ReadRace(const FileView& view, RaceConfig& config)
{
    const std::optional<u32> data =
        FindChunk(view, GameIds::RaceCamera::SettingsChunk, view.bodyOffset, RaceSettingsSize);
    if (!data) {
        return "Race camera GBX is missing its class chunk";
    }
    const u64 d = *data;
    config.coneAperture = view.Real(d);
    config.coneMinimumSpeed = view.Real(d + 4);
    config.coneMaximumSpeed = view.Real(d + 8);
    config.useSpeedDirection = view.Flag(d + 12);
    config.cameraHeight = view.Real(d + 16);
    config.cameraDistance = view.Real(d + 20);
    config.targetDistance = view.Real(d + 24);
    config.cameraAlignment = view.Real(d + 28);
    config.segmentCast = view.Flag(d + 32);
    config.segmentCastMinimumDistance = view.Real(d + 36);
    config.segmentCastLength = view.Real(d + 40);
    config.segmentCastDirection = view.Reals3(d + 44);
    return nullptr;
}

Failure ReadRace2(const FileView& view, Race2Config& config)
{
    const std::optional<ClassChunks> chunks = FindClassChunks(view, GameIds::Race2Camera::SettingsChunk,
                                                              GameIds::Race2Camera::TailChunk, Race2SettingsSize);
    if (!chunks) {
        return "Race2 camera GBX is missing its class chunks";
    }
    const u64 d = u64{chunks->settings} + ChunkIdSize;
    for (u32 i = 0; i < Race2SmootherCount; ++i) {
        if (!ReadCameraSmoother(view.file, d + SmootherSize * i, config.smoothers[i])) {
            return "Race2 camera GBX contains an invalid smoother";
        }
    }
    config.flyingLookRate = view.Real(d + 180);
    config.loadedAuxiliaryRate = view.Real(d + 184);
    config.airborneValidationMs = view.Nat(d + 188);
    config.flyingCameraMoveDelayMs = view.Nat(d + 192);
    config.flyingModeDelayMs = view.Nat(d + 196);
    config.steeringYawTriggerMs = view.Nat(d + 200);
    config.steeringRollTriggerMs = view.Nat(d + 204);
    config.steeringInactiveResetMs = view.Nat(d + 208);
    config.heightRate = view.Real(d + 212);
    config.fieldOfViewRate = view.Real(d + 216);

    const u32 curvesStart = static_cast<u32>(d + Race2SettingsSize);
    const std::array<std::vector<CurveKey>*, 3> curves = {&config.flyingLookCurve, &config.yawFromSpeedCurve,
                                                          &config.rollFromSpeedCurve};
    if (Failure failure = ReadCurves(view, curvesStart, chunks->tail, curves)) {
        return failure;
    }
    if (Failure failure = ReadRace2SpringTail(view.file, chunks->tail, config)) {
        return failure;
    }
    config.rollFromInput = view.Flag(u64{chunks->tail} + ChunkIdSize);
    return nullptr;
}

Failure ReadRace3(const FileView& view, Race3Config& config)
{
    const std::optional<ClassChunks> chunks = FindClassChunks(view, GameIds::Race3Camera::SettingsChunk,
                                                              GameIds::Race3Camera::TailChunk, Race3SettingsSize);
    if (!chunks) {
        return "Race3 camera GBX is missing its class chunks";
    }
    const u64 d = u64{chunks->settings} + ChunkIdSize;
    // The smoothers in the order they lie in the chunk; the first invalid one fails.
    const std::pair<u32, SmoothRealConfig*> smoothers[] = {
        {32, &config.reverse},        {44, &config.lowSpeedFlightTarget}, {56, &config.flyingDirectionBlend},
        {68, &config.flyingUpBlend},  {84, &config.flyingSpeedEffect},    {104, &config.flyingUpSpeedEffect},
        {116, &config.flyingLook},    {132, &config.flyingRadius},        {164, &config.gasFar},
        {176, &config.brakeFar},      {188, &config.steerFar},            {200, &config.turboFieldOfView},
        {212, &config.turboFar},      {224, &config.gearFar},             {236, &config.burningLook},
        {248, &config.burningRadius},
    };
    for (const auto& [offset, smoother] : smoothers) {
        if (!ReadCameraSmoother(view.file, d + offset, *smoother)) {
            return "Race3 camera GBX contains an invalid smoother";
        }
    }
    config.directionNormalRate = view.Real(d);
    config.up = view.Real(d + 4);
    config.far = view.Real(d + 8);
    config.airborneValidationMs = view.Nat(d + 12);
    config.steeringInactiveResetMs = view.Nat(d + 16);
    config.burningSteerDelayMs = view.Nat(d + 20);
    config.lowSpeedThreshold = view.Real(d + 24);
    config.veryLowSpeedThreshold = view.Real(d + 28);
    config.directionFlyingRate = view.Real(d + 80);
    config.upNormalRate = view.Real(d + 96);
    config.upFlyingRate = view.Real(d + 100);
    config.flyingLookRate = view.Real(d + 128);
    config.constantFlyingLookDownFactor = view.Real(d + 144);
    config.flyingDownSpringStiffness = view.Real(d + 148);
    config.flyingDownSpringDamping = view.Real(d + 152);
    config.radiusSpringStiffness = view.Real(d + 156);
    config.radiusSpringDamping = view.Real(d + 160);

    const u32 curvesStart = static_cast<u32>(d + Race3SettingsSize);
    const std::array<std::vector<CurveKey>*, 3> curves = {&config.speedModulationCurve, &config.flyingLookCurve,
                                                          &config.flyingDownCurve};
    if (Failure failure = ReadCurves(view, curvesStart, chunks->tail, curves)) {
        return failure;
    }
    config.collisionRadius = view.Real(u64{chunks->tail} + ChunkIdSize);
    return nullptr;
}

// The profile's defaults, then the file's values over them; the settings
// replace the profile's only when the whole file was read.
template <typename Config, typename ReadClass>
Failure ReadProfile(const FileView& view, float lensParameter1, float lensParameter2, ReadClass readClass,
                    std::optional<Config>& out)
{
    Config config;
    if (Failure failure = ReadCommonChunks(view, config.common)) {
        return failure;
    }
    config.common.lensParameter1 = lensParameter1;
    config.common.lensParameter2 = lensParameter2;
    if (Failure failure = readClass(view, config)) {
        return failure;
    }
    out = std::move(config);
    return nullptr;
}

Failure ReadCameraFile(const u8* bytes, u32 size, EnvironmentConfig& config)
{
    u32 classId = 0;
    u32 bodyOffset = 0;
    GbxHead head;
    // The chunks are searched in the stored bytes, so a compressed body cannot be read.
    if (!LocateGbxBody(bytes, size, classId, bodyOffset) || !ParseGbxHead(bytes, size, head) ||
        head.BodyIsCompressed()) {
        return "camera GBX header or reference table is invalid";
    }
    const ByteCursor file(bytes, size);
    const FileView view{file, bodyOffset};
    switch (classId) {
    case GameIds::RaceCamera::ClassId:
        return ReadProfile<RaceConfig>(view, 30.0f, 3.0f, ReadRace, config.race);
    case GameIds::Race2Camera::ClassId:
        return ReadProfile<Race2Config>(view, 30.0f, 3.0f, ReadRace2, config.race2);
    case GameIds::Race3Camera::ClassId:
        return ReadProfile<Race3Config>(view, 0.0f, 1.0f, ReadRace3, config.race3);
    default:
        return "GBX is not a supported ZirezOvori race camera";
    }
}

}  // namespace race_camera_gbx_detail

}  // namespace camera_gbx

bool ParseRaceCameraGbx(const void* data, u64 size, vantorel::camera::detail::EnvironmentConfig* config,
                        std::string* message)
{
    camera_gbx::Failure failure = "invalid camera GBX input";
    if (config != nullptr && data != nullptr && size <= std::numeric_limits<u32>::max()) {
        const auto* bytes = static_cast<const u8*>(data);
        failure = camera_gbx::race_camera_gbx_detail::ReadCameraFile(bytes, static_cast<u32>(size), *config);
    }
    if (failure != nullptr) {
        if (message != nullptr) {
            *message = failure;
        }
        return false;
    }
    return true;
}

}  // namespace DodoFormat

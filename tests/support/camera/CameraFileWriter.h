#pragma once

#include "engine/camera/RaceCameraConfig.h"
#include "engine/core/Types.h"

#include <array>
#include <optional>
#include <vector>

// Writes synthetic race camera files: the head and reference table, then a
// body that holds the chunks the camera reader looks for at the offsets
// their tables give, with zeros in the bytes it does not read.
namespace cameratest {

using vantorel::camera::detail::CurveKey;
using vantorel::camera::detail::Race2Config;
using vantorel::camera::detail::Race3Config;
using vantorel::camera::detail::RaceConfig;

// How one curve is serialized; the defaults give the well-formed form.
struct CurveForm {
    // The word after the root: the key chunk's id, whose count the reader
    // checks; with any other word the count is not checked.
    u32 keyMarker = 0x05002001u;
    std::optional<u32> keyCount;    // default: the key count
    std::optional<u32> valueCount;  // default: the key count
    // Extra bytes between the keys and the value marker.
    u32 gapAfterKeys = 0;
    // Values written; default: the keys' values.
    std::optional<u32> writtenValues;
};

std::vector<u8> SerializeCameraCurve(const std::vector<CurveKey>& keys, const CurveForm& form = {});

// Absolute offsets of the chunk ids (and curve roots) in a built file.
struct CameraFileLayout {
    u32 bodyOffset = 0;
    u32 commonChunk = 0;
    u32 targetChunk = 0;
    u32 settingsChunk = 0;
    // Race2 and Race3.
    u32 tailChunk = 0;
    std::array<u32, 3> curveRoots{};
};

struct CameraFile {
    std::vector<u8> bytes;
    CameraFileLayout layout;

    // Overwrites the word at an absolute offset.
    void PatchU32(u32 offset, u32 value);
    void PatchReal(u32 offset, float value);
};

struct CameraFileOptions {
    // Body bytes before the common chunk.
    std::vector<u8> bodyPrefix;
    // The format letters then say the body is compressed (it is not).
    bool markBodyCompressed = false;
    std::optional<u32> classId;
    // Race: the file ends right after the settings chunk's data, which is
    // cut to this many bytes.
    std::optional<u32> raceSettingsSize;
};

// The curves of each profile are serialized in their file order.
CameraFile BuildRaceCameraFile(const RaceConfig& config, const CameraFileOptions& options = {});
CameraFile BuildRace2CameraFile(const Race2Config& config, const CameraFileOptions& options = {});
CameraFile BuildRace3CameraFile(const Race3Config& config, const CameraFileOptions& options = {});

// Settings with a distinct value in every field the files store, and the
// lens values each profile's reader sets.
RaceConfig DistinctRaceConfig();
Race2Config DistinctRace2Config();
Race3Config DistinctRace3Config();

}  // namespace cameratest

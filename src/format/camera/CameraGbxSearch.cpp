#include "format/camera/CameraGbxSearch.h"

#include "format/archive/ids/FunctionIds.h"

#include <algorithm>
#include <bit>

namespace DodoFormat::camera_gbx {

namespace camera_gbx_search_detail {

// Keys and values of one curve; a count outside is refused before anything is allocated.
constexpr u32 MaxCurveKeyCount = 128;

}  // namespace camera_gbx_search_detail

u32 WordAt(const ByteCursor& file, u64 offset)
{
    u32 word = 0;
    if (offset <= file.Size()) {
        file.PeekNat32At(static_cast<u32>(offset), word);
    }
    return word;
}

float RealAt(const ByteCursor& file, u64 offset)
{
    return std::bit_cast<float>(WordAt(file, offset));
}

bool HasBytes(const ByteCursor& file, u64 offset, u64 count)
{
    return file.Data() != nullptr && offset <= file.Size() && count <= file.Size() - offset;
}

std::optional<u32> FindCameraChunkMarker(const ByteCursor& file, u32 id, u32 start, u32 end)
{
    const ByteCursor window(file.Data(), std::min(end, file.Size()), start);
    u32 found = 0;
    if (!window.FindWord([id](u32 word) { return word == id; }, found)) {
        return std::nullopt;
    }
    return found;
}

bool ReadCameraSmoother(const ByteCursor& file, u64 offset, vantorel::camera::detail::SmoothRealConfig& smoother)
{
    if (!HasBytes(file, offset, 12)) {
        return false;
    }
    smoother.delta = RealAt(file, offset);
    smoother.riseTimeMs = WordAt(file, offset + 4);
    smoother.fallTimeMs = WordAt(file, offset + 8);
    return smoother.riseTimeMs != 0 && smoother.fallTimeMs != 0;
}

std::optional<std::array<u32, 3>> FindCameraCurveRoots(const ByteCursor& file, u32 start, u32 end)
{
    std::array<u32, 3> roots{};
    u32 from = start;
    for (u32& root : roots) {
        const std::optional<u32> found = FindCameraChunkMarker(file, FunctionIds::Curve::ClassId, from, end);
        if (!found) {
            return std::nullopt;
        }
        root = *found;
        from = root + 4;
    }
    return roots;
}

Failure ReadCameraCurve(const ByteCursor& file, u32 root, u32 end,
                        std::vector<vantorel::camera::detail::CurveKey>* keys)
{
    if (keys == nullptr || !HasBytes(file, root, 4) || WordAt(file, root) != FunctionIds::Curve::ClassId ||
        end > file.Size() || root >= end) {
        return "camera GBX contains an invalid curve root";
    }
    const std::optional<u32> valueMarker = FindCameraChunkMarker(file, FunctionIds::Func::NameChunk, root + 4, end);
    const u64 v = valueMarker.value_or(0);
    if (!valueMarker || !HasBytes(file, v + 8, 4) || WordAt(file, v + 8) != FunctionIds::Curve::ValuesChunk) {
        return "camera GBX curve is missing its value chunk";
    }
    if (!HasBytes(file, v + 12, 4)) {
        return "camera GBX curve has a truncated value count";
    }
    const u32 count = WordAt(file, v + 12);
    if (count == 0 || count > camera_gbx_search_detail::MaxCurveKeyCount || !HasBytes(file, v + 16, u64{4} * count)) {
        return "camera GBX curve has an invalid value array";
    }
    const u64 r = root;
    if (!HasBytes(file, r + 4, 8)) {
        return "camera GBX curve has truncated key metadata";
    }
    // Without the key chunk's marker the positions still start at the same place.
    if (WordAt(file, r + 4) == FunctionIds::Func::PositionsChunk && WordAt(file, r + 8) != count) {
        return "camera GBX curve key/value counts differ";
    }
    const u64 firstKey = r + 12;
    if (!HasBytes(file, firstKey, u64{4} * count) || firstKey + u64{4} * count != v) {
        return "camera GBX curve key array is malformed";
    }
    keys->clear();
    keys->reserve(count);
    for (u64 i = 0; i < count; ++i) {
        keys->push_back({RealAt(file, firstKey + 4 * i), RealAt(file, v + 16 + 4 * i)});
    }
    return nullptr;
}

Failure ReadRace2SpringTail(const ByteCursor& file, u32 tailChunkOffset, vantorel::camera::detail::Race2Config& config)
{
    if (tailChunkOffset < 16 || !HasBytes(file, tailChunkOffset - 16, 16)) {
        return "Race2 camera GBX has a truncated spring tail";
    }
    const u64 springs = tailChunkOffset - 16;
    config.distanceSpringStiffness = RealAt(file, springs);
    config.distanceSpringDamping = RealAt(file, springs + 4);
    config.lookSpringStiffness = RealAt(file, springs + 8);
    config.lookSpringDamping = RealAt(file, springs + 12);
    return nullptr;
}

}  // namespace DodoFormat::camera_gbx

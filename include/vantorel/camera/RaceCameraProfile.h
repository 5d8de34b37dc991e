#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel::camera {

// The game's three race camera behaviours, each a camera class of its own.
enum class RaceCameraProfile : std::uint8_t {
    Race = 0,
    Race2 = 1,
    Race3 = 2,
};

struct RaceCameraProfileInfo {
    RaceCameraProfile profile = RaceCameraProfile::Race;
    // The root class of a camera file of this profile.
    std::uint32_t classId = 0;
    std::string_view className;
    std::optional<std::uint32_t> variantIndex;
};

// The row of the profile; a value outside the enumeration gives the Race row.
const RaceCameraProfileInfo& ProfileInfo(RaceCameraProfile profile) noexcept;

}  // namespace vantorel::camera

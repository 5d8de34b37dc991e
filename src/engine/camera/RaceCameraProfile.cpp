/*
 * Finds a profile's fixed description by using the enumerator's value as an index into a constant
 * table, so the rows must stay in the order of those values. A value of 3 or more falls back to
 * row 0, the Race entry, which keeps the lookup noexcept.
 */
#include "vantorel/camera/RaceCameraProfile.h"

#include "format/archive/ids/GameIds.h"

#include <array>

namespace vantorel::camera {

namespace race_camera_profile_detail {

namespace ids = DodoFormat::GameIds;

const std::array<RaceCameraProfileInfo, 3> Profiles = {{
    {RaceCameraProfile::Race, ids::RaceCamera::ClassId, "CGameControlCameraZirezOvoriRace", std::nullopt},
    {RaceCameraProfile::Race2, ids::Race2Camera::ClassId, "CGameControlCameraZirezOvoriRace2", 1u},
    {RaceCameraProfile::Race3, ids::Race3Camera::ClassId, "CGameControlCameraZirezOvoriRace3", 2u},
}};

}  // namespace race_camera_profile_detail

const RaceCameraProfileInfo& ProfileInfo(RaceCameraProfile profile) noexcept
{
    const auto index = static_cast<std::size_t>(profile);
    return race_camera_profile_detail::Profiles[index < race_camera_profile_detail::Profiles.size() ? index : 0];
}

}  // namespace vantorel::camera

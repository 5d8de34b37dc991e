#pragma once

#include "vantorel/camera/RaceCameraProfile.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace vantorel::camera {

namespace detail {
struct EnvironmentConfig;
class RaceCameraEnvironmentFactory;
}  // namespace detail

// The camera settings of every profile one camera pack provides, possibly
// several resources (variants) per profile. An immutable shared handle:
// copies share the settings, and any number of threads may read them. Empty
// when default-constructed or moved from.
class RaceCameraEnvironment {
public:
    RaceCameraEnvironment() noexcept = default;

    // False for an empty environment or a value outside the enumeration.
    bool HasProfile(RaceCameraProfile profile) const noexcept;
    // What the settings were read from; empty for an empty environment.
    std::string_view SourceName() const noexcept;
    std::size_t ResourceCount(RaceCameraProfile profile) const noexcept;
    // Empty past the count, for an empty environment or an unknown profile.
    std::string_view ResourceName(RaceCameraProfile profile, std::size_t resourceIndex) const noexcept;

private:
    friend class detail::RaceCameraEnvironmentFactory;

    explicit RaceCameraEnvironment(std::shared_ptr<const detail::EnvironmentConfig> config) noexcept;

    std::shared_ptr<const detail::EnvironmentConfig> config_;
};

}  // namespace vantorel::camera

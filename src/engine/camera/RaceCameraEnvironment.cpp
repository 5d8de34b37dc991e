/*
 * Keeps the camera settings behind a shared, immutable pointer and answers questions about them.
 * The factory fills the gaps between default settings and resource lists before the config is
 * frozen, so a resource count above zero is enough to show that a profile is present. An
 * environment without a config answers these queries with false, zero or an empty name, while the
 * factory's Config throws.
 */
#include "vantorel/camera/RaceCameraEnvironment.h"

#include "engine/camera/EnvironmentConfig.h"
#include "engine/camera/RaceCameraEnvironmentFactory.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace vantorel::camera {

namespace detail {

namespace race_camera_environment_detail {

template <typename Config>
void CompleteProfile(std::optional<Config>& settings, std::vector<ResourceConfig<Config>>& resources,
                     const std::string& sourceName)
{
    if (!settings && !resources.empty()) {
        settings = resources.back().config;
    }
    // At most one of the two steps acts, since the first needs a list that is not empty. Three
    // resources without defaults give the third one's settings and still three resources; defaults
    // alone give one resource named after the source. With neither, the profile stays absent.
    if (settings && resources.empty()) {
        resources.push_back({sourceName, *settings});
    }
}

}  // namespace race_camera_environment_detail

RaceCameraEnvironment RaceCameraEnvironmentFactory::Create(EnvironmentConfig config)
{
    using race_camera_environment_detail::CompleteProfile;
    CompleteProfile(config.race, config.raceResources, config.sourceName);
    CompleteProfile(config.race2, config.race2Resources, config.sourceName);
    CompleteProfile(config.race3, config.race3Resources, config.sourceName);
    // The move must come last, because each completion still reads config.sourceName.
    return RaceCameraEnvironment(std::make_shared<const EnvironmentConfig>(std::move(config)));
}

const EnvironmentConfig& RaceCameraEnvironmentFactory::Config(const RaceCameraEnvironment& environment)
{
    if (!environment.config_) {
        throw std::invalid_argument("race camera environment is empty");
    }
    return *environment.config_;
}

}  // namespace detail

RaceCameraEnvironment::RaceCameraEnvironment(std::shared_ptr<const detail::EnvironmentConfig> config) noexcept
    : config_(std::move(config))
{
}

bool RaceCameraEnvironment::HasProfile(RaceCameraProfile profile) const noexcept
{
    return ResourceCount(profile) != 0;
}

std::string_view RaceCameraEnvironment::SourceName() const noexcept
{
    // The view points into the shared config, so it must not outlive the last environment that
    // holds it.
    return config_ ? std::string_view(config_->sourceName) : std::string_view();
}

std::size_t RaceCameraEnvironment::ResourceCount(RaceCameraProfile profile) const noexcept
{
    if (!config_) {
        return 0;
    }
    return detail::VisitProfile(
        *config_, profile, [](const auto&, const auto& resources) { return resources.size(); },
        [] { return std::size_t{0}; });
}

std::string_view RaceCameraEnvironment::ResourceName(RaceCameraProfile profile,
                                                     std::size_t resourceIndex) const noexcept
{
    if (!config_) {
        return {};
    }
    return detail::VisitProfile(
        *config_, profile,
        [resourceIndex](const auto&, const auto& resources) {
            // An index past the end gives an empty name instead of reading outside the list.
            return resourceIndex < resources.size() ? std::string_view(resources[resourceIndex].sourceName)
                                                    : std::string_view();
        },
        [] { return std::string_view(); });
}

}  // namespace vantorel::camera

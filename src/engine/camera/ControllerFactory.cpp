/*
 * Builds the camera controller that belongs to a profile's settings. VisitProfile hands the
 * generic lambda settings of the profile's own type, and overload resolution on that type picks
 * the matching MakeController. Callers must be ready for a null result.
 */
#include "engine/camera/ControllerFactory.h"

#include "engine/camera/Race2Controller.h"
#include "engine/camera/Race3Controller.h"
#include "engine/camera/RaceController.h"

namespace vantorel::camera::detail {

namespace controller_factory_detail {

std::unique_ptr<Controller> MakeController(const RaceConfig& config)
{
    return std::make_unique<RaceController>(config);
}

std::unique_ptr<Controller> MakeController(const Race2Config& config)
{
    return std::make_unique<Race2Controller>(config);
}

std::unique_ptr<Controller> MakeController(const Race3Config& config)
{
    return std::make_unique<Race3Controller>(config);
}

}  // namespace controller_factory_detail

std::unique_ptr<Controller> CreateController(const EnvironmentConfig& config, RaceCameraProfile profile,
                                             std::optional<std::size_t> resourceIndex)
{
    return VisitProfile(
        config, profile,
        [&](const auto& settings, const auto& resources) -> std::unique_ptr<Controller> {
            if (resourceIndex) {
                // An index past the end does not fall back to the default settings: with two
                // resources, 0 and 1 work and 2 gives null.
                if (*resourceIndex >= resources.size()) {
                    return nullptr;
                }
                return controller_factory_detail::MakeController(resources[*resourceIndex].config);
            }
            if (!settings) {
                return nullptr;
            }
            return controller_factory_detail::MakeController(*settings);
        },
        []() -> std::unique_ptr<Controller> { return nullptr; });
}

}  // namespace vantorel::camera::detail

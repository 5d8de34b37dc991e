/*
 * Accepts a bundle only when solid, wheel contacts, materials and texture are all there, testing
 * materials before looking inside them.
 */
#include "format/assets/vehicle_assets/ReplayVehicleSourceBundle.h"

namespace DodoFormat {

bool ReplayVehicleSourceBundle::HasRequiredAssets() const
{
    if (!solid.IsComplete() || !vehicle.HasCompleteWheelContactSettings() || !vehicle.materials.has_value()) {
        return false;
    }
    const auto& texture = vehicle.materials->fakeContactTexture;
    return texture.has_value() && texture->HasExpectedShape();
}

}  // namespace DodoFormat

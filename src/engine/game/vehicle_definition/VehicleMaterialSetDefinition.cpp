/*
 * Checks a loaded material set before use: the texture first, then the list sizes, the material
 * numbers and last the remap entries. Nothing is changed or repaired, and the first failure ends
 * the check.
 */
#include "engine/game/vehicle_definition/VehicleMaterialSetDefinition.h"

#include "engine/core/math/FiniteValues.h"

#include <algorithm>
#include <limits>

bool VehicleMaterialDefinition::HasFiniteParameters() const
{
    return FiniteValues::All(blendableValues.x, blendableValues.y, blendableValues.z, blendableValues.w,
                             fakeContactPeriodX, fakeContactPeriodZ, fakeContactSpeedScale, fakeContactDepthMax,
                             feedbackSpeedDivisor, feedbackScale);
}

bool VehicleMaterialSetDefinition::IsValid() const
{
    // Positions in both lists are handled as u32, so a longer list could not be addressed.
    constexpr std::size_t MaximumCount = std::numeric_limits<u32>::max();
    if (!fakeContactTexture.has_value() || !fakeContactTexture->HasExpectedShape()) {
        return false;
    }
    if (materialIndexByNaturalId.empty() || materialIndexByNaturalId.size() > MaximumCount ||
        materials.size() > MaximumCount) {
        return false;
    }
    if (!std::all_of(materials.begin(), materials.end(),
                     [](const VehicleMaterialDefinition& material) { return material.HasFiniteParameters(); })) {
        return false;
    }
    // With three materials the entries may be 0 to 2. As the remap is not empty, an empty material
    // list fails here too.
    return std::all_of(materialIndexByNaturalId.begin(), materialIndexByNaturalId.end(),
                       [this](u32 index) { return index < materials.size(); });
}

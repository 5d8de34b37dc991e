/*
 * Collects the car's collision shapes in one list, where a body shape has no wheel role and a
 * wheel shape carries its own. Both adding methods go through Append, and their order of calls
 * fixes the indices that parent links refer to. Parent links are not checked on the way in, so
 * IsComplete is to be asked once all shapes are added.
 */
#include "engine/game/vehicle_definition/VehicleCollisionModelDefinition.h"

#include <new>
#include <utility>

bool VehicleCollisionModelDefinition::Append(VehicleCollisionShapeEntry entry)
{
    // Turns an allocation failure into false; push_back then leaves the list as it was, so earlier
    // shapes survive.
    try {
        entries_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool VehicleCollisionModelDefinition::AddBodyShape(const VehicleCollisionShapeDefinition& shape,
                                                   std::optional<u32> parentShapeIndex)
{
    return Append(VehicleCollisionShapeEntry{std::nullopt, parentShapeIndex, shape});
}

bool VehicleCollisionModelDefinition::SetWheelShape(VehicleCollisionRole role,
                                                    const VehicleCollisionShapeDefinition& shape,
                                                    std::optional<u32> parentShapeIndex)
{
    // Refusing a second shape keeps the lookup by role unambiguous.
    if (!IsVehicleWheelCollisionRole(role) || Shape(role) != nullptr) {
        return false;
    }
    return Append(VehicleCollisionShapeEntry{role, parentShapeIndex, shape});
}

const VehicleCollisionShapeDefinition* VehicleCollisionModelDefinition::Shape(VehicleCollisionRole role) const
{
    for (const VehicleCollisionShapeEntry& entry : entries_) {
        // An empty optional equals no role, so body shapes never match, and asking for BodyMain
        // gives null. The pointer returned goes into the vector, and a later addition may
        // invalidate it.
        if (entry.wheelRole == role) {
            return &entry.shape;
        }
    }
    return nullptr;
}

bool VehicleCollisionModelDefinition::IsComplete() const
{
    bool hasBody = false;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        const VehicleCollisionShapeEntry& entry = entries_[index];
        // Entry 2 may name parent 0 or 1, but not 2 or above. This also rules out cycles.
        if (entry.parentShapeIndex.has_value() && *entry.parentShapeIndex >= index) {
            return false;
        }
        hasBody = hasBody || !entry.wheelRole.has_value();
    }
    if (!hasBody) {
        return false;
    }
    for (VehicleCollisionRole role : {VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel,
                                      VehicleCollisionRole::RearLeftWheel, VehicleCollisionRole::RearRightWheel}) {
        if (Shape(role) == nullptr) {
            return false;
        }
    }
    return true;
}

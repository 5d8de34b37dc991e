#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/VehicleCollisionShapeEntry.h"

#include <optional>
#include <vector>

// The car's collision shapes, in the order of its solid file.
class VehicleCollisionModelDefinition {
public:
    // False only when memory runs out.
    bool AddBodyShape(const VehicleCollisionShapeDefinition& shape, std::optional<u32> parentShapeIndex);
    // False when the role is not a wheel role or already has a shape, or
    // when memory runs out.
    bool SetWheelShape(VehicleCollisionRole role, const VehicleCollisionShapeDefinition& shape,
                       std::optional<u32> parentShapeIndex);

    // The first shape carrying that role, or null.
    const VehicleCollisionShapeDefinition* Shape(VehicleCollisionRole role) const;
    const std::vector<VehicleCollisionShapeEntry>& ShapesInArchiveOrder() const { return entries_; }

    // Parents precede their children, a body shape exists and every wheel has a shape.
    bool IsComplete() const;

private:
    bool Append(VehicleCollisionShapeEntry entry);

    std::vector<VehicleCollisionShapeEntry> entries_;
};

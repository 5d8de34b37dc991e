#pragma once

#include "engine/game/vehicle_definition/VehicleCollisionRole.h"

#include <array>
#include <memory>

class CPlugTree;
class VehicleCollisionModelDefinition;

// The car's collision shapes as one plug tree, with the shape of each wheel
// role. The shape pointers point into the tree and stay valid for as long as
// whoever holds the tree keeps it.
class ReplayVehicleCollisionModel {
public:
    ReplayVehicleCollisionModel();
    ~ReplayVehicleCollisionModel();
    ReplayVehicleCollisionModel(const ReplayVehicleCollisionModel&) = delete;
    ReplayVehicleCollisionModel& operator=(const ReplayVehicleCollisionModel&) = delete;

    // False, with no tree and no shapes, for an incomplete definition, a
    // shape that is not a sphere, an ellipsoid or a box, a parent that is
    // not an earlier shape, or when memory runs out.
    bool Build(const VehicleCollisionModelDefinition& definition);
    // Null for a role no wheel shape carries: body shapes are not kept.
    CPlugTree* Shape(VehicleCollisionRole role) const;
    // Gives the tree away with collision enabled up its ancestry; the shape
    // pointers stay.
    std::unique_ptr<CPlugTree> ReleaseTree();

    const CPlugTree* Tree() const { return tree_.get(); }

private:
    void Clear();

    std::unique_ptr<CPlugTree> tree_;
    std::array<CPlugTree*, VehicleCollisionRolesInDetectorOrder.size()> shapes_{};
};

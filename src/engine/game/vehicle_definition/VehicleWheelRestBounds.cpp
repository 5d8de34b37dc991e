/*
 * Gathers the wheels' rest points into a box and sums their lowest heights, from which
 * CenterOfMass places the body's centre of mass.
 */
#include "engine/game/vehicle_definition/VehicleWheelRestBounds.h"

#include "engine/core/binary32/Binary32.h"

void VehicleWheelRestBounds::Add(const GmVec3& restPoint, float rollingRadius)
{
    const float bottomY = restPoint.y - rollingRadius;
    // Starting from the first point keeps the members' initial values out of the box.
    if (wheelCount_ == 0) {
        minimum_ = restPoint;
        maximum_ = restPoint;
        bottomYSum_ = bottomY;
        wheelCount_ = 1;
        return;
    }
    const auto widen = [](float& low, float& high, float value) {
        if (value < low) {
            low = value;
        }
        if (value > high) {
            high = value;
        }
    };
    widen(minimum_.x, maximum_.x, restPoint.x);
    widen(minimum_.y, maximum_.y, restPoint.y);
    widen(minimum_.z, maximum_.z, restPoint.z);
    bottomYSum_ = bottomYSum_ + bottomY;
    ++wheelCount_;
}

GmBoxAligned VehicleWheelRestBounds::Box() const
{
    GmBoxAligned box;
    box.SetMinMax(minimum_, maximum_);
    return box;
}

GmVec3 VehicleWheelRestBounds::CenterOfMass(float zHalfExtentScale, float yOffset) const
{
    const GmBoxAligned box = Box();
    GmVec3 center;
    center.x = box.center.x;
    // With z from -1 to 3 the centre is 1 and the half extent 2, so a scale of 0.5 gives 2.
    center.z = box.center.z + zHalfExtentScale * box.halfExtents.z;
    // Multiplying by the reciprocal can round differently from dividing the sum, so keep this
    // form. Lowest points of -0.1 and -0.3 average -0.2.
    center.y = (1.0f / Binary32::FromUnsignedInteger(wheelCount_)) * bottomYSum_ + yOffset;
    return center;
}

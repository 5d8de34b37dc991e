#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmVec3.h"

// What the car body's mass layout takes from its wheels, gathered wheel by
// wheel in index order: the box around their rest points and the sum of
// their lowest points. The car, the vehicle definition and the vehicle
// simulation all derive the body's centre of mass from here, so the three
// agree bit for bit.
class VehicleWheelRestBounds {
public:
    // The first wheel opens the box; later ones widen it where strictly
    // outside (a NaN component never widens it).
    void Add(const GmVec3& restPoint, float rollingRadius);

    u32 WheelCount() const { return wheelCount_; }
    // Centre and half extents of the rest points; only with a wheel added.
    GmBoxAligned Box() const;
    // x at the box centre; z moved by zHalfExtentScale half extents; y the
    // wheels' mean lowest point raised by yOffset. Only with a wheel added.
    GmVec3 CenterOfMass(float zHalfExtentScale, float yOffset) const;

private:
    GmVec3 minimum_;
    GmVec3 maximum_;
    float bottomYSum_ = 0.0f;
    u32 wheelCount_ = 0;
};

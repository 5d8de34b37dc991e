#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmVec3.h"

// What the car body's mass layout takes from its wheels, gathered wheel by
// wheel in index order: the box around their rest points and the sum of
// their lowest points. The car, the vehicle definition, the vehicle
// simulation and the GPU candidates all derive the body's centre of mass
// from here, so they agree bit for bit.
class VehicleWheelRestBounds {
public:
    // The first wheel opens the box; later ones widen it where strictly
    // outside (a NaN component never widens it).
    VANTOREL_HOST_DEVICE void Add(const GmVec3& restPoint, float rollingRadius)
    {
        const float bottomY = restPoint.y - rollingRadius;
        if (wheelCount_ == 0) {
            minimum_ = restPoint;
            maximum_ = restPoint;
            bottomYSum_ = bottomY;
            wheelCount_ = 1;
            return;
        }
        Widen(minimum_.x, maximum_.x, restPoint.x);
        Widen(minimum_.y, maximum_.y, restPoint.y);
        Widen(minimum_.z, maximum_.z, restPoint.z);
        bottomYSum_ = bottomYSum_ + bottomY;
        ++wheelCount_;
    }

    VANTOREL_HOST_DEVICE u32 WheelCount() const { return wheelCount_; }

    // Centre and half extents of the rest points; only with a wheel added.
    VANTOREL_HOST_DEVICE GmBoxAligned Box() const
    {
        GmBoxAligned box;
        box.SetMinMax(minimum_, maximum_);
        return box;
    }

    // x at the box centre; z moved by zHalfExtentScale half extents; y the
    // wheels' mean lowest point raised by yOffset. Only with a wheel added.
    VANTOREL_HOST_DEVICE GmVec3 CenterOfMass(float zHalfExtentScale, float yOffset) const
    {
        const GmBoxAligned box = Box();
        GmVec3 center;
        center.x = box.center.x;
        center.z = box.center.z + zHalfExtentScale * box.halfExtents.z;
        // Exact: a car has far fewer than 2^24 wheels.
        center.y = (1.0f / Binary32::NarrowDouble(static_cast<double>(wheelCount_))) * bottomYSum_ + yOffset;
        return center;
    }

private:
    VANTOREL_HOST_DEVICE static void Widen(float& low, float& high, float value)
    {
        if (value < low) {
            low = value;
        }
        if (value > high) {
            high = value;
        }
    }

    GmVec3 minimum_;
    GmVec3 maximum_;
    float bottomYSum_ = 0.0f;
    u32 wheelCount_ = 0;
};

/*
 * Evaluates force fields at a point and ties them to a zone. The zone sets the back-pointer, so
 * SetZone and the destructor go through its AddField and RemoveField instead of writing zone_.
 */
#include "engine/physics/world/CHmsForceField.h"

#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/world/CHmsZone.h"

CHmsForceField::~CHmsForceField()
{
    if (zone_ != nullptr) {
        zone_->RemoveField(this);
    }
}

int CHmsForceField::GetValue(const GmVec3&, GmVec3&) const
{
    return 0;
}

void CHmsForceField::SetZone(CHmsZone* zone, const GmIso4&)
{
    if (zone == zone_) {
        return;
    }
    if (zone_ != nullptr) {
        zone_->RemoveField(this);
    }
    if (zone != nullptr) {
        zone->AddField(this);
    }
}

void CHmsForceFieldUniform::Configure(bool hasValue, const GmVec3& value)
{
    hasValue_ = hasValue;
    value_ = value;
}

int CHmsForceFieldUniform::GetValue(const GmVec3&, GmVec3& out) const
{
    if (!hasValue_) {
        return 0;
    }
    out = value_;
    return 1;
}

void CHmsForceFieldBall::Configure(const GmVec3& center, float radius, float strength)
{
    center_ = center;
    radius_ = radius;
    strength_ = strength;
    ComputeBoundingBox();
}

void CHmsForceFieldBall::ComputeBoundingBox()
{
    // Centred on the origin, not on center_: radius 2 spans -2 to 2 on each axis.
    bounds_ = GmBoxAligned::FromCenterHalfExtents({}, {radius_, radius_, radius_});
}

int CHmsForceFieldBall::GetValue(const GmVec3& position, GmVec3& out) const
{
    const GmVec3 d = GmMath::Subtract(center_, position);
    const float distanceSquared = (d.z * d.z + d.x * d.x) + d.y * d.y;
    // Strict on both sides: nothing on the sphere and nothing at the centre.
    if (!(radius_ * radius_ > distanceSquared)) {
        return 0;
    }
    // Keeps the division below away from zero.
    if (!(distanceSquared > PhysicsTolerance::ForceFieldDistanceSquared)) {
        return 0;
    }
    // d points to the centre, so the minus sign turns the push outward. At distance 2 with
    // strength 4, k is -1 and the result has length 2, which is 4 / 2.
    const float k = (-strength_) / distanceSquared;
    out = GmMath::Scale(d, k);
    return 1;
}

#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"

class CHmsZone;

// A field that yields a force per unit of scaled mass at a position. The
// zone that holds it keeps the back-pointer; whoever created the field keeps
// it alive while it is in a zone.
class CHmsForceField {
public:
    CHmsForceField() = default;
    CHmsForceField(const CHmsForceField&) = delete;
    CHmsForceField& operator=(const CHmsForceField&) = delete;
    // Leaves its zone first.
    virtual ~CHmsForceField();

    // 1 with the value written to out; 0 (out untouched) where the field
    // gives nothing.
    virtual int GetValue(const GmVec3& position, GmVec3& out) const;
    // Moves the field to zone (null: out of every zone); the location is
    // not used by the field kinds here.
    virtual void SetZone(CHmsZone* zone, const GmIso4& location);

    CHmsZone* OwningZone() const { return zone_; }

private:
    friend class CHmsZone;
    CHmsZone* zone_ = nullptr;
};

// The same vector everywhere, when it has one; gravity is such a field.
class CHmsForceFieldUniform : public CHmsForceField {
public:
    CHmsForceFieldUniform() = default;

    void Configure(bool hasValue, const GmVec3& value);
    int GetValue(const GmVec3& position, GmVec3& out) const override;

    bool HasValue() const { return hasValue_; }
    const GmVec3& Value() const { return value_; }

private:
    bool hasValue_ = false;
    GmVec3 value_{0.0f, -9.81f, 0.0f};
};

// Inside a sphere, a push away from its centre of strength over distance.
class CHmsForceFieldBall : public CHmsForceField {
public:
    CHmsForceFieldBall() { ComputeBoundingBox(); }

    void Configure(const GmVec3& center, float radius, float strength);
    void ComputeBoundingBox();
    int GetValue(const GmVec3& position, GmVec3& out) const override;

    const GmVec3& Center() const { return center_; }
    float Radius() const { return radius_; }
    float Strength() const { return strength_; }
    const GmBoxAligned& Bounds() const { return bounds_; }

private:
    GmVec3 center_;
    float radius_ = 2.0f;
    float strength_ = 1.0f;
    GmBoxAligned bounds_;
};

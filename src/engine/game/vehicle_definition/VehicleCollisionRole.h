#pragma once

#include "engine/core/Types.h"

#include <array>

enum class VehicleCollisionRole : u8 {
    BodyLongitudinal = 0,
    BodyMain = 1,
    BodyRear = 2,
    BodyFront = 3,
    FrontLeftWheel = 4,
    FrontRightWheel = 5,
    RearLeftWheel = 6,
    RearRightWheel = 7,
};

constexpr bool IsVehicleWheelCollisionRole(VehicleCollisionRole role)
{
    return role >= VehicleCollisionRole::FrontLeftWheel && role <= VehicleCollisionRole::RearRightWheel;
}

// The roles in the order the vehicle's collision detection visits them.
inline constexpr std::array<VehicleCollisionRole, 8> VehicleCollisionRolesInDetectorOrder{
    VehicleCollisionRole::BodyLongitudinal, VehicleCollisionRole::BodyMain,      VehicleCollisionRole::BodyRear,
    VehicleCollisionRole::BodyFront,        VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel,
    VehicleCollisionRole::RearLeftWheel,    VehicleCollisionRole::RearRightWheel};

// The role's place in that order; the order's size for any other value.
constexpr u32 VehicleCollisionRoleIndex(VehicleCollisionRole role)
{
    const auto index = static_cast<u32>(role);
    constexpr auto count = static_cast<u32>(VehicleCollisionRolesInDetectorOrder.size());
    return index < count ? index : count;
}

// The role of wheel i in the canonical wheel order (front-left, front-right,
// rear-right, rear-left; the roles list rear-left first); BodyMain for any
// other index.
constexpr VehicleCollisionRole VehicleWheelCollisionRole(u32 wheelIndex)
{
    switch (wheelIndex) {
    case 0:
        return VehicleCollisionRole::FrontLeftWheel;
    case 1:
        return VehicleCollisionRole::FrontRightWheel;
    case 2:
        return VehicleCollisionRole::RearRightWheel;
    case 3:
        return VehicleCollisionRole::RearLeftWheel;
    default:
        return VehicleCollisionRole::BodyMain;
    }
}

#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/DoubleInverseTrig.h"
#include "engine/core/binary32/DoubleSqrt.h"
#include "simulation/search_arithmetic/ConditionMachine.h"
#include "simulation/search_arithmetic/ConditionValueCodes.h"

// What each value code of a condition program reads, for the CPU search and
// the GPU's scoring alike: both fill a ConditionCar per tick (from the
// sandbox's view, or from a candidate's state) and read it with this code,
// so equal cars give equal values to the bit.
namespace vantorel::simulation::gpu_kernels {

struct ConditionFloats {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The car at one tick, in the car's own single precision.
struct ConditionCar {
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    float rotationW = 1.0f;
    ConditionFloats position;
    ConditionFloats linearSpeed;
    ConditionFloats localSpeed;
    ConditionFloats angularSpeed;
    bool freeWheeling = false;
    bool lateralContact = false;
    bool sliding = false;
    s32 gear = 0;
    float rpm = 0.0f;
    float turningRate = 0.0f;
    u32 turboType = 0;
    float turboBoostFactor = 0.0f;
    bool wheelContact[4]{};
    bool wheelSliding[4]{};
    u16 wheelSurface[4]{};
    u32 checkpointCount = 0;
};

// The search's own values: wall-clock seconds on one clock.
struct ConditionSearchValues {
    u64 iterations = 0;
    double lastImprovementTimeSeconds = 0.0;
    double lastRestartTimeSeconds = 0.0;
    double currentTimeSeconds = 0.0;
};

namespace condition_values_detail {

// A program's words carry the codes as numbers; the wheels' codes are four
// in a row from each of these.
inline constexpr u32 WheelGroundContact0 = static_cast<u32>(ConditionValueCode::WheelGroundContact0);
inline constexpr u32 WheelSliding0 = static_cast<u32>(ConditionValueCode::WheelSliding0);
inline constexpr u32 WheelSurface0 = static_cast<u32>(ConditionValueCode::WheelSurface0);

inline constexpr double HalfPi = 1.5707963267948966;

VANTOREL_HOST_DEVICE inline double Widen(float value)
{
    return static_cast<double>(value);
}

VANTOREL_HOST_DEVICE inline double Flag(bool set)
{
    return set ? 1.0 : 0.0;
}

VANTOREL_HOST_DEVICE inline ConditionVector Widen(const ConditionFloats& v)
{
    return {Widen(v.x), Widen(v.y), Widen(v.z)};
}

VANTOREL_HOST_DEVICE inline double Length(const ConditionFloats& vector)
{
    const ConditionVector v = Widen(vector);
    return binary32_detail::DoubleSqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}

// The angles of the orientation quaternion; the sums of products stay in
// single precision, as the car's own arithmetic would give them.
VANTOREL_HOST_DEVICE inline double YawOf(const ConditionCar& car)
{
    const float sine = car.rotationW * car.rotationZ + car.rotationY * car.rotationX;
    const float cosine = car.rotationZ * car.rotationZ + car.rotationY * car.rotationY;
    return binary32_detail::DoubleAtan2(2.0 * Widen(sine), 1.0 - 2.0 * Widen(cosine));
}

VANTOREL_HOST_DEVICE inline double PitchOf(const ConditionCar& car)
{
    const double sine = 2.0 * Widen(car.rotationW * car.rotationY - car.rotationZ * car.rotationX);
    const bool negative = (BitCast<u64>(sine) >> 63) != 0;
    const double magnitude = negative ? -sine : sine;
    return magnitude < 1.0 ? binary32_detail::DoubleAsin(sine) : negative ? -HalfPi : HalfPi;
}

VANTOREL_HOST_DEVICE inline double RollOf(const ConditionCar& car)
{
    const float sine = car.rotationZ * car.rotationY + car.rotationW * car.rotationX;
    const float cosine = car.rotationX * car.rotationX + car.rotationY * car.rotationY;
    return binary32_detail::DoubleAtan2(2.0 * Widen(sine), 1.0 - 2.0 * Widen(cosine));
}

}  // namespace condition_values_detail

VANTOREL_HOST_DEVICE inline bool IsConditionVectorCode(u32 value)
{
    return value <= static_cast<u32>(ConditionValueCode::PreviousAngularVelocity);
}

// The vector codes; any other reads the zero vector.
VANTOREL_HOST_DEVICE inline ConditionVector ReadConditionCarVector(u32 value, const ConditionCar& previous,
                                                                   const ConditionCar& current)
{
    using namespace condition_values_detail;
    using enum ConditionValueCode;
    switch (static_cast<ConditionValueCode>(value)) {
    case Position: return Widen(current.position);
    case PreviousPosition: return Widen(previous.position);
    case Velocity: return Widen(current.linearSpeed);
    case PreviousVelocity: return Widen(previous.linearSpeed);
    case LocalVelocity: return Widen(current.localSpeed);
    case PreviousLocalVelocity: return Widen(previous.localSpeed);
    case AngularVelocity: return Widen(current.angularSpeed);
    case PreviousAngularVelocity: return Widen(previous.angularSpeed);
    default: return {};
    }
}

// The scalar codes; an unknown code reads 0.
VANTOREL_HOST_DEVICE inline double ReadConditionCarScalar(u32 value, const ConditionCar& previous,
                                                          const ConditionCar& current,
                                                          const ConditionSearchValues& search)
{
    using namespace condition_values_detail;
    if (value >= WheelGroundContact0 && value < WheelGroundContact0 + 4) {
        return Flag(current.wheelContact[value - WheelGroundContact0]);
    }
    if (value >= WheelSliding0 && value < WheelSliding0 + 4) {
        return Flag(current.wheelSliding[value - WheelSliding0]);
    }
    if (value >= WheelSurface0 && value < WheelSurface0 + 4) {
        return static_cast<double>(current.wheelSurface[value - WheelSurface0]);
    }
    using enum ConditionValueCode;
    switch (static_cast<ConditionValueCode>(value)) {
    case Yaw: return YawOf(current);
    case Pitch: return PitchOf(current);
    case Roll: return RollOf(current);
    case PreviousYaw: return YawOf(previous);
    case PreviousPitch: return PitchOf(previous);
    case PreviousRoll: return RollOf(previous);
    case Speed: return Length(current.linearSpeed);
    case PreviousSpeed: return Length(previous.linearSpeed);
    case LocalSpeed: return Length(current.localSpeed);
    case PreviousLocalSpeed: return Length(previous.localSpeed);
    case FreeWheeling: return Flag(current.freeWheeling);
    case LateralContact: return Flag(current.lateralContact);
    case Sliding: return Flag(current.sliding);
    case Gear: return static_cast<double>(current.gear);
    case Rpm: return Widen(current.rpm);
    case TurningRate: return Widen(current.turningRate);
    case TurboType: return static_cast<double>(current.turboType);
    case TurboBoostFactor: return Widen(current.turboBoostFactor);
    case Iterations: return static_cast<double>(search.iterations);
    case LastImprovementTime: return search.lastImprovementTimeSeconds;
    case LastRestartTime: return search.lastRestartTimeSeconds;
    case CurrentTime: return search.currentTimeSeconds;
    case CheckpointCount: return static_cast<double>(current.checkpointCount);
    default: return 0.0;
    }
}

// The values a condition program runs on at one tick (RunConditionProgram).
struct ConditionCarValues {
    const ConditionCar* previous = nullptr;
    const ConditionCar* current = nullptr;
    ConditionSearchValues search;

    VANTOREL_HOST_DEVICE bool IsVector(u32 value) const { return IsConditionVectorCode(value); }
    VANTOREL_HOST_DEVICE double Scalar(u32 value) const
    {
        return ReadConditionCarScalar(value, *previous, *current, search);
    }
    VANTOREL_HOST_DEVICE ConditionVector Vector(u32 value) const
    {
        return ReadConditionCarVector(value, *previous, *current);
    }
};

}  // namespace vantorel::simulation::gpu_kernels

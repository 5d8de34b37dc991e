#include "search/condition/ConditionStateValues.h"

#include <cmath>

namespace quenwick {

namespace condition_state_values_detail {

using vantorel::Vector3;
using vantorel::experimental::PhysicsSandboxCarState;

constexpr double kHalfPi = 1.5707963267948966;

double Widen(float value) { return static_cast<double>(value); }

double Flag(bool set) { return set ? 1.0 : 0.0; }

ConditionVector Widen(const Vector3& vector) { return {Widen(vector.x), Widen(vector.y), Widen(vector.z)}; }

double Length(const Vector3& vector)
{
    const ConditionVector v = Widen(vector);
    return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}

// The angles of the orientation quaternion. The sums of products stay in
// single precision, as the car's own arithmetic would give them.
double Yaw(const PhysicsSandboxCarState& car)
{
    const float sine = car.rotationW * car.rotationZ + car.rotationY * car.rotationX;
    const float cosine = car.rotationZ * car.rotationZ + car.rotationY * car.rotationY;
    return std::atan2(2.0 * Widen(sine), 1.0 - 2.0 * Widen(cosine));
}

double Pitch(const PhysicsSandboxCarState& car)
{
    const double sine = 2.0 * Widen(car.rotationW * car.rotationY - car.rotationZ * car.rotationX);
    return std::fabs(sine) < 1.0 ? std::asin(sine) : std::copysign(kHalfPi, sine);
}

double Roll(const PhysicsSandboxCarState& car)
{
    const float sine = car.rotationZ * car.rotationY + car.rotationW * car.rotationX;
    const float cosine = car.rotationX * car.rotationX + car.rotationY * car.rotationY;
    return std::atan2(2.0 * Widen(sine), 1.0 - 2.0 * Widen(cosine));
}

}  // namespace condition_state_values_detail

ConditionVector ReadConditionVector(std::uint32_t value,
                                    const vantorel::experimental::PhysicsSandboxStateView& previous,
                                    const vantorel::experimental::PhysicsSandboxStateView& current) noexcept
{
    using condition_state_values_detail::Widen;
    using V = CudaSearchConditionValue;
    switch (static_cast<V>(value)) {
    case V::Position: return Widen(current.car.position);
    case V::PreviousPosition: return Widen(previous.car.position);
    case V::Velocity: return Widen(current.car.linearSpeed);
    case V::PreviousVelocity: return Widen(previous.car.linearSpeed);
    case V::LocalVelocity: return Widen(current.car.localSpeed);
    case V::PreviousLocalVelocity: return Widen(previous.car.localSpeed);
    case V::AngularVelocity: return Widen(current.car.angularSpeed);
    case V::PreviousAngularVelocity: return Widen(previous.car.angularSpeed);
    default: return {};
    }
}

double ReadConditionScalar(std::uint32_t value,
                           const vantorel::experimental::PhysicsSandboxStateView& previous,
                           const vantorel::experimental::PhysicsSandboxStateView& current,
                           const ConditionEvaluationContext& context) noexcept
{
    using namespace condition_state_values_detail;
    using V = CudaSearchConditionValue;
    const PhysicsSandboxCarState& car = current.car;
    const std::uint32_t wheelContact = static_cast<std::uint32_t>(V::WheelGroundContact0);
    const std::uint32_t wheelSliding = static_cast<std::uint32_t>(V::WheelSliding0);
    const std::uint32_t wheelSurface = static_cast<std::uint32_t>(V::WheelSurface0);
    if (value >= wheelContact && value < wheelContact + 4) {
        return Flag(car.wheelContact[value - wheelContact]);
    }
    if (value >= wheelSliding && value < wheelSliding + 4) {
        return Flag(car.wheelSliding[value - wheelSliding]);
    }
    if (value >= wheelSurface && value < wheelSurface + 4) {
        return static_cast<double>(car.wheelSurface[value - wheelSurface]);
    }
    switch (static_cast<V>(value)) {
    case V::Yaw: return Yaw(car);
    case V::Pitch: return Pitch(car);
    case V::Roll: return Roll(car);
    case V::PreviousYaw: return Yaw(previous.car);
    case V::PreviousPitch: return Pitch(previous.car);
    case V::PreviousRoll: return Roll(previous.car);
    case V::Speed: return Length(car.linearSpeed);
    case V::PreviousSpeed: return Length(previous.car.linearSpeed);
    case V::LocalSpeed: return Length(car.localSpeed);
    case V::PreviousLocalSpeed: return Length(previous.car.localSpeed);
    case V::FreeWheeling: return Flag(car.freeWheeling);
    case V::LateralContact: return Flag(car.lateralContact);
    case V::Sliding: return Flag(car.sliding);
    case V::Gear: return static_cast<double>(car.gear);
    case V::Rpm: return Widen(car.rpm);
    case V::TurningRate: return Widen(car.turningRate);
    case V::TurboType: return static_cast<double>(car.turboType);
    case V::TurboBoostFactor: return Widen(car.turboBoostFactor);
    case V::Iterations: return static_cast<double>(context.iterations);
    case V::LastImprovementTime: return context.lastImprovementTimeSeconds;
    case V::LastRestartTime: return context.lastRestartTimeSeconds;
    case V::CurrentTime: return context.currentTimeSeconds;
    case V::CheckpointCount: return static_cast<double>(current.checkpointsCollected);
    default: return 0.0;
    }
}

}  // namespace quenwick

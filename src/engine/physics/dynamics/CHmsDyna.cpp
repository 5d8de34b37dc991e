/*
 * Places one rigid body, applies forces and impulses to it, and saves and restores its whole
 * dynamics. Forces, impulses and speeds go to the current state, while placement and type changes
 * reach the write state as well. Calls in body axes turn their vectors by the current rotation and
 * hand them to the world-axis versions. Around collision handling, DoPreCollisionDynamic
 * integrates and empties the replacement queue, and DoPostCollisionDynamic later shifts the
 * position by the merge of what was queued since.
 */
#include "engine/physics/dynamics/CHmsDyna.h"

#include "engine/core/math/GmMath.h"
#include "engine/physics/dynamics/ImpulseSolveMath.h"
#include "engine/physics/geometry/PoseRotation.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace hms_dyna_detail {

// The world inverse inertia of a body placed with rotation r: (r x B) then
// by the transpose of r. The integrator groups the same product differently.
GmMat3 PlacedInverseInertia(const GmMat3& r, const GmMat3& bodyInverseInertia)
{
    GmMat3 inertia;
    inertia.SetMult(r, bodyInverseInertia);
    inertia.MultTranspose(r);
    return inertia;
}

}  // namespace hms_dyna_detail

void CHmsDyna::SetDynamicType(EDynamicType type)
{
    dynamicType_ = type;
    // The temporary state is left out, so a later CopyTempToState brings its old angular speed and
    // torque back into the write state.
    for (CHmsStateDyna* state : {&writeState_, &currentState_}) {
        state->angularSpeed = {};
        state->torque = {};
    }
}

void CHmsDyna::Reset()
{
    // Mass parameters stay, and so do pose and inertia, since a state's Reset clears only its
    // motion fields.
    tempState_.Reset();
    writeState_.Reset();
    currentState_.Reset();
    pendingCollisionReplacements_.clear();
    maxAngularSpeed_.reset();
    isDynamicActive_ = false;
    dynamicType_ = EDynamicType_LinearOnly;
}

void CHmsDyna::ResetMotionStates()
{
    currentState_.Reset();
    writeState_.Reset();
    tempState_.Reset();
}

void CHmsDyna::SetLocation(const GmIso4& location)
{
    const GmIso4 pose = location;
    GmQuat quat;
    quat.Set(pose.rotation);
    // Derived from the parameters as they are now; changing bodyInertiaLike afterwards does not by
    // itself refresh the inertia stored in the states.
    const GmMat3 inertia = hms_dyna_detail::PlacedInverseInertia(pose.rotation, dynaParams_.bodyInertiaLike);
    for (CHmsStateDyna* state : {&writeState_, &currentState_}) {
        state->rotationQuat = quat;
        state->rotation = pose.rotation;
        state->position = pose.translation;
        state->inverseInertiaWorld = inertia;
    }
}

void CHmsDyna::SetTranslation(const GmVec3& translation)
{
    GmIso4 location;
    // The rotation comes from the current state, so the write state takes over that orientation
    // too, not just the new position.
    location.Set(currentState_.rotation, translation);
    SetLocation(location);
}

void CHmsDyna::RotateOf(const GmMat3& rotation)
{
    SetLocation(TurnedPose(rotation, currentState_.rotation, currentState_.position));
}

void CHmsDyna::AddForce(const GmVec3& force, const GmVec3& point)
{
    // Unlike an impulse, a force neither activates the body nor checks its type; it accumulates on
    // a frozen one too.
    AddForceAbout(force, point, WorldCenterOfMass());
}

void CHmsDyna::AddLocalForce(const GmVec3& force)
{
    AddForce(LocalDirectionToWorld(force));
}

void CHmsDyna::AddLocalForce(const GmVec3& force, const GmVec3& point)
{
    AddForce(LocalDirectionToWorld(force), LocalPointToWorld(point));
}

void CHmsDyna::SetLocalForce(const GmVec3& force)
{
    SetForce(LocalDirectionToWorld(force));
}

GmVec3 CHmsDyna::GetLocalForce() const
{
    // The transpose undoes the rotation only while the matrix is orthonormal.
    return WorldDirectionToLocal(currentState_.force);
}

void CHmsDyna::SetLocalTorque(const GmVec3& torque)
{
    SetTorque(LocalDirectionToWorld(torque));
}

void CHmsDyna::AddLocalTorque(const GmVec3& torque)
{
    AddTorque(LocalDirectionToWorld(torque));
}

void CHmsDyna::AddLocalImpulse(const GmVec3& impulse)
{
    AddImpulse(LocalDirectionToWorld(impulse));
}

void CHmsDyna::AddLocalImpulse(const GmVec3& impulse, const GmVec3& point)
{
    AddImpulse(LocalDirectionToWorld(impulse), LocalPointToWorld(point));
}

void CHmsDyna::SetLocalLinearSpeed(const GmVec3& speed)
{
    SetLinearSpeed(LocalDirectionToWorld(speed));
}

void CHmsDyna::SetLocalAngularSpeed(const GmVec3& speed)
{
    SetAngularSpeed(LocalDirectionToWorld(speed));
}

GmVec3 CHmsDyna::GetLocalAngularSpeed() const
{
    return WorldDirectionToLocal(currentState_.angularSpeed);
}

void CHmsDyna::AddImpulse(const GmVec3& impulse)
{
    // Tested before Activate, so an impulse cannot wake a frozen body.
    if (dynamicType_ == EDynamicType_Frozen) {
        return;
    }
    Activate();
    // The mass must not be zero. With mass 4, an impulse of 10 changes the speed by 10 * 0.25 =
    // 2.5.
    const GmVec3 change = GmMath::Scale(impulse, InverseMass());
    currentState_.linearSpeed = GmMath::Add(currentState_.linearSpeed, change);
}

void CHmsDyna::AddImpulse(const GmVec3& impulse, const GmVec3& point)
{
    if (dynamicType_ == EDynamicType_Frozen) {
        return;
    }
    // Copied first because either reference may point into the current state, such as the one
    // GetLinearSpeed returns, and the linear part below writes there.
    const GmVec3 i = impulse;
    const GmVec3 p = point;
    AddImpulse(i);
    if (dynamicType_ != EDynamicType_FullAngularDynamics) {
        return;
    }
    const GmVec3 arm = GmMath::Subtract(p, WorldCenterOfMass());
    // An arm of (2, 0, 0) and an impulse of (0, 10, 0) cross to (0, 0, 20); an inverse inertia of
    // 0.5 on the diagonal makes that (0, 0, 10) of angular speed.
    const GmVec3 change = GmMath::TransformDirection(currentState_.inverseInertiaWorld, GmMath::Cross(arm, i));
    currentState_.angularSpeed = GmMath::Add(currentState_.angularSpeed, change);
}

float CHmsDyna::AngularEffectiveMassTermForSolveImpulse(const GmVec3& contactPoint, const GmVec3& direction,
                                                        int sideB) const
{
    return impulse_solve_math::AngularEffectiveMassTerm(contactPoint, WorldCenterOfMass(),
                                                        currentState_.inverseInertiaWorld, InverseMass(), direction,
                                                        sideB);
}

void CHmsDyna::AddReplacement(const GmVec3& replacement)
{
    AddReplacementInline(replacement);
}

void CHmsDyna::ApplyReplacement(const GmVec3& replacement)
{
    currentState_.position = GmMath::Add(currentState_.position, replacement);
}

void CHmsDyna::DoPostCollisionDynamic()
{
    // The queue is only read, so a second call before it is cleared would merge and apply the same
    // entries again.
    GmVec3 replacement;
    ComputeSynthetizedReplacement(replacement);
    ApplyReplacement(replacement);
}

void CHmsDyna::DoPreCollisionDynamic(float dt)
{
    // A snapshot, because IntegrateStep takes both states by reference and could otherwise read
    // fields it had already overwritten.
    const CHmsStateDyna source = currentState_;
    IntegrateStep(source, currentState_, dt);
    ClearCollisionReplacements();
}

CHmsDyna::RuntimeClone CHmsDyna::CaptureRuntimeClone() const
{
    RuntimeClone clone;
    CaptureRuntimeClone(clone);
    return clone;
}

void CHmsDyna::CaptureRuntimeClone(RuntimeClone& clone) const
{
    clone.maxAngularSpeed = maxAngularSpeed_;
    clone.dynaParams = dynaParams_;
    clone.tempState = tempState_;
    clone.writeState = writeState_;
    clone.currentState = currentState_;
    clone.pendingCollisionReplacements = pendingCollisionReplacements_;
    clone.isDynamicActive = isDynamicActive_;
    clone.dynamicType = dynamicType_;
}

bool CHmsDyna::PrepareRuntimeCloneRestore(const RuntimeClone& clone)
{
    try {
        // Done ahead because the copying restore is noexcept: running out of memory there would
        // end the program, while here it can still be reported.
        pendingCollisionReplacements_.reserve(clone.pendingCollisionReplacements.size());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void CHmsDyna::RestoreRuntimeClone(const RuntimeClone& clone) noexcept
{
    RestoreRuntimeCloneExceptReplacements(clone);
    // Relies on the capacity reserved by PrepareRuntimeCloneRestore; with enough room, the
    // assignment copies the elements without allocating.
    pendingCollisionReplacements_ = clone.pendingCollisionReplacements;
}

void CHmsDyna::RestoreRuntimeClone(RuntimeClone&& clone) noexcept
{
    RestoreRuntimeCloneExceptReplacements(clone);
    // Swapping needs no allocation, so no reserve is required first; the clone is left holding
    // this body's former queue.
    pendingCollisionReplacements_.swap(clone.pendingCollisionReplacements);
}

void CHmsDyna::RestoreRuntimeCloneExceptReplacements(const RuntimeClone& clone) noexcept
{
    maxAngularSpeed_ = clone.maxAngularSpeed;
    dynaParams_ = clone.dynaParams;
    tempState_ = clone.tempState;
    writeState_ = clone.writeState;
    currentState_ = clone.currentState;
    isDynamicActive_ = clone.isDynamicActive;
    dynamicType_ = clone.dynamicType;
}

#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmQuat.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDynaParams.h"

#include <optional>
#include <vector>

// The rigid-body dynamics of one corpus: mass properties, three copies of
// the body state and the pending collision replacements.
//
// The physics step works on the current state; the write state is what the
// corpus reports as its location (refreshed at every force computation, and
// set back to the pre-tick state after the corpus's last substep); the
// temporary state keeps the state from before the substeps of a tick.
//
// Everything is binary32, rounded after each operation, in the order written.
class CHmsDyna {
public:
    enum EDynamicType : u32 {
        // Translation only; the orientation is kept.
        EDynamicType_LinearOnly = 0,
        EDynamicType_FullAngularDynamics = 1,
        // Integration copies the state; impulses are ignored.
        EDynamicType_Frozen = 2,
    };

    // One body state, in world axes. Copied always as a whole record.
    struct CHmsStateDyna {
        GmQuat rotationQuat;
        // Kept equal to the quaternion's matrix by the integrator.
        GmMat3 rotation;
        GmVec3 position;
        GmVec3 linearSpeed;
        // Applied to the position once by the next integration, then zeroed.
        GmVec3 linearCorrectionSpeed;
        GmVec3 angularSpeed;
        GmVec3 force;
        GmVec3 torque;
        GmMat3 inverseInertiaWorld;
        // Carried along with the state; nothing in the physics reads them.
        bool tweakedLinearSpeedValid = false;
        // States enter clones, which are hashed as bytes: no implicit padding.
        u8 padding0[3] = {};
        GmVec3 tweakedLinearSpeed;

        // At rest: speeds, force and torque zero; pose and inertia kept.
        VANTOREL_HOST_DEVICE void Reset()
        {
            linearSpeed = {};
            linearCorrectionSpeed = {};
            angularSpeed = {};
            force = {};
            torque = {};
            tweakedLinearSpeedValid = false;
            tweakedLinearSpeed = {};
        }
    };
    static_assert(sizeof(CHmsStateDyna) == sizeof(GmQuat) + 2 * sizeof(GmMat3) + 7 * sizeof(GmVec3) + 4);

    // Everything a runtime clone saves and restores.
    struct RuntimeClone {
        std::optional<float> maxAngularSpeed;
        CHmsDynaParams dynaParams;
        CHmsStateDyna tempState;
        CHmsStateDyna writeState;
        CHmsStateDyna currentState;
        std::vector<GmVec3> pendingCollisionReplacements;
        bool isDynamicActive = false;
        EDynamicType dynamicType = EDynamicType_LinearOnly;
    };

    CHmsDyna() = default;

    // ---- parameters, states and flags ----
    CHmsDynaParams& Parameters() { return dynaParams_; }
    const CHmsDynaParams& Parameters() const { return dynaParams_; }
    const CHmsStateDyna& CurrentState() const { return currentState_; }
    const CHmsStateDyna& WriteState() const { return writeState_; }
    const CHmsStateDyna& TemporaryState() const { return tempState_; }

    void SetAngularSpeedLimit(std::optional<float> limit) { maxAngularSpeed_ = limit; }
    const std::optional<float>& AngularSpeedLimit() const { return maxAngularSpeed_; }
    void SetDynamicActive(bool active) { isDynamicActive_ = active; }
    bool IsDynamicActive() const { return isDynamicActive_; }
    void Activate() { isDynamicActive_ = true; }
    EDynamicType DynamicType() const { return dynamicType_; }
    // Stores the type and zeroes angular speed and torque of the write and
    // current states, even when the type does not change.
    void SetDynamicType(EDynamicType type);
    bool UsesFullAngularDynamics() const { return dynamicType_ == EDynamicType_FullAngularDynamics; }
    bool UsesAngularIntegration() const { return dynamicType_ != EDynamicType_LinearOnly; }
    bool IsKinematicOrFrozen() const { return dynamicType_ == EDynamicType_Frozen; }
    float InverseMass() const { return 1.0f / dynaParams_.mass; }

    // ---- state management ----
    // Every state at rest, no replacements, no limit, inactive, linear only.
    void Reset();
    // The current, write and temporary states back to rest; the rest of the
    // dynamics stays.
    void ResetMotionStates();
    // write := current.
    void ValidateDynamicState() { writeState_ = currentState_; }
    // temporary := current.
    void CopyStateToTemp() { tempState_ = currentState_; }
    // write := temporary.
    void CopyTempToState() { writeState_ = tempState_; }

    // Places the write and current states (orientation, position and world
    // inverse inertia); speeds, forces and the temporary state stay.
    void SetLocation(const GmIso4& location);
    void SetTranslation(const GmVec3& translation);
    // Turns the current orientation by rotation (then re-orthonormalised).
    void RotateOf(const GmMat3& rotation);

    // ---- speeds, forces and torques of the current state (world axes) ----
    const GmVec3& GetLinearSpeed() const { return currentState_.linearSpeed; }
    void SetLinearSpeed(const GmVec3& speed) { currentState_.linearSpeed = speed; }
    const GmVec3& GetAngularSpeed() const { return currentState_.angularSpeed; }
    void SetAngularSpeed(const GmVec3& speed) { currentState_.angularSpeed = speed; }
    const GmVec3& GetForce() const { return currentState_.force; }
    void SetForce(const GmVec3& force) { currentState_.force = force; }
    void SetTorque(const GmVec3& torque) { currentState_.torque = torque; }

    void AddForce(const GmVec3& force) { currentState_.force = GmMath::Add(currentState_.force, force); }
    // Also the torque of the force about the world centre of mass.
    void AddForce(const GmVec3& force, const GmVec3& point);
    // The same about a world centre of mass the caller already has.
    void AddForceAbout(const GmVec3& force, const GmVec3& point, const GmVec3& worldCenterOfMass)
    {
        const GmVec3 f = force;
        const GmVec3 p = point;
        AddForce(f);
        // The game sums the Y term of each row first here; swapping the two
        // operands of one sum gives the same bits as WorldCenterOfMass.
        const GmVec3 arm = GmMath::Subtract(p, worldCenterOfMass);
        currentState_.torque = GmMath::Add(currentState_.torque, GmMath::Cross(arm, f));
    }
    void AddTorque(const GmVec3& torque) { currentState_.torque = GmMath::Add(currentState_.torque, torque); }

    // ---- body axes and the world, on the current state ----
    GmVec3 LocalDirectionToWorld(const GmVec3& direction) const
    {
        return GmMath::TransformDirection(currentState_.rotation, direction);
    }
    GmVec3 LocalPointToWorld(const GmVec3& point) const
    {
        return GmMath::Add(LocalDirectionToWorld(point), currentState_.position);
    }
    GmVec3 WorldDirectionToLocal(const GmVec3& direction) const
    {
        return GmMath::TransformDirectionTranspose(currentState_.rotation, direction);
    }
    // The current pose applied to the centre of mass.
    GmVec3 WorldCenterOfMass() const { return LocalPointToWorld(dynaParams_.localCenterOfMass); }

    // ---- the same in body axes ----
    void AddLocalForce(const GmVec3& force);
    void AddLocalForce(const GmVec3& force, const GmVec3& point);
    void SetLocalForce(const GmVec3& force);
    GmVec3 GetLocalForce() const;
    void SetLocalTorque(const GmVec3& torque);
    void AddLocalTorque(const GmVec3& torque);
    void AddLocalImpulse(const GmVec3& impulse);
    void AddLocalImpulse(const GmVec3& impulse, const GmVec3& point);
    void SetLocalLinearSpeed(const GmVec3& speed);
    // Inline: the car's state sample takes it after every step.
    GmVec3 GetLocalLinearSpeed() const { return WorldDirectionToLocal(currentState_.linearSpeed); }
    void SetLocalAngularSpeed(const GmVec3& speed);
    GmVec3 GetLocalAngularSpeed() const;

    // ---- impulses (ignored by a frozen body; they activate the others) ----
    void AddImpulse(const GmVec3& impulse);
    // Angular part only with full angular dynamics.
    void AddImpulse(const GmVec3& impulse, const GmVec3& point);
    // Velocity of a world point of the body; zero for a frozen body. Inline:
    // the collision response asks it for every contact.
    void GetSpeed(const GmVec3& point, GmVec3& out) const
    {
        GetSpeedAbout(point, [this] { return WorldCenterOfMass(); }, out);
    }
    // The same with the world centre of mass from the caller, asked for only
    // when the angular speed counts.
    template <typename WorldCenterOfMassOf>
    void GetSpeedAbout(const GmVec3& point, WorldCenterOfMassOf&& worldCenterOfMass, GmVec3& out) const
    {
        if (dynamicType_ == EDynamicType_Frozen) {
            out = {};
            return;
        }
        const GmVec3 p = point;
        out = currentState_.linearSpeed;
        if (dynamicType_ == EDynamicType_FullAngularDynamics) {
            const GmVec3 arm = GmMath::Subtract(p, worldCenterOfMass());
            out = GmMath::Add(out, GmMath::Cross(currentState_.angularSpeed, arm));
        }
    }
    // The impulse solver's effective inverse mass at the contact point for a
    // unit impulse direction: inverse mass plus the angular term (its dot
    // product summed in another order on side B).
    float AngularEffectiveMassTermForSolveImpulse(const GmVec3& contactPoint, const GmVec3& direction,
                                                  int sideB) const;

    // ---- collision replacements ----
    // Activates the body and queues the replacement.
    void AddReplacement(const GmVec3& replacement);
    // The same inline, for a walk that queues one for every contact.
    void AddReplacementInline(const GmVec3& replacement)
    {
        Activate();
        pendingCollisionReplacements_.push_back(replacement);
    }
    void ClearCollisionReplacements() { pendingCollisionReplacements_.clear(); }
    const std::vector<GmVec3>& PendingCollisionReplacements() const { return pendingCollisionReplacements_; }
    // The pending replacements merged so that those pointing the same way do
    // not add up, shortened by 0.01 along the result.
    void ComputeSynthetizedReplacement(GmVec3& out) const;
    void ApplyReplacement(const GmVec3& replacement);
    // Applies the merged replacement; the queue is cleared by the next
    // DoPreCollisionDynamic, not here.
    void DoPostCollisionDynamic();

    // ---- integration ----
    // Explicit integration of source over dt into destination, which keeps
    // every field the rules do not write.
    void IntegrateStep(const CHmsStateDyna& source, CHmsStateDyna& destination, float dt) const;
    // Integrates the current state over dt and clears the replacements.
    void DoPreCollisionDynamic(float dt);
    // The same with the caller's integration of the current state onto
    // itself, which must give IntegrateStep's bits and flags:
    //   integrate(EDynamicType, const CHmsDynaParams&, const std::optional<float>& angularSpeedLimit,
    //             CHmsStateDyna& state, float dt)
    template <typename IntegrateInPlace>
    void DoPreCollisionDynamicWith(float dt, IntegrateInPlace&& integrate)
    {
        integrate(dynamicType_, dynaParams_, maxAngularSpeed_, currentState_, dt);
        ClearCollisionReplacements();
    }

    // ---- runtime clones ----
    RuntimeClone CaptureRuntimeClone() const;
    void CaptureRuntimeClone(RuntimeClone& clone) const;
    // Reserves what RestoreRuntimeClone needs; false (nothing changed) when
    // that memory cannot be had.
    bool PrepareRuntimeCloneRestore(const RuntimeClone& clone);
    // A kept clone is copied into the room reserved for it, so restoring it
    // again and again allocates nothing; a clone given away is taken whole.
    void RestoreRuntimeClone(const RuntimeClone& clone) noexcept;
    void RestoreRuntimeClone(RuntimeClone&& clone) noexcept;

private:
    void RestoreRuntimeCloneExceptReplacements(const RuntimeClone& clone) noexcept;

    std::optional<float> maxAngularSpeed_;
    CHmsDynaParams dynaParams_;
    CHmsStateDyna tempState_;
    CHmsStateDyna writeState_;
    CHmsStateDyna currentState_;
    std::vector<GmVec3> pendingCollisionReplacements_;
    bool isDynamicActive_ = false;
    EDynamicType dynamicType_ = EDynamicType_LinearOnly;
};

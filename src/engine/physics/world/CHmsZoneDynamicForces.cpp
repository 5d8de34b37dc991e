/*
 * Turns a zone's force fields and damping into the force and torque of one body. Field values act
 * as accelerations, being multiplied by mass, while damping opposes the current speeds and takes
 * no mass. The owner's forces are computed last, once the zone's force is set.
 */
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsForceField.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

void CHmsZoneDynamic::ResetForceFields(float linearDamping, float angularDamping)
{
    RemoveAllFields();
    linearDampingCoef_ = linearDamping;
    angularDampingCoef_ = angularDamping;
}

void CHmsZoneDynamic::ComputeCorpusForces(CHmsCorpus& corpus, float dt)
{
    CHmsDyna* dyna = corpus.Dynamics();
    if (dyna == nullptr) {
        return;
    }
    dyna->ValidateDynamicState();
    // A kinematic-only item gets zero force and torque, and the early return skips its owner's
    // forces too.
    if (corpus.Item() != nullptr && corpus.Item()->GetProperties().kinematicOnly) {
        dyna->SetForce({});
        dyna->SetTorque({});
        return;
    }

    const CHmsDynaParams& params = dyna->Parameters();
    const CHmsDyna::CHmsStateDyna& state = dyna->CurrentState();
    GmVec3 force = GmVec3::ZeroForComputeCorpusForces();
    const float fieldScale = params.forceScale * params.mass;
    for (const CHmsForceField* field : ForceFields()) {
        GmVec3 value;
        if (field->GetValue(state.position, value) != 0) {
            force.AddScaledForComputeCorpusForces(value, fieldScale);
        }
    }
    force.AddScaledForComputeCorpusForces(state.linearSpeed, (-linearDampingCoef_) * params.linearDampingScale);
    dyna->SetForce(force);

    // Without full angular dynamics this function writes no torque, not even zero.
    if (dyna->UsesFullAngularDynamics()) {
        GmVec3 torque = state.angularSpeed;
        torque.ScaleInPlaceForComputeCorpusForces((-angularDampingCoef_) * params.angularDampingScale);
        dyna->SetTorque(torque);
    }
    corpus.ComputeOwnerForces(dt);
}

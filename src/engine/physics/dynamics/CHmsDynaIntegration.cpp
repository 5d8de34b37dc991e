/*
 * Steps a body through the shared integrator; an unset spin limit goes in as zero with its flag
 * false, so it is never read.
 */
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynaStateIntegration.h"

void CHmsDyna::IntegrateStep(const CHmsStateDyna& source, CHmsStateDyna& destination, float dt) const
{
    hms_dyna_integration::IntegrateDynaState(dynamicType_, dynaParams_, maxAngularSpeed_.has_value(),
                                             maxAngularSpeed_.value_or(0.0f), source, destination, dt);
}

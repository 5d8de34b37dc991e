#include "engine/physics/surface/GmSurf.h"

GmSurf::~GmSurf() = default;

int GmSurf::UsesSphereContactBuffer() const
{
    return 0;
}

int GmSurf::GetRollingRadius(float&) const
{
    return 0;
}

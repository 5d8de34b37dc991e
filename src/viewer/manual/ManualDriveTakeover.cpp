/*
 * Drops the held keys and the run taken over; both methods report whether that changed anything.
 */
#include "viewer/manual/ManualDriveTakeover.h"

#include <algorithm>

namespace quenwick::viewer {

bool ManualDriveTakeover::releaseKeys()
{
    const bool anyHeld = std::find(held.begin(), held.end(), true) != held.end();
    held.fill(false);
    return anyHeld;
}

bool ManualDriveTakeover::clear()
{
    // Read before the resets below; the held keys stay as they are.
    const bool marked = active || steeringTimeMs || longitudinalTimeMs;
    active = false;
    baseInputs.clear();
    sourceRunId = QString();
    steeringTimeMs.reset();
    longitudinalTimeMs.reset();
    return marked;
}

}  // namespace quenwick::viewer

#pragma once

class CHmsDyna;

// CHmsDyna::DoPreCollisionDynamic for the optimized ticks: the state is
// integrated in place, its vectors and matrices a column per vector
// register. Each lane runs the scalar integration's operations in its order
// and the fourth repeats the first, so the bits and the status flags are
// the reference's; builds without the packed placements run the scalar
// integration itself.
void DoPreCollisionDynamicOptimizedCpu(CHmsDyna& dyna, float dt);

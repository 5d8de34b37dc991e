#pragma once

class CHmsDyna;

// CHmsDyna::DoPreCollisionDynamic for the optimized ticks: the state is
// integrated in place, its vectors and matrices a column per vector
// register. Each lane runs the scalar integration's operations in its order
// and the fourth repeats the first, so the bits and the status flags are
// the reference's; builds without the packed placements run the scalar
// integration itself.
void DoPreCollisionDynamicOptimizedCpu(CHmsDyna& dyna, float dt);

// The native ticks' forms (the native binary32 path selected on the
// thread): the square roots are the native leaf's, inline. The step after
// collision merges the replacements as CHmsDyna::DoPostCollisionDynamic does.
void DoPreCollisionDynamicOptimizedCpuNativeBinary32(CHmsDyna& dyna, float dt);
void DoPostCollisionDynamicOptimizedCpuNativeBinary32(CHmsDyna& dyna);

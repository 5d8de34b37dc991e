#pragma once

class CHmsDyna;

// CHmsDyna's dynamics steps for the native ticks (the native binary32 path
// selected on the thread): the shared integration and replacement merge
// with the native leaf's square root inline, giving the reference's bits
// and status flags.
void DoPreCollisionDynamicOptimizedCpuNativeBinary32(CHmsDyna& dyna, float dt);
void DoPostCollisionDynamicOptimizedCpuNativeBinary32(CHmsDyna& dyna);

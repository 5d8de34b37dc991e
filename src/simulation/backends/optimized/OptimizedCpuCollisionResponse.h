#pragma once

class CHmsCollisionBuffer;

// The collision response of the optimized ticks: the zone's own walk over
// the sorted buffer and its rules, with an impulse solver that works on the
// walk's copy of each record in place. Bodies, handlers and orders are the
// reference's, and so are the bits.
void ComputeCollisionResponseOptimizedCpu(CHmsCollisionBuffer& buffer);

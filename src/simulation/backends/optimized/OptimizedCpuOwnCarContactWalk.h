#pragma once

class CHmsCollisionBuffer;
class OptimizedCpuCarContactRoute;

// The response of a buffer whose every record is a plain car's contact with
// a still peer that has no handler of its own, under a rule with impulses:
// the car's own handler is then the only one to run, so the car's frame,
// handler and steps hold for the whole walk, and no record needs the walk's
// copy or its per-record questions. False, having changed nothing, for any
// other buffer. Same order, bits and flags as the zone's walk; the buffer's
// records may be left in detection's order rather than the response's.
bool RespondToOwnCarContactsOptimizedCpu(CHmsCollisionBuffer& buffer, OptimizedCpuCarContactRoute& route);

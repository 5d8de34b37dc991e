#pragma once

#include "engine/core/math/GmIso4.h"

class CPlugTree;
class OptimizedCpuStaticSurfaceTransformGroup;

// True when the static walk of the tree at this location against the group
// would test no record that overlaps: the group may then be skipped. Only
// under the deterministic control bits with inexact already raised and the
// arithmetic proven bounded, so that the test itself raises no new flag;
// otherwise false, with the reason counted as a decline.
//
// The root's box need not hold its descendants' boxes, so a root box clear
// of every surface is confirmed node by node with the walk's own boxes.
bool TrySkipWholeTreeBoundsEmpty(const GmIso4& location, const CPlugTree& movingTree,
                                 const OptimizedCpuStaticSurfaceTransformGroup& group);

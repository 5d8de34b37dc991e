#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynaReplacementMerge.h"

// Out of line, as DoPostCollisionDynamic has always called it: the
// reference tick's cost stays what it was.
[[gnu::noinline]] void CHmsDyna::ComputeSynthetizedReplacement(GmVec3& out) const
{
    out = hms_dyna_replacement_merge::MergedReplacement(pendingCollisionReplacements_,
                                                        [](float value) { return CIsqrt(value); });
}

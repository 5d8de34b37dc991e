/*
 * Keeps one flag per declaration, indexed by its enum value. Sets are built with Require, joined
 * with Merge and queried with Requires or Empty.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/vertex_attribute/EPlugVDcl.h"

#include <array>

// The set of vertex declarations a visual provides.
struct SPlugVDcls {
    std::array<bool, PlugVDclCount> flags{};

    void Clear() { flags.fill(false); }
    // Declarations above the last one are ignored.
    void Require(EPlugVDcl declaration)
    {
        // The cast to u32 turns a negative value into a large one, so one comparison guards both
        // ends of the array.
        if (static_cast<u32>(declaration) < PlugVDclCount) {
            flags[declaration] = true;
        }
    }
    bool Requires(EPlugVDcl declaration) const
    {
        return static_cast<u32>(declaration) < PlugVDclCount && flags[declaration];
    }
    void Merge(const SPlugVDcls& other)
    {
        for (u32 i = 0; i < PlugVDclCount; ++i) {
            // Merging only adds: a flag already set here stays set.
            flags[i] = flags[i] || other.flags[i];
        }
    }
    bool Empty() const
    {
        for (bool flag : flags) {
            if (flag) {
                return false;
            }
        }
        return true;
    }
};

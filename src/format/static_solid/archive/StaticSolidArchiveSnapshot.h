#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/StaticSolidArchiveObjectPools.h"

#include <optional>

namespace DodoFormat {

// The pool counts (and the model list's count, when one was given) before a
// node is parsed; rolling back to it removes exactly that node's records.
struct StaticSolidArchiveSnapshot {
    ArchivePoolCounts poolCounts{};
    std::optional<u32> modelCount;
};

}  // namespace DodoFormat

#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/body/PackEntryDescription.h"

namespace DodoFormat {

// One file of a pack that may become a static-solid archive node, in pack
// file order.
struct PackEntryCandidate : PackEntryDescription {
    // The low word of the entry's flags.
    u32 entryFlags = 0;
};

}  // namespace DodoFormat

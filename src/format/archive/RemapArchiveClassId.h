#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// Older files name a few classes by their legacy identifiers; readers compare
// the current ones.
u32 RemapArchiveClassId(u32 classId);

}  // namespace DodoFormat

#pragma once

#include "engine/core/Types.h"
#include "engine/physics/world/CHmsItem.h"

// The item properties packed into the three flag words that archives store
// for a physical item. Every bit pattern decodes; unused bits are ignored.
CHmsItem::Properties UnpackArchiveFlagWords(u32 w0, u32 w1, u32 w2);

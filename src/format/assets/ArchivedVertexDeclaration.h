#pragma once

#include "engine/core/Types.h"

#include <vector>

namespace DodoFormat {

// One declaration record as stored in a vertex-stream chunk.
struct ArchivedVertexDeclaration {
    u32 declaration = 0;
    u32 type = 0;
    u32 space = 0;
    bool skipVision = false;
    bool hasData = false;
    u32 stride = 0;    // bytes per vertex of the data block
    u16 source = 0;    // list index of the record that carries the block
    u16 offset = 0;    // byte offset inside each vertex record of that block
    std::vector<u8> data;
    // Only while writing.
    u32 group = 0;
    bool groupHead = false;
};

// Bits 0-8 declaration, 9-17 type, 18-26 stride, 27-29 space, 30 has data,
// 31 skip vision.
u32 PackArchivedVertexDeclarationWord(const ArchivedVertexDeclaration& record);
// False for a word that breaks the layout's validity rules; record keeps
// its data, source and offset.
bool UnpackArchivedVertexDeclarationWord(u32 word, ArchivedVertexDeclaration& record);

}  // namespace DodoFormat

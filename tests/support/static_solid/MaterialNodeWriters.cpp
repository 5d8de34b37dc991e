/*
 * Writes a material's flags and shader chunks; InlineMaterial returns a writer that stores a node
 * with just the flags chunk, the surface material id being the whole flags word.
 */
#include "support/static_solid/MaterialNodeWriters.h"

namespace solidtest {

void WriteMaterialFlags(StaticSolidFileWriter& writer, u32 flags, u32 chunkId)
{
    writer.Body().U32(chunkId).U32(flags);
}

void WriteMaterialShader(StaticSolidFileWriter& writer, const NodeRefWriter& shader)
{
    writer.Body().U32(MaterialClass + 0x01);
    shader(writer);
}

NodeRefWriter InlineMaterial(u32 index, u8 surfaceMaterialId)
{
    return InlineNodeRef(index, MaterialClass,
                         [surfaceMaterialId](StaticSolidFileWriter& writer) { WriteMaterialFlags(writer, surfaceMaterialId); });
}

}  // namespace solidtest

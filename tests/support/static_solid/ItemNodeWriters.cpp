/*
 * Writes the chunks of an item node; InlineItem wraps them in a writer that emits the solid chunk
 * first and the property chunk only if words were given.
 */
#include "support/static_solid/ItemNodeWriters.h"

#include <optional>
#include <utility>

namespace solidtest {

void WriteItemSolid(StaticSolidFileWriter& writer, const NodeRefWriter& solid)
{
    writer.Body().U32(ItemClass + 0x01);
    solid(writer);
}

void WriteItemProperties(StaticSolidFileWriter& writer, const std::array<u32, 3>& words, u32 chunkId)
{
    writer.Body().U32(chunkId).U32(words[0]).U32(words[1]).U16(static_cast<u16>(words[2]));
}

NodeRefWriter InlineItem(u32 index, NodeRefWriter solid, const std::array<u32, 3>* words)
{
    // Copied because the returned writer runs later, when the caller's array may be gone.
    const std::optional<std::array<u32, 3>> properties = words != nullptr ? std::optional(*words) : std::nullopt;
    return InlineNodeRef(index, ItemClass, [solid = std::move(solid), properties](StaticSolidFileWriter& writer) {
        WriteItemSolid(writer, solid);
        if (properties) {
            WriteItemProperties(writer, *properties);
        }
    });
}

}  // namespace solidtest

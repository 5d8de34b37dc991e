/*
 * Stores a decoded body in a node, by copy or by move, and marks it kept only once the buffer has
 * taken it.
 */
#include "format/static_solid/archive/StaticSolidArchiveNode.h"

namespace DodoFormat {

bool StaticSolidArchiveNode::SetBody(const u8* bytes, u32 length)
{
    // A null pointer passes this test when length is 0, as an empty body has no bytes.
    if (length > 0 && bytes == nullptr) {
        return false;
    }
    if (!body.Assign(bytes, length)) {
        body.Reset();
        return false;
    }
    loadState = ArchiveNodeLoadState::BodyKept;
    return true;
}

void StaticSolidArchiveNode::TakeBody(ArchiveBodyBuffer& decoded)
{
    body.MoveFrom(decoded);
    loadState = ArchiveNodeLoadState::BodyKept;
}

}  // namespace DodoFormat

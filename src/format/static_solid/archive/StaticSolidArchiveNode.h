#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/PackEntryBodyRange.h"

namespace DodoFormat {

// One file of a static-solid archive: where it lies in the pack and, once
// read and parsed, its decoded body.
struct StaticSolidArchiveNode : PackEntryBodyRange {
    ArchiveBodyBuffer body;

    // Read, but without a body (it could not be parsed).
    void MarkParsed() { loadState = ArchiveNodeLoadState::Parsed; }
    // Keeps a copy of the decoded body; false when bytes is null with a
    // length, or when memory runs out (the body is then left empty).
    bool SetBody(const u8* bytes, u32 length);
    // Keeps a decoded body without copying it.
    void TakeBody(ArchiveBodyBuffer& decoded);
    bool IsBodyKept() const { return loadState == ArchiveNodeLoadState::BodyKept; }
};

}  // namespace DodoFormat

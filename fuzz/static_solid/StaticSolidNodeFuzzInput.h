#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <vector>

// One fuzz input: a mode byte that picks how the file is stored in the pack
// and how it is asked for, then the static-solid file itself.
struct StaticSolidNodeFuzzInput {
    bool encrypted = false;
    bool compressed = false;
    bool expected = false;
    bool withModelList = false;
    // Read as a single pack entry (declaring the class its head names)
    // instead of by name through the candidates.
    bool singleEntry = false;
    std::vector<u8> file;

    static StaticSolidNodeFuzzInput Decode(const u8* data, std::size_t size);
    std::vector<u8> Encode() const;
};

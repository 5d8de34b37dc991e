#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/IdWordReader.h"

#include <string>

namespace DodoFormat {

// The id words of one node of a material file. Texts hold at most 0x10000
// bytes and the table at most 0x100000 names; a version-1 word above 3 and a
// lookback word whose entry is missing fail.
class MaterialIdWords {
public:
    MaterialIdWords();

    // One id word; its text goes to name when one is given (empty for ids
    // without text). Moves nothing on failure.
    bool Read(ByteCursor& cursor, std::string* name);

private:
    IdWordReader ids_;
};

}  // namespace DodoFormat

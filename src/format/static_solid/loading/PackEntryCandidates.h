#pragma once

#include "format/static_solid/loading/PackEntryCandidate.h"

#include <string_view>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

using PackEntryCandidateList = std::vector<PackEntryCandidate>;

// The pack's files that can be static-solid archive nodes, in file order:
// solids under "\Media\Solid\" and every surface, optional-scene, map-scene,
// decoration-size and decoration file. The list is cleared first; false
// when no file qualifies, a full name does not fit or memory runs out (the
// list is then empty).
bool ListPackEntryCandidates(const CPlugFilePack& pack, PackEntryCandidateList& candidates);

// The first candidate whose path is name, byte for byte; null for an empty name.
const PackEntryCandidate* FindPackEntryCandidate(const PackEntryCandidateList& candidates, std::string_view name);

}  // namespace DodoFormat

#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/loading/PackEntryCandidates.h"

#include <string>

class ReplaySceneBlockPlacements;

namespace DodoFormat {

class StaticSolidAssetKeyTable;

class StaticSolidArchive;
class StaticSolidModelList;
class StaticSolidPendingNames;

// The files of a map's decoration: the decoration itself, its size (absent
// when the decoration holds its size inline) and the scene it stands on.
struct StaticSolidDecorationNames {
    std::string decorationName;
    std::string sizeName;
    std::string sceneName;
    bool sizeNameAbsent = false;
};
// Every optional-scene candidate, not expected.
bool QueueOptionalSceneNames(const PackEntryCandidateList& candidates, StaticSolidPendingNames& names);

// The path of every model record, expected; stops at the first failure.
bool QueueModelListNames(const StaticSolidModelList& models, StaticSolidPendingNames& names);

// The solids the placed blocks and pylons name through their mobils' keys:
// main mobils and pylons expected, helpers, triggers and clip sides not.
bool QueuePlacementNames(const ReplaySceneBlockPlacements& placements, const StaticSolidAssetKeyTable& keys,
                         StaticSolidPendingNames& names);

// The placements' names, then the model list's.
bool QueueMapSceneNames(const ReplaySceneBlockPlacements* placements, const StaticSolidModelList* models,
                        const StaticSolidAssetKeyTable* keys, StaticSolidPendingNames& names);

// The decoration, size and scene files, expected; each must name a
// candidate of its own class. The absent flag and the size name must agree.
bool QueueDecorationNames(const StaticSolidDecorationNames& decoration, const PackEntryCandidateList& candidates,
                          StaticSolidPendingNames& names);

// The decoration's files, then the optional scenes.
bool QueueDecorationSceneNames(const PackEntryCandidateList* candidates, const StaticSolidDecorationNames* decoration,
                               StaticSolidPendingNames& names);

// The files named by the file-reference records from index first on that
// the archive does not hold yet, expected.
bool QueueFileReferences(const StaticSolidArchive& archive, StaticSolidPendingNames* names, u32 first);

}  // namespace DodoFormat

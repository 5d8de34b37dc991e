#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/loading/PackEntryCandidates.h"

#include <string_view>

class CPlugFilePack;

namespace DodoFormat {

struct PackFileEntry;
class ArchiveBodyBuffer;
class StaticSolidArchive;
class StaticSolidModelList;
class StaticSolidPendingNames;
struct ArchiveParseSummary;
struct StaticSolidArchiveNode;
struct StaticSolidPendingName;

// Reads every pending name, including those queued while reading, into the
// archive. Each node is a transaction: a node that cannot be parsed joins
// the archive without a body and leaves no records. The load itself fails
// only on missing inputs, a failed rollback, an expected file of the wrong
// class or memory running out. missingCount (optional) counts expected
// names that no candidate has.
bool ReadStaticSolidArchiveNodes(StaticSolidPendingNames* names, const PackEntryCandidateList* candidates,
                                 StaticSolidArchive* archive, StaticSolidModelList* modelList, u32* missingCount);

bool ReadNamedNode(StaticSolidArchive& archive, const StaticSolidPendingName& pending,
                   const PackEntryCandidateList* candidates, StaticSolidModelList* modelList,
                   StaticSolidPendingNames* names, u32* missingCount);

// Reads one node into the archive, parsed into the pools under a snapshot
// that is rolled back when the parse fails.
bool ReadStaticSolidArchiveNode(StaticSolidArchive& archive, StaticSolidArchiveNode& node,
                                StaticSolidModelList* modelList, StaticSolidPendingNames* names, bool expected);

// One pack entry read as the next node of the archive, without a rollback:
// the node stays in the archive whatever happens, so a caller discards the
// archive on failure. bodyOut receives the decoded body.
bool ReadStaticSolidArchiveBody(StaticSolidArchive& archive, const CPlugFilePack& pack, const PackFileEntry& entry,
                                u32 entryIndex, u32 nextIndex, std::string_view name, std::string_view path,
                                ArchiveBodyBuffer* bodyOut, ArchiveParseSummary* summary);

}  // namespace DodoFormat

#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// The readers that the chunks of a class go to.
enum class ArchiveClassFamily : u32 {
    None = 0,
    BlockInfo = 1,
    PlugNode = 2,
    Tuning = 3,
    VehicleAuxiliary = 4,
    Track = 5,
    Scene = 6,
    Item = 7,
    Solid = 8,
    Tree = 9,
    Material = 10,
    ParameterBlock = 11,
    Auxiliary = 12,
    FileReference = 13,
};

inline constexpr u32 ArchiveClassFamilyCount = 14;

ArchiveClassFamily ClassifyArchiveClassFamily(u32 classId, u32 chunkId);

// The class id fed into the cipher before a node of the class is parsed;
// 0 when nothing is fed.
u32 ArchiveParentClass(u32 classId);

// A class whose nodes the stream can parse (legacy tree ids remapped first).
bool IsKnownArchiveClass(u32 classId);

// The plug tree and its two subclasses.
constexpr bool IsArchiveTreeClass(u32 classId)
{
    return classId == 0x0904F000u || classId == 0x09015000u || classId == 0x09062000u;
}

// Foreign-engine ids of the tree classes, in their own family. The solid's
// counterpart is RemapLegacySolidChunkId, shared with the block-info readers.
u32 RemapLegacyTreeId(u32 id);

// After the root node of these classes nothing may be left of the body.
bool IsStrictArchiveClass(u32 classId);
// The node parser fails an unlisted chunk of these classes instead of
// skipping it or ending the node: the strict classes and one more.
bool RejectsUnlistedChunks(u32 classId);

}  // namespace DodoFormat

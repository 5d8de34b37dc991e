#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"

#include <array>

namespace DodoFormat {

// Pool 1: a tree and one of its children.
struct ArchiveChildLinkRecord {
    StaticSolidNodeKey key;  // the parent tree
    StaticSolidNodeKey child;
    // 1 for level-of-detail children, 0 for ordinary ones.
    u32 kind = 0;
};

// Pool 2: state flags (and maybe a location) stored for a tree.
struct ArchiveTreeStateRecord {
    StaticSolidNodeKey key;
    u32 chunkId = 0;
    // 0: the flags replace the tree's; 1: only the location use is taken.
    u32 kind = 0;
    CPlugTree::SFlags flags;
    bool hasLocation = false;
    GmIso4 location;
};

// Pool 3: a solid and its root tree.
struct ArchiveSolidTreeLinkRecord {
    StaticSolidNodeKey key;  // the solid
    StaticSolidNodeKey tree;
    u32 chunkId = 0;
};

// Pool 4: a tree and its collision surface.
struct ArchiveTreeSurfaceLinkRecord {
    StaticSolidNodeKey key;  // the tree
    StaticSolidNodeKey surface;
};

// Pool 5: the nodes a tree refers to.
struct ArchiveTreeReferencesRecord {
    enum Slot : u32 { Visual = 0, Shader = 1, Material = 2, Surface = 3, Fifth = 4, SlotCount = 5 };

    StaticSolidNodeKey key;  // the tree
    std::array<StaticSolidNodeKey, SlotCount> slots{};
    u32 chunkId = 0;
};

}  // namespace DodoFormat

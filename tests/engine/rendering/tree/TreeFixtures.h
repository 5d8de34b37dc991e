/*
 * Builders and comparison helpers for the plug-tree tests. The visuals have predictable vertex
 * positions, so a test can tell from x alone where a vertex came from, and named or tracked trees
 * make visiting and destruction order readable as strings. Functions that add a child hand
 * ownership to the parent and return a borrowed pointer.
 */
#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/GxVertex.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Small trees and visuals for the plug-tree tests.
namespace tree_fixtures {

// A tree that reports its destruction, to observe delete orders.
class TrackedTree : public CPlugTree {
public:
    // Keeps a pointer to the caller's log, which must therefore outlive the tree.
    TrackedTree(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(&log) {}
    // This body runs before the base class destructor, so the name is logged before the base part
    // is torn down.
    ~TrackedTree() override { log_->push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

inline CPlugTree* AddNamedChild(CPlugTree& parent, const char* name)
{
    auto child = std::make_unique<CPlugTree>();
    child->InternalSetMwId(CMwId::CreateFromLocalName(name));
    CPlugTree* raw = child.get();
    parent.AddOwnedChild(std::move(child));
    return raw;
}

// Triangles (0,1,2), (3,4,5)... over vertexCount vertices placed at
// (origin.x + i, origin.y, origin.z), normals +y.
inline CMwNodRef<CPlugVisualIndexedTriangles> MakeTriangles(u32 vertexCount, GmVec3 origin = {})
{
    std::vector<GxVertex> vertices(vertexCount);
    std::vector<u16> indices;
    for (u32 i = 0; i < vertexCount; ++i) {
        vertices[i].position = {origin.x + static_cast<float>(i), origin.y, origin.z};
        vertices[i].normal = {0.0f, 1.0f, 0.0f};
    }
    // Only full triples become triangles: 50 vertices give 16 triangles and 48 indices, and the
    // last two vertices stay unused. Adding 2 to i, rather than subtracting from the count, avoids
    // unsigned wraparound for counts below 2.
    for (u32 i = 0; i + 2 < vertexCount; i += 3) {
        // Indices are 16 bits wide, so vertexCount must not exceed 65536.
        indices.push_back(static_cast<u16>(i));
        indices.push_back(static_cast<u16>(i + 1));
        indices.push_back(static_cast<u16>(i + 2));
    }
    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeMwNod<CPlugVisualIndexedTriangles>();
    visual->SetOwnedGeometry(vertices, std::move(indices));
    // The box reaches one unit past the last vertex: 3 vertices from x = 0 end at 2, but the
    // maximum is 3. It is flat in y and z.
    visual->SetBoundingMinMax(origin, {origin.x + static_cast<float>(vertexCount), origin.y, origin.z});
    return visual;
}

inline GmIso4 Translation(float x, float y, float z)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.translation = {x, y, z};
    return iso;
}

inline GmBoxAligned Box(GmVec3 center, GmVec3 half)
{
    return GmBoxAligned::FromCenterHalfExtents(center, half);
}

// Compares bit patterns, which is stricter than ==: 0.0 and -0.0 differ, and no rounding tolerance
// is given.
inline bool SameBits(const GmVec3& a, const GmVec3& b)
{
    return std::bit_cast<u32>(a.x) == std::bit_cast<u32>(b.x) && std::bit_cast<u32>(a.y) == std::bit_cast<u32>(b.y) &&
           std::bit_cast<u32>(a.z) == std::bit_cast<u32>(b.z);
}

inline std::vector<CPlugTree*> Children(const CPlugTree& tree)
{
    std::vector<CPlugTree*> result;
    for (u32 i = 0; i < tree.GetChildCount(); ++i) {
        result.push_back(tree.GetChild(i));
    }
    return result;
}

}  // namespace tree_fixtures

/*
 * Copies vertex data from one visual to another, optionally moving vertices through a remap table,
 * and builds duplicate visuals. The 3D CopyGeometry gathers vertices, tangents and binormals,
 * stores them, then lets the base version replace texture coordinates, skin, state and bounding
 * box. NewDuplicate takes the other route: it copy-constructs a new object and then assigns the
 * base-class fields itself. The remaining duplicate functions are thin wrappers that differ in how
 * many vertex streams they ask for.
 */
#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/CPlugVisualIndexed.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace visual_copy_detail {

// A table entry with this value drops its vertex, so 65535 can never be a destination when a table
// is given.
constexpr u16 kDroppedVertex = 0xFFFF;

// The destination of source vertex i, or false when it is dropped. Without
// a table every vertex keeps its index, however many there are.
bool RemappedIndex(const u16* remap, u32 i, u32 count, u32& destination)
{
    if (remap == nullptr) {
        destination = i;
        return true;
    }
    // The table is read before any check, so it needs an entry for each source vertex visited. The
    // destination is meaningful only when the result is true.
    destination = remap[i];
    return remap[i] != kDroppedVertex && destination < count;
}

// The result has count elements whatever the table drops; slots that receive nothing keep T's
// default value, and a later source wins when two share a destination. With count 3 and table {1,
// 0xFFFF, 0}, source {a, b, c} becomes {c, a, default}.
template <typename T>
std::vector<T> RemapArray(const std::vector<T>& source, const u16* remap, u32 count)
{
    std::vector<T> result(count);
    for (u32 i = 0; i < count && i < source.size(); ++i) {
        u32 d = 0;
        if (RemappedIndex(remap, i, count, d)) {
            result[d] = source[i];
        }
    }
    return result;
}

}  // namespace visual_copy_detail

// ---- CopyGeometry -------------------------------------------------------------

void CPlugVisual::CopyGeometry(const CPlugVisual* source, const u16* remap)
{
    if (source == nullptr) {
        return;
    }
    const u32 vertexCount = source->GetTotalVertexCount();

    // Everything is built before anything is replaced: the source may be
    // this visual.
    std::vector<GxTexCoordSet> sets;
    sets.reserve(source->texCoordSets.size());
    for (const GxTexCoordSet& from : source->texCoordSets) {
        GxTexCoordSet set;
        set.Create(from.Dimension(), vertexCount);
        // A set may be shorter than the vertex count; the coordinates past its end stay as Create
        // left them.
        const u32 limit = std::min(vertexCount, from.Count());
        for (u32 i = 0; i < limit; ++i) {
            u32 d = 0;
            if (visual_copy_detail::RemappedIndex(remap, i, vertexCount, d)) {
                set.SetCoordinate(d, from.Coordinate4At(i));
            }
        }
        sets.push_back(std::move(set));
    }

    std::unique_ptr<SSkinData> skin;
    if (source->skinData) {
        const SSkinData& from = *source->skinData;
        skin = std::make_unique<SSkinData>();
        skin->skinIndexWeights = from.skinIndexWeights;
        skin->visualToBoneTransforms = from.visualToBoneTransforms;
        skin->boneIds = from.boneIds;
        skin->boneLocalBoxes = from.boneLocalBoxes;
        const std::size_t bytes = from.skinIndexWeights.size();
        // The weights are plain bytes, so the size of one vertex's block is found by division: 32
        // bytes for 4 vertices gives 8 each. When the division leaves a remainder there is no
        // block to move, and the unmapped copy made above is kept.
        if (remap != nullptr && vertexCount != 0 && bytes % vertexCount == 0) {
            const std::size_t perVertex = bytes / vertexCount;
            // Destinations that no source vertex reaches keep zero weights.
            std::vector<u8> weights(bytes, 0);
            for (u32 i = 0; i < vertexCount; ++i) {
                u32 d = 0;
                if (visual_copy_detail::RemappedIndex(remap, i, vertexCount, d)) {
                    std::copy_n(from.skinIndexWeights.begin() + static_cast<std::ptrdiff_t>(i * perVertex),
                                perVertex, weights.begin() + static_cast<std::ptrdiff_t>(d * perVertex));
                }
            }
            skin->skinIndexWeights = std::move(weights);
        }
    }

    texCoordSets = std::move(sets);
    state_ = source->state_;
    boundingBox = source->boundingBox;
    // A source without skin data leaves this null, which also removes any skin the destination
    // had.
    skinData = std::move(skin);
    MarkFeatureDirty();
    MarkVisualDirty();
}

void CPlugVisual3D::CopyGeometry(const CPlugVisual* source, const u16* remap)
{
    if (source == nullptr) {
        return;
    }
    const u32 count = source->GetTotalVertexCount();
    // Sized to the full count beforehand because GetTotalVertexs writes through a bare pointer.
    std::vector<GxVertex> records(count);
    source->GetTotalVertexs(records.data());
    const std::vector<GxVertex> vertices = visual_copy_detail::RemapArray(records, remap, count);

    std::vector<GmVec3> newTangents;
    std::vector<GmVec3> newBinormals;
    if (const auto* source3D = dynamic_cast<const CPlugVisual3D*>(source)) {
        // Tangents and binormals are taken only when there is one per vertex; otherwise the
        // destination's array ends up empty, replacing what it held.
        if (source3D->tangents.size() == count) {
            newTangents = visual_copy_detail::RemapArray(source3D->tangents, remap, count);
        }
        if (source3D->binormals.size() == count) {
            newBinormals = visual_copy_detail::RemapArray(source3D->binormals, remap, count);
        }
    }
    SetOwnedVertices(vertices);
    tangents = std::move(newTangents);
    binormals = std::move(newBinormals);
    // Runs last, so the bounding box and state taken from the source replace whatever storing the
    // vertices did to them.
    CPlugVisual::CopyGeometry(source, remap);
}

// ---- duplicates ---------------------------------------------------------------

CPlugVisual* CPlugVisual::NewDuplicate(u32 requestedVertexStreamCount) const
{
    // The nearest class of the family: a subclass's own additions are lost.
    std::unique_ptr<CPlugVisual> duplicate;
    // Tested from the most derived class down, since a cast to a base also succeeds: with
    // CPlugVisual3D first, an indexed visual would lose its indices.
    if (const auto* triangles = dynamic_cast<const CPlugVisualIndexedTriangles*>(this)) {
        duplicate = std::make_unique<CPlugVisualIndexedTriangles>(*triangles);
    } else if (const auto* indexed = dynamic_cast<const CPlugVisualIndexed*>(this)) {
        duplicate = std::make_unique<CPlugVisualIndexed>(*indexed);
    } else if (const auto* visual3D = dynamic_cast<const CPlugVisual3D*>(this)) {
        duplicate = std::make_unique<CPlugVisual3D>(*visual3D);
    } else {
        duplicate = std::make_unique<CPlugVisual>(*this);
    }
    duplicate->boundingBox = boundingBox;
    duplicate->id = id;
    duplicate->state_ = State::ForDuplicate(state_);
    if (skinData) {
        // Each visual owns its skin data through its own pointer, so the contents are copied into
        // a new object.
        duplicate->skinData = std::make_unique<SSkinData>();
        duplicate->skinData->skinIndexWeights = skinData->skinIndexWeights;
        duplicate->skinData->visualToBoneTransforms = skinData->visualToBoneTransforms;
        duplicate->skinData->boneIds = skinData->boneIds;
        duplicate->skinData->boneLocalBoxes = skinData->boneLocalBoxes;
    }
    duplicate->texCoordSets = texCoordSets;
    // Only the leading streams are passed on, and asking for more than exist is harmless: a
    // request for 5 with 2 present adds 2.
    const std::size_t shared = std::min<std::size_t>(requestedVertexStreamCount, vertexStreams.size());
    for (std::size_t i = 0; i < shared; ++i) {
        duplicate->VertexStreamAdd(vertexStreams[i].Get());
    }
    // Ownership passes to the caller here; until this point the unique_ptr deletes the duplicate
    // if a step throws.
    return duplicate.release();
}

CMwNodRef<CPlugVisual> CPlugVisual::Duplicate_ShareGeometryAndIndexation(u32 requestedVertexStreamCount) const
{
    return CMwNodRef<CPlugVisual>(NewDuplicate(requestedVertexStreamCount));
}

CMwNodRef<CPlugVisual> CPlugVisual::CloneVisual() const
{
    return Duplicate_ShareGeometryAndIndexation(VertexStreamCount());
}

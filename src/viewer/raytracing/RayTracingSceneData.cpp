/*
 * Flattens the static visual batches into the byte arrays the ray tracer reads: vertices,
 * triangles, hierarchy nodes and material parameters. GatherBatch() writes vertices straight to
 * the scene but collects triangles in a temporary list, together with their bounds and centroids.
 * HierarchyBuilder then builds a tree of bounding boxes over that list and reorders it in place.
 * The triangles may be written only after the build, because leaves name ranges of the reordered
 * list.
 */
#include "viewer/raytracing/RayTracingSceneData.h"

#include "viewer/materials/MaterialClasses.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace quenwick::viewer {

namespace ray_tracing_scene_detail {

static_assert(std::endian::native == std::endian::little, "storage buffers are written as little-endian records");

// Working form of a triangle. Bounds and centroid serve only the build; the three indices and the
// material class are what reach the scene, 16 bytes in all.
struct TriangleRecord {
    std::array<std::uint32_t, 3> indices{};
    std::uint32_t materialClass = 0;
    std::array<float, 3> boundsMin{};
    std::array<float, 3> boundsMax{};
    std::array<float, 3> centroid{};
};

// The metadata holds left child, right child, first triangle and triangle count. Inner nodes have
// a count of zero, and leaves have zeros for their children.
struct NodeRecord {
    std::array<float, 4> boundsMin{};
    std::array<float, 4> boundsMax{};
    std::array<std::uint32_t, 4> metadata{};
};
static_assert(sizeof(NodeRecord) == RayTracingNodeBytes);

struct VertexRecord {
    std::array<float, 4> position{};
    std::array<float, 4> normal{};
    std::array<float, 4> uv{};
    std::array<float, 4> color{};
};
static_assert(sizeof(VertexRecord) == RayTracingVertexBytes);

// Copies the object's memory as it is, so a record must be trivially copyable and free of padding.
template <typename Record>
void AppendRecord(QByteArray& bytes, const Record& record)
{
    bytes.append(reinterpret_cast<const char*>(&record), static_cast<qsizetype>(sizeof(Record)));
}

// Keeps references to both vectors, so they must outlive the builder, and the caller's triangle
// order changes during Build().
class HierarchyBuilder {
public:
    HierarchyBuilder(std::vector<TriangleRecord>& records, std::vector<NodeRecord>& nodes)
        : records_(records), nodes_(nodes)
    {
    }

    // Median split on the widest centroid axis; nodes in pre-order.
    std::uint32_t Build(std::uint32_t first, std::uint32_t count)
    {
        const auto index = static_cast<std::uint32_t>(nodes_.size());
        // The slot is taken before the children are built, which puts the root at index 0. Later
        // writes go through the index, because the recursion appends to the vector and may move
        // its storage.
        nodes_.push_back(BoundsOf(first, count));
        if (count <= RayTracingLeafSize) {
            nodes_[index].metadata = {0, 0, first, count};
            return index;
        }
        const std::size_t axis = SplitAxis(first, count);
        // Splitting by number rather than by position keeps the depth logarithmic even when all
        // centroids coincide. An odd count puts the extra triangle on the right.
        const std::uint32_t half = count / 2;
        const auto begin = records_.begin() + first;
        // Only partitions: no centroid in the left half exceeds one in the right half along the
        // axis, and neither half is sorted. It must precede the recursion, which treats the halves
        // as separate ranges.
        std::nth_element(begin, begin + half, begin + count,
                         [axis](const TriangleRecord& a, const TriangleRecord& b) {
                             return a.centroid[axis] < b.centroid[axis];
                         });
        const std::uint32_t left = Build(first, half);
        const std::uint32_t right = Build(first + half, count - half);
        // In pre-order the left child directly follows its parent, while the right one comes after
        // the whole left subtree, so its index is known only now.
        nodes_[index].metadata = {left, right, 0, 0};
        return index;
    }

private:
    NodeRecord BoundsOf(std::uint32_t first, std::uint32_t count) const
    {
        NodeRecord node;
        for (std::uint32_t i = 0; i < count; ++i) {
            const TriangleRecord& record = records_[first + i];
            for (std::size_t axis = 0; axis < 3; ++axis) {
                // The first triangle seeds the box. Starting from the zeros in the record would
                // pull in the origin: triangles spanning x from 5 to 7 would get a minimum of 0.
                node.boundsMin[axis] = i == 0 ? record.boundsMin[axis] : std::min(node.boundsMin[axis], record.boundsMin[axis]);
                node.boundsMax[axis] = i == 0 ? record.boundsMax[axis] : std::max(node.boundsMax[axis], record.boundsMax[axis]);
            }
        }
        return node;
    }

    // Ties go to x before y and to y before z.
    std::size_t SplitAxis(std::uint32_t first, std::uint32_t count) const
    {
        // Reads the first record unconditionally, so the range must not be empty.
        std::array<float, 3> low = records_[first].centroid;
        std::array<float, 3> high = low;
        for (std::uint32_t i = 1; i < count; ++i) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], records_[first + i].centroid[axis]);
                high[axis] = std::max(high[axis], records_[first + i].centroid[axis]);
            }
        }
        const float ex = high[0] - low[0];
        const float ey = high[1] - low[1];
        const float ez = high[2] - low[2];
        // Extents of (2, 4, 4) choose y here, while (4, 4, 2) fails both tests and falls through
        // to x.
        if (ex < ey && ez <= ey) {
            return 1;
        }
        if (ex < ez && ey < ez) {
            return 2;
        }
        return 0;
    }

    std::vector<TriangleRecord>& records_;
    std::vector<NodeRecord>& nodes_;
};

// Gathers the batch's vertices and its triangles whose indices are in range.
void GatherBatch(const StaticVisualBatch& batch, QByteArray& vertices, std::uint32_t& vertexCount,
                 std::vector<TriangleRecord>& records)
{
    const auto vertexBytes = static_cast<std::size_t>(batch.vertexData.size());
    const auto indexBytes = static_cast<std::size_t>(batch.indexData.size());
    // Hidden batches and those whose bytes do not divide into whole records are left out before
    // anything is appended, so the running vertex count stays right for the next batch.
    if (batch.defaultVisible == 0 || vertexBytes % sizeof(StaticVisualVertex) != 0 || indexBytes % 4 != 0) {
        return;
    }
    const std::size_t n = vertexBytes / sizeof(StaticVisualVertex);
    std::vector<StaticVisualVertex> source(n);
    if (n > 0) {
        // Copying into typed vectors avoids relying on the alignment of the byte array.
        std::memcpy(source.data(), batch.vertexData.constData(), vertexBytes);
    }
    std::vector<std::uint32_t> indices(indexBytes / 4);
    if (!indices.empty()) {
        std::memcpy(indices.data(), batch.indexData.constData(), indexBytes);
    }
    // Must be read before the count grows. Indices are local to their batch, so with 100 vertices
    // already stored, local index 2 becomes 102.
    const std::uint32_t base = vertexCount;
    for (const StaticVisualVertex& vertex : source) {
        VertexRecord record;
        record.position = {vertex.position[0], vertex.position[1], vertex.position[2], 1.0f};
        record.normal = {vertex.normal[0], vertex.normal[1], vertex.normal[2], 0.0f};
        // Both texture coordinate sets share one entry, the first in x and y, the second in z and
        // w.
        record.uv = {vertex.uv0[0], vertex.uv0[1], vertex.uv1[0], vertex.uv1[1]};
        record.color = vertex.color;
        AppendRecord(vertices, record);
    }
    vertexCount += static_cast<std::uint32_t>(n);
    // One or two indices left over at the end are ignored: eight indices give triangles at 0 and 3
    // only.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::array<std::uint32_t, 3> local{indices[i], indices[i + 1], indices[i + 2]};
        // Drops just this triangle; the batch's vertices all stay, so the other indices keep their
        // meaning.
        if (local[0] >= n || local[1] >= n || local[2] >= n) {
            continue;
        }
        TriangleRecord record;
        record.materialClass = static_cast<std::uint32_t>(batch.materialClass);
        for (std::size_t corner = 0; corner < 3; ++corner) {
            record.indices[corner] = base + local[corner];
        }
        const auto& p0 = source[local[0]].position;
        const auto& p1 = source[local[1]].position;
        const auto& p2 = source[local[2]].position;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            record.boundsMin[axis] = std::min({p0[axis], p1[axis], p2[axis]});
            record.boundsMax[axis] = std::max({p0[axis], p1[axis], p2[axis]});
            record.centroid[axis] = (p0[axis] + p1[axis] + p2[axis]) / 3.0f;
        }
        records.push_back(record);
    }
}

}  // namespace ray_tracing_scene_detail

// Returns an object even without usable triangles; its triangle and node counts are then zero, but
// the material table is still filled.
std::shared_ptr<const RayTracingSceneData> buildRayTracingSceneData(const std::vector<StaticVisualBatch>& batches)
{
    namespace d = ray_tracing_scene_detail;
    auto scene = std::make_shared<RayTracingSceneData>();
    std::vector<d::TriangleRecord> records;
    for (const StaticVisualBatch& batch : batches) {
        d::GatherBatch(batch, scene->vertices, scene->vertexCount, records);
    }
    std::vector<d::NodeRecord> nodes;
    // Without this test an empty list would still produce a root node, a leaf of zero triangles.
    if (!records.empty()) {
        // A binary tree whose leaves each hold at least one triangle has at most 2n - 1 nodes, so
        // 100 triangles need no more than 199 and the vector does not grow during the build.
        nodes.reserve(records.size() * 2);
        d::HierarchyBuilder(records, nodes).Build(0, static_cast<std::uint32_t>(records.size()));
    }
    for (const d::TriangleRecord& record : records) {
        const std::array<std::uint32_t, 4> data{record.indices[0], record.indices[1], record.indices[2],
                                                record.materialClass};
        d::AppendRecord(scene->triangles, data);
    }
    for (const d::NodeRecord& node : nodes) {
        d::AppendRecord(scene->nodes, node);
    }
    // Every class gets a record in id order, used or not, so a triangle's material class can index
    // this table directly.
    for (std::int32_t id = 0; id < MaterialClassCount; ++id) {
        const MaterialClassInfo info = materialClassInfo(id);
        const std::array<float, 4> parameters{info.roughness, info.metalness, info.emissiveStrength,
                                              info.vertexColors ? 1.0f : 0.0f};
        d::AppendRecord(scene->materials, parameters);
    }
    scene->triangleCount = static_cast<std::uint32_t>(records.size());
    scene->nodeCount = static_cast<std::uint32_t>(nodes.size());
    scene->materialCount = static_cast<std::uint32_t>(MaterialClassCount);
    return scene;
}

}  // namespace quenwick::viewer

/*
 * Checks a static mesh's arrays, then derives what the optimized collision path reads beside the
 * mesh: edge data per triangle, packet cells mirroring the octree, and a spatial index over the
 * leaf cells. TryBuild assembles everything in a local object and moves it into place only when
 * complete, so a declined build leaves the sidecar empty. The index is a uniform grid when the
 * cell boxes nest and the grid accepts them, otherwise a bounding hierarchy. Both are fed
 * positions in the posting list, not triangle indices. IsFor later tells whether the mesh's arrays
 * are still the ones the data came from.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "simulation/optimized_cpu/FloatingEnvironmentRestore.h"

#include <cmath>
#include <exception>
#include <utility>

namespace optimized_cpu_static_mesh_triangle_sidecar_detail {

constexpr u32 TriangleGridCellBudget = 65536;
// The largest value a u32 holds. Posting indices are narrowed to u32 during the build, so no count
// may pass it.
constexpr std::size_t MaximumCount = 0xFFFFFFFFu;

// Proves the indices that the build will follow: the vertex indices of triangles, the subtree
// counts of cells and the triangle indices of leaves. It has to run before anything is derived,
// because TriangleDataFor reads the vertices without a check of its own.
bool HasValidStaticMeshTopology(std::span<const GmVec3> vertices, std::span<const GmSurfMeshTriangle> triangles,
                                std::span<const GmMeshOctreeCell> cells)
{
    if (vertices.size() > MaximumCount || triangles.size() > MaximumCount || cells.size() > MaximumCount) {
        return false;
    }
    for (const GmSurfMeshTriangle& triangle : triangles) {
        for (const u32 index : triangle.vertexIndex) {
            if (index >= vertices.size()) {
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t subtree = cells[i].SubtreeEntryCount();
        // A subtree count includes the cell itself, so it is at least 1, and it may not run past
        // the array: with 10 cells, cell 7 may claim at most 3. Subtracting i from the size,
        // instead of adding the count to i, cannot wrap.
        if (subtree < 1 || subtree > cells.size() - i
            || (cells[i].ContainsTriangle() && cells[i].TriangleIndex() >= triangles.size())) {
            return false;
        }
    }
    return true;
}

// The edge data in the sphere test's own operations, so reading it gives
// that test's bits.
OptimizedCpuStaticMeshTriangleData TriangleDataFor(std::span<const GmVec3> vertices,
                                                   const GmSurfMeshTriangle& triangle)
{
    OptimizedCpuStaticMeshTriangleData data;
    for (u32 i = 0; i < 3; ++i) {
        data.vertices[i] = vertices[triangle.vertexIndex[i]];
    }
    data.normal = triangle.normal;
    data.material = triangle.material;
    const GmVec3 e1 = data.vertices[1].SubtractForCollision(data.vertices[0]);
    const GmVec3 e2 = data.vertices[2].SubtractForCollision(data.vertices[0]);
    // This is e1 cross e2 written out by component and left unnormalized: edges (1,0,0) and
    // (0,1,0) give (0,0,1). Regrouping the terms or fusing the multiply and subtract could change
    // the rounded bits.
    data.geometricNormal = {e2.z * e1.y - e2.y * e1.z, e1.z * e2.x - e2.z * e1.x, e1.x * e2.y - e2.x * e1.y};
    for (u32 i = 0; i < 3; ++i) {
        const GmVec3& start = data.vertices[i];
        // Edge i runs from vertex i to the next one, so edge 2 closes the triangle from vertex 2
        // back to vertex 0.
        const GmVec3& end = data.vertices[i == 2 ? 0 : i + 1];
        data.edgeDirections[i] =
            end.SubtractForCollision(start).NormalizeForCollision(PhysicsTolerance::SurfaceDirectionLengthSquared);
        // The normal stored in the mesh is used here, not the geometric one computed above.
        data.edgeNormals[i] = data.edgeDirections[i].Cross(data.normal);
    }
    return data;
}

// Every posting's reach on every axis is finite and within the limit; the
// comparisons are false on a NaN.
bool PostingsWithinMagnitudeLimit(const std::vector<OptimizedCpuStaticMeshDirectTrianglePosting>& postings)
{
    constexpr double limit = static_cast<double>(OptimizedCpuStaticMeshTriangleSidecar::PostingMagnitudeLimit);
    // The sum is taken in double so that a reach just past the limit is not rounded back onto it.
    // A center of -1048000 with a half extent of 576 reaches exactly 1048576 and passes, while 577
    // fails. A negative half extent fails at once.
    const auto within = [](float center, float halfExtent) {
        return halfExtent >= 0.0f && std::fabs(static_cast<double>(center)) + static_cast<double>(halfExtent) <= limit;
    };
    for (const OptimizedCpuStaticMeshDirectTrianglePosting& posting : postings) {
        const GmVec3& c = posting.bounds.center;
        const GmVec3& h = posting.bounds.halfExtents;
        if (!within(c.x, h.x) || !within(c.y, h.y) || !within(c.z, h.z)) {
            return false;
        }
    }
    return true;
}

}  // namespace optimized_cpu_static_mesh_triangle_sidecar_detail

bool OptimizedCpuStaticMeshTriangleSidecar::TryBuild(const GmSurfMesh& mesh) noexcept
{
    namespace detail = optimized_cpu_static_mesh_triangle_sidecar_detail;
    namespace hierarchy = optimized_cpu_static_mesh_hierarchy;
    // Clearing first lets each early return below leave an empty object, whose null source mesh
    // makes IsFor refuse any mesh.
    Clear();
    if (!dodo::simulation::DeterministicExecutionScope::IsActive()) {
        return false;
    }
    vantorel::simulation::FloatingEnvironmentRestore environment;
    if (!environment.Captured()) {
        return false;
    }
    try {
        const std::span<const GmVec3> vertices = mesh.Vertices();
        const std::span<const GmSurfMeshTriangle> triangles = mesh.Triangles();
        const std::span<const GmMeshOctreeCell> cells = mesh.OctreeCells();
        if (!detail::HasValidStaticMeshTopology(vertices, triangles, cells)) {
            return false;
        }
        OptimizedCpuStaticMeshTriangleSidecar fresh;
        // Depths come first: the packet cells copy them, and the group builder takes them as
        // input.
        if (!hierarchy::BuildTraversalDepths(cells.data(), cells.size(), &fresh.traversalDepths_,
                                             &fresh.maximumTraversalDepth_)) {
            return false;
        }
        // These pointers and lengths are what IsFor compares later. The cell pointer is also
        // handed out by TriangleHierarchyView.
        fresh.sourceMesh_ = &mesh;
        fresh.sourceVertices_ = vertices.data();
        fresh.sourceTriangles_ = triangles.data();
        fresh.sourceCells_ = cells.data();
        fresh.sourceVertexCount_ = vertices.size();
        fresh.sourceTriangleCount_ = triangles.size();
        fresh.sourceCellCount_ = cells.size();
        fresh.packetCells_.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            OptimizedCpuStaticMeshPacketCell& packet = fresh.packetCells_[i];
            packet.bounds = cells[i].Bounds();
            packet.subtreeEntryCount = cells[i].SubtreeEntryCount();
            packet.depth = fresh.traversalDepths_[i];
            if (cells[i].ContainsTriangle()) {
                packet.triangleIndex = cells[i].TriangleIndex();
                packet.containsTriangle = 1;
            }
        }
        if (!hierarchy::BuildPacketGroups(&fresh.packetCells_, fresh.traversalDepths_, &fresh.packetGroups_)) {
            return false;
        }

        fresh.triangles_.resize(triangles.size());
        fresh.directTrianglePostings_.reserve(triangles.size());
        std::vector<OptimizedCpuStaticUniformGrid::Entry> gridEntries;
        gridEntries.reserve(triangles.size());
        for (const GmMeshOctreeCell& cell : cells) {
            if (cell.ContainsTriangle()) {
                // The indexes store this position, and DirectTriangleAt turns it back into a box
                // and a triangle. If cells 2 and 5 are the first leaves and hold triangles 9 and
                // 4, they become postings 0 and 1. Ascending postings therefore follow the order
                // of the cell array.
                const u32 postingIndex = static_cast<u32>(fresh.directTrianglePostings_.size());
                fresh.directTrianglePostings_.push_back({cell.Bounds(), cell.TriangleIndex()});
                gridEntries.push_back({postingIndex, cell.Bounds()});
            }
        }
        fresh.postingsWithinMagnitudeLimit_ = detail::PostingsWithinMagnitudeLimit(fresh.directTrianglePostings_);
        fresh.nestedCellBounds_ = hierarchy::HasGridCompatibleHierarchy(cells.data(), cells.size());
        if (fresh.nestedCellBounds_) {
            fresh.triangleGrid_.TryBuild(gridEntries, gridEntries.size(), detail::TriangleGridCellBudget);
        }
        // Covers both ways of having no grid: cells that do not nest, and a grid that declined.
        // The hierarchy's own result is not a condition either, so a mesh with neither index still
        // gets a valid sidecar. A mesh without leaves needs none.
        if (!fresh.triangleGrid_.IsBuilt() && !gridEntries.empty()) {
            std::vector<OptimizedCpuStaticBvh::Entry> bvhEntries;
            bvhEntries.reserve(gridEntries.size());
            for (const OptimizedCpuStaticUniformGrid::Entry& entry : gridEntries) {
                bvhEntries.push_back({entry.sourceIndex, entry.bounds});
            }
            fresh.triangleBvh_.TryBuild(bvhEntries, bvhEntries.size());
        }
        // Runs over all triangles, including those that no leaf names, so TriangleAt can serve any
        // index below the mesh's triangle count.
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            fresh.triangles_[t] = detail::TriangleDataFor(vertices, triangles[t]);
        }
        *this = std::move(fresh);
    } catch (const std::exception&) {
        // Memory exhaustion, or more triangles than a vector can hold.
        Clear();
        return false;
    }
    // If the caller's floating-point environment cannot be put back, the build counts as failed
    // although its data is complete.
    if (!environment.Restore()) {
        Clear();
        return false;
    }
    return true;
}

void OptimizedCpuStaticMeshTriangleSidecar::Clear() noexcept
{
    sourceMesh_ = nullptr;
    sourceVertices_ = nullptr;
    sourceTriangles_ = nullptr;
    sourceCells_ = nullptr;
    sourceVertexCount_ = 0;
    sourceTriangleCount_ = 0;
    sourceCellCount_ = 0;
    maximumTraversalDepth_ = 0;
    nestedCellBounds_ = false;
    postingsWithinMagnitudeLimit_ = false;
    traversalDepths_.clear();
    packetCells_.clear();
    packetGroups_.clear();
    triangles_.clear();
    directTrianglePostings_.clear();
    triangleGrid_.Clear();
    triangleBvh_.Clear();
}

// Runs in constant time. The last three terms look inward: with one depth and one packet cell per
// cell, and one data entry per triangle, an index valid for the mesh is valid here too.
bool OptimizedCpuStaticMeshTriangleSidecar::IsFor(const GmSurfMesh& mesh) const noexcept
{
    const std::span<const GmVec3> vertices = mesh.Vertices();
    const std::span<const GmSurfMeshTriangle> triangles = mesh.Triangles();
    const std::span<const GmMeshOctreeCell> cells = mesh.OctreeCells();
    return sourceMesh_ == &mesh && sourceVertices_ == vertices.data() && sourceTriangles_ == triangles.data()
        && sourceCells_ == cells.data() && sourceVertexCount_ == vertices.size()
        && sourceTriangleCount_ == triangles.size() && sourceCellCount_ == cells.size()
        && traversalDepths_.size() == sourceCellCount_ && packetCells_.size() == sourceCellCount_
        && triangles_.size() == sourceTriangleCount_;
}

bool OptimizedCpuStaticMeshTriangleSidecar::DirectCandidateTriangleSpan(
    const GmBoxAligned& query, OptimizedCpuStaticUniformGrid::CandidateSpan* result) const noexcept
{
    // False covers both a grid that was never built and a query that the grid declines. In the
    // second case the hierarchy has nothing to add, because TryBuild creates it only when there is
    // no grid.
    if (triangleGrid_.DirectCandidateSpan(query, result)) {
        return true;
    }
    return triangleBvh_.CandidateSpanFor(query, result);
}

// Lends pointers into the sidecar's vectors and the mesh's own cell array without copying, so a
// view must not be used after Clear or a rebuild. A mesh without cells has no view, and on false
// the output is left untouched.
bool OptimizedCpuStaticMeshTriangleSidecar::TriangleHierarchyView(
    OptimizedCpuStaticMeshTriangleHierarchyView* view) const noexcept
{
    if (view == nullptr || sourceCells_ == nullptr || sourceCellCount_ == 0
        || traversalDepths_.size() != sourceCellCount_ || packetCells_.size() != sourceCellCount_) {
        return false;
    }
    view->cells = sourceCells_;
    view->depths = traversalDepths_.data();
    view->packetCells = packetCells_.data();
    // Groups can be absent while cells are present. The pointer is then null and goes with a count
    // of zero.
    view->packetGroups = packetGroups_.empty() ? nullptr : packetGroups_.data();
    view->count = sourceCellCount_;
    view->packetGroupCount = packetGroups_.size();
    view->maximumTraversalDepth = maximumTraversalDepth_;
    return true;
}

/*
 * Walks the live collision zone that a transform cache was built from and reduces it to four
 * running hashes and a set of totals. A single pass over groups, records, surfaces and exact
 * meshes feeds the hashers, and since bytes are folded in one after another, the order of the
 * fields is part of the result. Counts are hashed ahead of the lists they describe, which keeps
 * neighbouring lists from running together. The capture yields no value when the cache has no
 * source zone or when a mesh octree cannot be measured.
 */
#include "engine/core/hash/Fnv1a64.h"
#include "engine/physics/collision/CHmsCollisionGroup.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshHierarchy.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

namespace optimized_cpu_static_scene_fingerprint_capture_detail {

// The library's 64-bit byte hash over little-endian fields; floats go in by
// encoding, so -0 and NaN payloads count.
class FingerprintHasher {
public:
    void AddBool(bool value) { AddByte(value ? 1 : 0); }
    void AddU16(u16 value) { AddLittleEndian(value, 2); }
    void AddU32(u32 value) { AddLittleEndian(value, 4); }
    void AddU64(u64 value) { AddLittleEndian(value, 8); }
    void AddFloat(float value) { AddU32(std::bit_cast<u32>(value)); }
    void AddPointer(const void* pointer) { AddU64(static_cast<u64>(reinterpret_cast<std::uintptr_t>(pointer))); }
    void AddVector(const GmVec3& v)
    {
        AddFloat(v.x);
        AddFloat(v.y);
        AddFloat(v.z);
    }
    void AddBox(const GmBoxAligned& box)
    {
        AddVector(box.center);
        AddVector(box.halfExtents);
    }
    void AddTransform(const GmIso4& iso)
    {
        AddVector(iso.rotation.basisX);
        AddVector(iso.rotation.basisY);
        AddVector(iso.rotation.basisZ);
        AddVector(iso.translation);
    }
    u64 Value() const { return state_; }

private:
    // The byte is mixed in before the multiplication, which is the FNV-1a order. The product wraps
    // modulo 2^64, as unsigned arithmetic defines.
    void AddByte(u8 byte) { state_ = (state_ ^ byte) * dodo::hash::Fnv1a64Prime; }
    void AddLittleEndian(u64 value, int byteCount)
    {
        for (int i = 0; i < byteCount; ++i) {
            // Shifting from the low byte upward gives the same stream on any host byte order: the
            // u16 0x1234 goes in as 0x34, then 0x12.
            AddByte(static_cast<u8>(value >> (8 * i)));
        }
    }

    // A hasher that is fed nothing reports this start value, as meshTriangles does for a zone
    // without exact meshes.
    u64 state_ = dodo::hash::Fnv1a64Start;
};

// Separate streams let a mismatch show what kind of thing changed: addresses, record layout,
// surface placement or mesh content.
struct FingerprintHashers {
    FingerprintHasher identity;
    FingerprintHasher staticTreeRecords;
    FingerprintHasher staticTransforms;
    FingerprintHasher meshTriangles;
};

// An empty span may still carry some pointer. Turning it into null keeps that meaningless address
// out of the identity hash.
template <typename Element>
const Element* FirstOrNull(std::span<const Element> elements)
{
    return elements.empty() ? nullptr : elements.data();
}

// False when the mesh octree cannot be measured.
bool AddMesh(u32 groupIndex, u64 recordIndex, const GmSurfMesh& mesh, FingerprintHashers& hashers,
             OptimizedCpuStaticSceneFingerprint& result)
{
    const u32 vertexCount = mesh.VertexCount();
    const u32 triangleCount = mesh.TriangleCount();
    const u32 cellCount = mesh.OctreeCellCount();
    // The totals grow before the octree is measured. That is harmless on failure, because the
    // caller then drops the whole result.
    result.meshSurfaceCount += 1;
    result.meshVertexCount += vertexCount;
    result.meshTriangleCount += triangleCount;
    result.meshOctreeCellCount += cellCount;

    std::size_t depth = 0;
    if (!MeasureOptimizedCpuStaticMeshTraversalDepth(FirstOrNull(mesh.OctreeCells()), cellCount, &depth)) {
        return false;
    }
    // One maximum is shared by all meshes: depths of 3, 7 and 5 leave 7.
    result.meshOctreeMaximumTraversalDepth = std::max<u64>(result.meshOctreeMaximumTraversalDepth, depth);

    FingerprintHasher& identity = hashers.identity;
    identity.AddU32(vertexCount);
    identity.AddPointer(FirstOrNull(mesh.Vertices()));
    identity.AddU32(triangleCount);
    identity.AddPointer(FirstOrNull(mesh.Triangles()));
    identity.AddU32(cellCount);
    identity.AddPointer(FirstOrNull(mesh.OctreeCells()));

    FingerprintHasher& content = hashers.meshTriangles;
    // The group and record numbers tie the content to its place, so two records that swap their
    // meshes alter the stream even though the same triangles are present.
    content.AddU32(groupIndex);
    content.AddU64(recordIndex);
    content.AddU16(mesh.material.Index());
    content.AddU32(vertexCount);
    for (const GmVec3& vertex : mesh.Vertices()) {
        content.AddVector(vertex);
    }
    content.AddU32(triangleCount);
    for (const GmSurfMeshTriangle& triangle : mesh.Triangles()) {
        content.AddVector(triangle.normal);
        content.AddFloat(triangle.planeDistance);
        for (const u32 index : triangle.vertexIndex) {
            content.AddU32(index);
        }
        content.AddU16(triangle.material.Index());
    }
    content.AddU32(cellCount);
    for (const SMeshOctreeCell& cell : mesh.OctreeCells()) {
        content.AddBox(cell.Bounds());
        content.AddU32(cell.SubtreeEntryCount());
        content.AddBool(cell.ContainsTriangle());
        // The flag hashed just before tells the two forms apart, so a leaf's triangle index cannot
        // be mistaken for the start of the next cell.
        if (cell.ContainsTriangle()) {
            content.AddU32(cell.TriangleIndex());
        }
    }
    return true;
}

}  // namespace optimized_cpu_static_scene_fingerprint_capture_detail

std::optional<OptimizedCpuStaticSceneFingerprint>
OptimizedCpuStaticSurfaceTransformCache::CaptureSourceFingerprintForTesting() const noexcept
{
    using namespace optimized_cpu_static_scene_fingerprint_capture_detail;
    using Record = CHmsCollisionManager::SColOctreeCell;
    if (sourceZone_ == nullptr) {
        return std::nullopt;
    }
    FingerprintHashers hashers;
    OptimizedCpuStaticSceneFingerprint result;
    hashers.identity.AddPointer(sourceZone_);
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        const CHmsCollisionManager::SGroup* group = sourceZone_->GroupAtOrNull(g);
        hashers.identity.AddU32(g);
        hashers.identity.AddPointer(group);
        // The slot number and the presence flag go in before an empty slot is skipped, so a group
        // that moves to another slot also shows in the record hash, not just in the addresses.
        hashers.staticTreeRecords.AddU32(g);
        hashers.staticTreeRecords.AddBool(group != nullptr);
        if (group == nullptr) {
            continue;
        }
        result.groupCount += 1;
        const std::vector<Record>& records = group->StaticTrees().Entries();
        hashers.identity.AddPointer(records.data());
        hashers.identity.AddU64(records.size());
        hashers.staticTreeRecords.AddU64(records.size());
        result.staticTreeRecordCount += records.size();
        for (std::size_t r = 0; r < records.size(); ++r) {
            const Record& record = records[r];
            hashers.identity.AddPointer(&record);
            hashers.staticTreeRecords.AddU64(r);
            hashers.staticTreeRecords.AddBox(record.Bounds());
            hashers.staticTreeRecords.AddU32(record.SubtreeEntryCount());
            hashers.staticTreeRecords.AddBool(record.ContainsSurface());
            // A record without a surface contributes its box and subtree count but has no surface
            // data to read.
            if (!record.ContainsSurface()) {
                continue;
            }
            result.staticSurfaceCount += 1;
            const Record::StaticSurface& surface = record.SurfaceData();
            hashers.identity.AddPointer(surface.surface);
            hashers.identity.AddPointer(surface.tree);
            hashers.identity.AddPointer(surface.corpus);
            hashers.staticTransforms.AddU32(g);
            hashers.staticTransforms.AddU64(r);
            hashers.staticTransforms.AddTransform(surface.location);
            // A null surface gives null geometry, which still enters the identity hash.
            const GmSurf* geometry = surface.surface != nullptr ? surface.surface->Geometry() : nullptr;
            hashers.identity.AddPointer(geometry);
            // Geometry of a type derived from the mesh counts as a static surface but not as a
            // mesh. The flag hashed below records which case applied.
            const bool exactMesh = GmSurf::IsExactly<GmSurfMesh>(geometry);
            hashers.staticTreeRecords.AddBool(exactMesh);
            // A mesh shared by several records is added once for each of them, so the totals count
            // uses and not distinct meshes: a mesh of 100 triangles in 3 records adds 300.
            if (exactMesh && !AddMesh(g, r, *static_cast<const GmSurfMesh*>(geometry), hashers, result)) {
                return std::nullopt;
            }
        }
    }
    result.identityHash = hashers.identity.Value();
    result.staticTreeRecordHash = hashers.staticTreeRecords.Value();
    result.staticTransformHash = hashers.staticTransforms.Value();
    result.meshTriangleHash = hashers.meshTriangles.Value();
    return result;
}

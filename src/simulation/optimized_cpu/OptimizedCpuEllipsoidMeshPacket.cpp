/*
 * Collides several ellipsoids, one per lane, with a single triangle mesh in one AVX2 run.
 * Preparation checks the requested lanes and copies their transforms, radii, materials and buffers
 * into a packet, which can then be run against a mesh given with its triangle sidecar or as a
 * certified bundle. A one-call form does both steps. A false return means the packet was refused,
 * not that nothing was hit; hits are reported through the mask. Processor support is tested during
 * preparation, so a packet has to be prepared before it is run.
 */
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"

#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacketRun.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacketLanes.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"

#include <atomic>
#include <bit>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace optimized_cpu_ellipsoid_mesh_packet_detail {

std::atomic<bool> disabledForTesting{false};

#if defined(__x86_64__)
// XGETBV without asking the compiler for XSAVE code generation.
u64 ExtendedControlRegister0()
{
    // XGETBV takes the register index in ECX, here 0, and returns the value split across EDX (high
    // half) and EAX (low half).
    u32 low = 0;
    u32 high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<u64>(high) << 32) | low;
}

// The order matters: XGETBV raises an invalid opcode fault unless OSXSAVE is set, so that bit is
// tested before the control register is read. Leaf 7 is queried only once the maximum leaf is
// known to reach it.
bool ProcessorRunsPacket()
{
    if (__get_cpuid_max(0, nullptr) < 7) {
        return false;
    }
    u32 eax = 0;
    u32 ebx = 0;
    u32 ecx = 0;
    u32 edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    constexpr u32 osxsave = 1u << 27;
    constexpr u32 avx = 1u << 28;
    if ((ecx & (osxsave | avx)) != (osxsave | avx)) {
        return false;
    }
    // The operating system saves XMM and YMM state.
    if ((ExtendedControlRegister0() & 0x6u) != 0x6u) {
        return false;
    }
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    // Bit 5 of EBX in leaf 7, subleaf 0, reports AVX2.
    return (ebx & (1u << 5)) != 0;
}
#else
bool ProcessorRunsPacket()
{
    return false;
}
#endif

// On the bits, so nothing is raised.
bool IsFinite(float value)
{
    // An exponent field of all ones encodes infinity or NaN, so this one comparison rejects both.
    return (std::bit_cast<u32>(value) & 0x7f800000u) != 0x7f800000u;
}

bool IsFiniteTransform(const GmIso4& t)
{
    // Reads twelve consecutive floats starting at basisX.x, so it depends on the rotation and
    // translation being stored back to back without padding.
    const float* values = &t.rotation.basisX.x;
    for (int i = 0; i < 12; ++i) {
        if (!IsFinite(values[i])) {
            return false;
        }
    }
    return true;
}

// Sets one bit per lane from bit 0 up: three lanes give 0b111. The count must stay below 32 for
// the shift to be defined.
u32 LanesOf(std::size_t laneCount)
{
    return (1u << laneCount) - 1u;
}

// A single lane is refused as well as too many.
bool LaneCountFits(std::size_t laneCount)
{
    return laneCount >= 2 && laneCount <= OptimizedCpuPreparedEllipsoidMeshPacket::Width;
}

// Gives unrequested lanes defined contents: zero floats, a default material and a null buffer.
void ZeroLanes(OptimizedCpuPreparedEllipsoidMeshPacket& packet)
{
    OptimizedCpuPacketFloatLanes* fields[] = {
        &packet.worldXx,       &packet.worldXy,       &packet.worldXz, &packet.worldYx, &packet.worldYy,
        &packet.worldYz,       &packet.worldZx,       &packet.worldZy, &packet.worldZz, &packet.worldTx,
        &packet.worldTy,       &packet.worldTz,       &packet.radiiX,  &packet.radiiY,  &packet.radiiZ,
        &packet.inverseRadiiX, &packet.inverseRadiiY, &packet.inverseRadiiZ};
    for (OptimizedCpuPacketFloatLanes* field : fields) {
        for (float& value : field->values) {
            value = 0.0f;
        }
    }
    for (std::size_t lane = 0; lane < OptimizedCpuPreparedEllipsoidMeshPacket::Width; ++lane) {
        packet.materials[lane] = GmLocalMaterialIndex{};
        packet.buffers[lane] = nullptr;
    }
}

// All or nothing: one bad requested lane refuses the whole packet, and the output is written only
// after every requested lane has passed.
bool BuildPreparedPacket(const OptimizedCpuEllipsoidMeshPacketLane* lanes, std::size_t laneCount, u32 requestedMask,
                         OptimizedCpuPreparedEllipsoidMeshPacket* prepared)
{
    if (lanes == nullptr || prepared == nullptr || !LaneCountFits(laneCount)) {
        return false;
    }
    // Drops bits beyond the lane count: with four lanes, a request of 0b110101 becomes 0b0101.
    const u32 mask = requestedMask & LanesOf(laneCount);
    OptimizedCpuPreparedEllipsoidMeshPacket candidate;
    ZeroLanes(candidate);
    candidate.laneCount = laneCount;
    candidate.preparedMask = mask;
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        // Lanes that were not requested are skipped before their pointers are looked at, so their
        // entries may be null.
        if ((mask >> lane & 1u) == 0) {
            continue;
        }
        const OptimizedCpuEllipsoidMeshPacketLane& input = lanes[lane];
        const LocatedGmSurf* located = input.ellipsoid;
        if (located == nullptr || located->surf == nullptr || located->iso == nullptr
            || input.collisionBuffer == nullptr || !GmSurf::IsExactly<GmSurfEllipsoid>(located->surf)) {
            return false;
        }
        const GmSurfEllipsoid& shape = static_cast<const GmSurfEllipsoid&>(*located->surf);
        const GmVec3& radii = shape.radii;
        // Written as a negated less-than so that a NaN radius fails too, along with zero and
        // negative ones.
        if (!(0.0f < radii.x) || !(0.0f < radii.y) || !(0.0f < radii.z) || !IsFinite(radii.x) || !IsFinite(radii.y)
            || !IsFinite(radii.z)) {
            return false;
        }
        GmIso4 world;
        if (located->enabled) {
            world = *located->iso;
        } else {
            // A surface that is not enabled is placed with the identity transform, although its
            // iso pointer must still be non-null.
            world.SetIdentity();
        }
        PopulateCertifiedPacketLane(candidate, lane, world, shape, input.collisionBuffer);
    }
    *prepared = candidate;
    return true;
}

bool IsMeshShape(const LocatedGmSurf& mesh)
{
    return GmSurf::IsExactly<GmSurfMesh>(mesh.surf);
}

}  // namespace optimized_cpu_ellipsoid_mesh_packet_detail

bool OptimizedCpuEllipsoidMeshPacketAvailable() noexcept
{
    namespace d = optimized_cpu_ellipsoid_mesh_packet_detail;
    // The processor is probed once, on the first call, while the testing switch is read again each
    // time and so can be flipped at run time.
    static const bool processorRunsPacket = d::ProcessorRunsPacket();
    return processorRunsPacket && !d::disabledForTesting.load(std::memory_order_relaxed);
}

void SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(bool disabled) noexcept
{
    optimized_cpu_ellipsoid_mesh_packet_detail::disabledForTesting.store(disabled, std::memory_order_relaxed);
}

bool PrepareOptimizedCpuEllipsoidMeshPacket(const OptimizedCpuEllipsoidMeshPacketLane* lanes, std::size_t laneCount,
                                            u32 requestedMask, OptimizedCpuPreparedEllipsoidMeshPacket* prepared) noexcept
{
    return OptimizedCpuEllipsoidMeshPacketAvailable()
        && optimized_cpu_ellipsoid_mesh_packet_detail::BuildPreparedPacket(lanes, laneCount, requestedMask, prepared);
}

// Returns false without touching hitMask if that pointer is null or the lane count does not fit;
// past that point the mask is cleared first, so later refusals leave it zero.
bool GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const OptimizedCpuPreparedEllipsoidMeshPacket& packet, u32 activeMask, const LocatedGmSurf& mesh,
    const GmIso4& meshInverse, const OptimizedCpuStaticMeshTriangleSidecar& triangles, u32* hitMask) noexcept
{
    namespace d = optimized_cpu_ellipsoid_mesh_packet_detail;
    if (hitMask == nullptr || !d::LaneCountFits(packet.laneCount)) {
        return false;
    }
    *hitMask = 0;
    const u32 active = activeMask & d::LanesOf(packet.laneCount);
    // Active lanes must be a subset of the prepared ones: prepared 0b0101 with active 0b0111
    // leaves 0b0010, and the call is refused.
    if ((active & ~packet.preparedMask) != 0 || mesh.iso == nullptr || !d::IsMeshShape(mesh)
        || !d::IsFiniteTransform(meshInverse) || !triangles.IsFor(mesh.Mesh())) {
        return false;
    }
    // No active lanes counts as success with no hits, and needs no hierarchy.
    if (active == 0) {
        return true;
    }
    OptimizedCpuStaticMeshTriangleHierarchyView hierarchy;
    if (!triangles.TriangleHierarchyView(&hierarchy)) {
        return false;
    }
    return RunPacketAvx2(packet, active, *mesh.iso, meshInverse, triangles, hierarchy, hitMask);
}

// Follows the same mask rules as the sidecar form, but takes the transforms, triangles and
// hierarchy from the bundle, with IsAvailable standing in for the separate mesh checks.
bool GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithCertifiedStaticMesh(
    const OptimizedCpuPreparedEllipsoidMeshPacket& packet, u32 activeMask,
    const OptimizedCpuCertifiedStaticMeshPacket& mesh, u32* hitMask) noexcept
{
    namespace d = optimized_cpu_ellipsoid_mesh_packet_detail;
    if (hitMask == nullptr || !d::LaneCountFits(packet.laneCount)) {
        return false;
    }
    *hitMask = 0;
    const u32 active = activeMask & d::LanesOf(packet.laneCount);
    if ((active & ~packet.preparedMask) != 0 || !mesh.IsAvailable()) {
        return false;
    }
    if (active == 0) {
        return true;
    }
    return RunPacketAvx2(packet, active, mesh.meshIso, mesh.meshInverse, *mesh.triangles, mesh.hierarchy, hitMask);
}

bool GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const OptimizedCpuEllipsoidMeshPacketLane* lanes, std::size_t laneCount, u32 activeMask, const LocatedGmSurf& mesh,
    const GmIso4& meshInverse, const OptimizedCpuStaticMeshTriangleSidecar& triangles, u32* hitMask) noexcept
{
    namespace d = optimized_cpu_ellipsoid_mesh_packet_detail;
    if (hitMask == nullptr || !OptimizedCpuEllipsoidMeshPacketAvailable()) {
        return false;
    }
    *hitMask = 0;
    // Tested before preparation so that an unsuitable mesh costs no packet build.
    if (!d::IsMeshShape(mesh) || !triangles.IsFor(mesh.Mesh()) || mesh.iso == nullptr
        || !d::IsFiniteTransform(meshInverse)) {
        return false;
    }
    OptimizedCpuPreparedEllipsoidMeshPacket packet;
    if (!PrepareOptimizedCpuEllipsoidMeshPacket(lanes, laneCount, activeMask, &packet)) {
        return false;
    }
    // The mask used for preparation is passed on unchanged, so the subset test in the callee
    // holds.
    return GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
        packet, activeMask, mesh, meshInverse, triangles, hitMask);
}

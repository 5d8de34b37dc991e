/*
 * Lays a static configuration out as one block, a header with embedded engine records followed by
 * array sections. Besides copying, it puts the collision shapes into traversal order with
 * renumbered parents and zeroes padding bytes in the image, so that stray memory does not make
 * equal configurations differ. The work happens on a local image, and the caller's outputs are
 * written at the end.
 */
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include "engine/core/errors/NeverThrowing.h"

#include <algorithm>
#include <cstring>

namespace vantorel::simulation {

namespace cuda_packed_static_configuration_detail {

using Header = CudaPackedStaticConfigurationHeader;

// The range must lie inside the image; nothing is checked here.
void ZeroBytes(std::vector<u8>& image, std::size_t offset, std::size_t count)
{
    std::memset(image.data() + offset, 0, count);
}

// The gaps of the engine records the header embeds: a copy may carry
// whatever their padding held.
void ZeroHeaderGaps(std::vector<u8>& image)
{
    constexpr std::size_t tuning = offsetof(Header, tuning);
    // The gap starts one byte after the flag and is three bytes long. These lengths are written by
    // hand, so a changed field layout in an embedded record needs a matching change here.
    ZeroBytes(image,
              tuning + offsetof(CudaVehicleTuning, contactResponse) +
                  offsetof(ReplayVehicleTuningContactResponse, singleMaterial) + 1,
              3);
    ZeroBytes(image,
              tuning + offsetof(CudaVehicleTuning, slipResponse) +
                  offsetof(ReplayVehicleSlipResponseTuning, slipSlowdownEnabled) + 1,
              3);
    for (u32 w = 0; w < VehicleWheelSetDefinition::OfficialWheelCount; ++w) {
        const std::size_t wheel = offsetof(Header, wheels) + w * sizeof(VehicleWheelDefinition);
        ZeroBytes(image, wheel + offsetof(VehicleWheelDefinition, axle) + 1, 1);
        ZeroBytes(image, wheel + offsetof(VehicleWheelDefinition, collisionRole) + 1, 3);
    }
}

// Shapes in traversal order, each parent named by its image position.
std::vector<CudaVehicleCollisionShape> ShapesInTraversalOrder(const std::vector<CudaVehicleCollisionShape>& shapes)
{
    std::vector<CudaVehicleCollisionShape> sorted = shapes;
    // A stable sort keeps shapes with equal traversalOrder in archive order, so the same input
    // gives the same image.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.traversalOrder < b.traversalOrder;
    });
    // Maps an archive index to a place in the sorted list. If shapes 0, 1 and 2 have traversal
    // orders 2, 0 and 1, the sorted list is 1, 2, 0 and the table reads 2, 0, 1; a parent index of
    // 0 then becomes 2.
    std::vector<u32> positionOfArchiveIndex(shapes.size(), CudaNoShapeIndex);
    for (u32 k = 0; k < sorted.size(); ++k) {
        if (sorted[k].archiveOrder < positionOfArchiveIndex.size()) {
            positionOfArchiveIndex[sorted[k].archiveOrder] = k;
        }
    }
    // This needs the finished table, since a parent may now stand behind its child. Valid has made
    // sure that each parent index lies within the table.
    for (CudaVehicleCollisionShape& shape : sorted) {
        if (shape.parentShapeIndex != CudaNoShapeIndex) {
            shape.parentShapeIndex = positionOfArchiveIndex[shape.parentShapeIndex];
        }
    }
    return sorted;
}

template <typename Record>
bool Append(std::vector<u8>& image, const std::vector<Record>& records, CudaImageSection& section)
{
    return AppendCudaImageSection(image, std::span<const Record>(records), section);
}

bool Pack(const CudaHostStaticConfiguration& source, std::vector<u8>& destination, Header* headerOut)
{
    Header header;
    header.deterministicHash = source.deterministicHash;
    header.initialParameters = source.initialParameters;
    header.dynaParameters = source.dynaParameters;
    header.tuning = source.tuning;
    header.wheels = source.wheels;
    header.zoneLinearDampingCoefficient = source.zoneLinearDampingCoefficient;
    header.zoneAngularDampingCoefficient = source.zoneAngularDampingCoefficient;
    header.water = source.water;
    // The sorted shapes are a copy; the source keeps its archive order.
    const std::vector<CudaVehicleCollisionShape> shapes = ShapesInTraversalOrder(source.collisionShapes);

    std::vector<u8> image(sizeof(Header), 0);
    if (!Append(image, source.curveKeys, header.curveKeys) ||
        !Append(image, source.transmissionValues, header.transmissionValues) ||
        !Append(image, shapes, header.collisionShapes)) {
        return false;
    }
    // This is the same rounding the append applies, so it gives the place where the materials will
    // start: an image of 200 bytes gives 208. It must be worked out before the append changes the
    // size.
    const std::size_t materialsStart = (image.size() + CudaImageAlignment - 1) / CudaImageAlignment * CudaImageAlignment;
    if (!Append(image, source.materials, header.materials)) {
        return false;
    }
    for (std::size_t m = 0; m < source.materials.size(); ++m) {
        const std::size_t record = materialsStart + m * sizeof(VehicleMaterialDefinition);
        // The append copies whole records, padding included, so the three bytes after the flag are
        // cleared in the image afterwards.
        ZeroBytes(image, record + offsetof(VehicleMaterialDefinition, usesFakeContactTexture) + 1, 3);
    }
    if (!Append(image, source.materialIndexByNaturalId, header.materialIndexByNaturalId) ||
        !Append(image, source.fakeContactTextureRgb, header.fakeContactTextureRgb) ||
        !Append(image, source.forceFields, header.forceFields) ||
        !Append(image, source.waterOccupancy, header.waterOccupancy) ||
        !Append(image, source.waterPlaneIndices, header.waterPlaneIndices) ||
        !Append(image, source.waterPlanes, header.waterPlanes)) {
        return false;
    }
    header.totalSize = image.size();
    std::memcpy(image.data(), &header, sizeof header);
    // The gaps are cleared after the header is copied in, because that copy would bring its
    // padding back.
    ZeroHeaderGaps(image);
    if (headerOut != nullptr) {
        // The caller's header comes from the image and not from the local one, so it has the same
        // cleared gaps. It must be read before the move below takes the image's bytes away.
        std::memcpy(static_cast<void*>(headerOut), image.data(), sizeof header);
    }
    destination = std::move(image);
    return true;
}

}  // namespace cuda_packed_static_configuration_detail

bool PackCudaStaticConfiguration(const CudaHostStaticConfiguration& source, std::vector<u8>* destination,
                                 CudaPackedStaticConfigurationHeader* header) noexcept
{
    // Valid keeps the index lookups during packing in range, but it does not check the hash, which
    // goes into the header as stored.
    if (destination == nullptr || !source.Valid()) {
        return false;
    }
    return NeverThrowing([&] { return cuda_packed_static_configuration_detail::Pack(source, *destination, header); });
}

}  // namespace vantorel::simulation

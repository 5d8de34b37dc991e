/*
 * Turns a valid host scene into one contiguous block of bytes. Room for the header is reserved
 * first, the arrays are appended behind it, and the header is written last, when the section
 * offsets and the total size are known. Sections are found by offset, so the block can be copied
 * to another address.
 */
#include "simulation/gpu_layouts/CudaPackedScene.h"

#include "engine/core/errors/NeverThrowing.h"

#include <algorithm>
#include <cstring>

namespace vantorel::simulation {

namespace cuda_packed_scene_detail {

template <typename Record>
bool Append(std::vector<u8>& image, const std::vector<Record>& records, CudaSceneSection& section)
{
    return AppendCudaImageSection(image, std::span<const Record>(records), section);
}

bool Pack(const CudaHostScene& source, std::vector<u8>& destination, CudaPackedSceneHeader* headerOut)
{
    CudaPackedSceneHeader header;
    header.deterministicHash = source.deterministicHash;
    std::copy(source.accelerationGroups.begin(), source.accelerationGroups.end(), header.accelerationGroups);
    std::vector<u8> image(sizeof(CudaPackedSceneHeader), 0);
    if (!Append(image, source.actors, header.actors) || !Append(image, source.surfaces, header.surfaces) ||
        !Append(image, source.materials, header.materials) || !Append(image, source.vertices, header.vertices) ||
        !Append(image, source.triangles, header.triangles) ||
        !Append(image, source.octreeCells, header.octreeCells) ||
        !Append(image, source.accelerationCells, header.accelerationCells)) {
        return false;
    }
    header.totalSize = image.size();
    std::memcpy(image.data(), &header, sizeof header);
    // The outputs are written only here, after the steps that can fail.
    destination = std::move(image);
    if (headerOut != nullptr) {
        *headerOut = header;
    }
    return true;
}

}  // namespace cuda_packed_scene_detail

bool PackCudaScene(const CudaHostScene& source, std::vector<u8>* destination, CudaPackedSceneHeader* header) noexcept
{
    // Valid also compares the hash, so a scene changed after hashing is turned away before any
    // packing.
    if (destination == nullptr || !source.Valid()) {
        return false;
    }
    // Growing the image can throw and this function is noexcept, hence the wrapper.
    return NeverThrowing([&] { return cuda_packed_scene_detail::Pack(source, *destination, header); });
}

}  // namespace vantorel::simulation

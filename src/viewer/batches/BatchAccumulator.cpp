/*
 * Gathers the vertices and indices of one batch and turns them into the byte arrays of a
 * StaticVisualBatch. Vertices pass through AppendVertex, which checks the limit and widens the
 * bounds; indices are stored unchecked, so callers must take them from VertexCount. Finish copies
 * everything out and leaves the accumulator as it was.
 */
#include "viewer/batches/BatchAccumulator.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quenwick::viewer::batch_accumulation {

void ThrowBatchTooLarge()
{
    throw std::runtime_error("static visual batch exceeds U32 indices");
}

void BatchAccumulator::ReserveFor(std::uint64_t moreVertices) const
{
    // Only checks and sets nothing aside. Filling the batch exactly is allowed: with a limit of
    // 100 and 90 vertices held, 10 more pass and 11 throw.
    if (VertexCount() + moreVertices > vertexLimit_) {
        ThrowBatchTooLarge();
    }
}

void BatchAccumulator::AppendVertex(const StaticVisualVertex& vertex)
{
    if (VertexCount() >= vertexLimit_) {
        ThrowBatchTooLarge();
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const float value = vertex.position[axis];
        // The first vertex sets both bounds, otherwise the initial zeros would count as a point.
        // This must run before push_back, since the empty vector is what marks the first vertex.
        boundsMin_[axis] = vertices_.empty() ? value : std::min(boundsMin_[axis], value);
        boundsMax_[axis] = vertices_.empty() ? value : std::max(boundsMax_[axis], value);
    }
    vertices_.push_back(vertex);
}

StaticVisualBatch BatchAccumulator::Finish(const StaticVisualBatchKey& key) const
{
    StaticVisualBatch batch;
    batch.vertexData.resize(static_cast<qsizetype>(vertices_.size() * sizeof(StaticVisualVertex)));
    // An empty vector may return a null pointer, which memcpy must not receive even for zero
    // bytes.
    if (!vertices_.empty()) {
        std::memcpy(batch.vertexData.data(), vertices_.data(), vertices_.size() * sizeof(StaticVisualVertex));
    }
    batch.indexData.resize(static_cast<qsizetype>(indices_.size() * sizeof(std::uint32_t)));
    if (!indices_.empty()) {
        std::memcpy(batch.indexData.data(), indices_.data(), indices_.size() * sizeof(std::uint32_t));
    }
    batch.boundsMin = boundsMin_;
    batch.boundsMax = boundsMax_;
    batch.materialClass = key.materialClass;
    batch.purpose = key.purpose;
    batch.hasVertexColors = key.hasVertexColors;
    batch.defaultVisible = key.defaultVisible;
    batch.instanceCount = instanceCount_;
    batch.triangleCount = indices_.size() / 3;
    return batch;
}

}  // namespace quenwick::viewer::batch_accumulation

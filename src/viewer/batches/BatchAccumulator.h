#pragma once

#include "viewer/batches/StaticVisualBatch.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace quenwick::viewer::batch_accumulation {

// One batch while it grows.
class BatchAccumulator {
public:
    explicit BatchAccumulator(std::uint64_t vertexLimit) : vertexLimit_(vertexLimit) { }

    std::uint64_t VertexCount() const { return vertices_.size(); }
    // Throws when the instance's vertices would not fit.
    void ReserveFor(std::uint64_t moreVertices) const;
    void AppendVertex(const StaticVisualVertex& vertex);
    void AppendIndex(std::uint32_t index) { indices_.push_back(index); }
    void CountInstance() { ++instanceCount_; }
    bool HasIndices() const { return !indices_.empty(); }

    StaticVisualBatch Finish(const StaticVisualBatchKey& key) const;

private:
    std::uint64_t vertexLimit_;
    std::vector<StaticVisualVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::array<float, 3> boundsMin_{};
    std::array<float, 3> boundsMax_{};
    std::uint64_t instanceCount_ = 0;
};

[[noreturn]] void ThrowBatchTooLarge();

// A ground piece kept to cut later clip pieces of the same batch at the same height.
struct StoredPiece {
    float height = 0.0f;
    std::vector<std::array<float, 2>> outline;
};
// (axis code, cell U index, cell V index).
using CellKey = std::tuple<std::uint32_t, std::int64_t, std::int64_t>;
using CellMap = std::map<CellKey, std::vector<StoredPiece>>;

}  // namespace quenwick::viewer::batch_accumulation

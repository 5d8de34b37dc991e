#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"

#include <vector>

// The indexed-triangle visual of a static-solid archive. Its boxes come from
// the archive and stay as loaded: the box computation does nothing.
class StaticSolidArchiveVisual : public CPlugVisualIndexedTriangles {
public:
    StaticSolidArchiveVisual() = default;
    ~StaticSolidArchiveVisual() override;

    void ComputeBoundingBox(u32 flags, const CPlugVisual* subVisual) override;
    u32 TexCoordVertexCount() const override { return texCoordVertexCount_; }

    void SetTexCoordVertexCount(u32 count) { texCoordVertexCount_ = count; }
    void SetTangentFrames(std::vector<GmVec3> tangentList, std::vector<GmVec3> binormalList);

private:
    u32 texCoordVertexCount_ = 0;
};

#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCamera.h"

class CSystemFid;

// A camera render of a 3D scene taken from a source node.
class CPlugBitmapRenderScene3d : public CPlugBitmapRenderCamera {
public:
    static constexpr u32 MwClassId = 0x0A01D000u;

    CPlugBitmapRenderScene3d() = default;
    ~CPlugBitmapRenderScene3d() override = default;

    u32 GetMwClassId() const override { return MwClassId; }
    bool MwIsKindOf(u32 classId) const override
    {
        return classId == MwClassId || CPlugBitmapRenderCamera::MwIsKindOf(classId);
    }

    CMwNod* Source() const { return source_.Get(); }
    void SetSource(CMwNod* source) { source_.MwSetNod(source); }
    // The source node's fid; null without a source.
    CSystemFid* SourceFid() const { return source_ ? source_->Fid() : nullptr; }

private:
    CMwNodRef<CMwNod> source_;
};

#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"

class CPlugBitmap;
class CPlugShader;
class CSystemFid;

// One texture layer of a shader pass: a bitmap and the texture-coordinate
// set it is sampled with.
class CPlugBitmapAddress : public CMwNod {
public:
    CPlugBitmapAddress();
    ~CPlugBitmapAddress() override;

    void CreateBitmapAddress(CPlugShader* shader, CPlugBitmap* bitmap, u32 textureCoordinateSet);

    CPlugShader* Shader() const { return shader_; }
    CPlugBitmap* Bitmap() const { return bitmap_.Get(); }
    // The fid of the bitmap's image; null without bitmap or image.
    CSystemFid* ImageFid() const;

    void SetBumpEnvironmentScale(float scale) { bumpEnvironmentScale_ = scale; }
    float BumpEnvironmentScale() const { return bumpEnvironmentScale_; }
    void SetTexCoordIndex(u32 index) { textureCoordinateSet_ = index; }
    u32 TextureCoordinateSet() const { return textureCoordinateSet_; }

private:
    // Not counted: the shader owns the pass that owns this address.
    CPlugShader* shader_ = nullptr;
    CMwNodRef<CPlugBitmap> bitmap_;
    float bumpEnvironmentScale_ = 0.0f;
    u32 textureCoordinateSet_ = 0;
};

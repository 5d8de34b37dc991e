#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"

class CPlugBitmap;
class CPlugShader;

// The pixel-update source of a bitmap drawn by a shader.
class CPlugBitmapShader : public CPlug {
public:
    CPlugBitmapShader();
    ~CPlugBitmapShader() override;

    CPlugBitmap* BitmapOwner() const { return bitmapOwner_; }
    CPlugShader* Shader() const { return shader_.Get(); }
    CPlugBitmap* BitmapToSwap() const { return bitmapToSwap_.Get(); }

    // Not counted: the owner holds this node.
    void SetBitmapOwner(CPlugBitmap* owner) { bitmapOwner_ = owner; }
    void SetShader(CPlugShader* shader);
    // 0, keeping the previous swap bitmap, when both images exist and their
    // sizes differ; null is accepted.
    int SetBitmapToSwap(CPlugBitmap* bitmap);

private:
    CPlugBitmap* bitmapOwner_ = nullptr;
    CMwNodRef<CPlugShader> shader_;
    CMwNodRef<CPlugBitmap> bitmapToSwap_;
};

#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"

#include <vector>

class CPlugBitmapAddress;
class CPlugShader;

// One pass of a shader: its texture layers in order.
class CPlugShaderPass : public CPlug {
public:
    CPlugShaderPass();
    // Detaches from the shader first.
    ~CPlugShaderPass() override;

    void AttachShader(CPlugShader* shader, u32 passIndex);
    // Unbinds the addresses bound to this pass's shader, then forgets it.
    void DetachShader();

    CPlugShader* Shader() const { return shader_; }
    u32 PassIndex() const { return passIndex_; }

    // Null and addresses already listed are ignored.
    void AddBitmapAddress(CPlugBitmapAddress* address);
    void RemoveBitmapAddress(CPlugBitmapAddress* address);

    u32 BitmapAddressCount() const { return static_cast<u32>(bitmapAddresses_.size()); }
    const CPlugBitmapAddress* FirstBitmapAddress() const;
    CPlugBitmapAddress* FirstMutableBitmapAddress();

private:
    // Not counted: the shader holds this pass.
    CPlugShader* shader_ = nullptr;
    u32 passIndex_ = 0;
    std::vector<CMwNodRef<CPlugBitmapAddress>> bitmapAddresses_;
};

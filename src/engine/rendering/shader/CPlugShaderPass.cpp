/*
 * Keeps the ordered bitmap addresses of a pass and their link to the shader. An address added to
 * an attached pass is bound to that shader, and DetachShader undoes this. The pass holds
 * references to its addresses but only a plain pointer to the shader.
 */
#include "engine/rendering/shader/CPlugShaderPass.h"

#include "engine/rendering/shader/CPlugBitmapAddress.h"

#include <algorithm>

CPlugShaderPass::CPlugShaderPass() = default;

CPlugShaderPass::~CPlugShaderPass()
{
    // Addresses held elsewhere can outlive the pass, so they are unbound first.
    DetachShader();
}

void CPlugShaderPass::AttachShader(CPlugShader* shader, u32 passIndex)
{
    shader_ = shader;
    passIndex_ = passIndex;
}

void CPlugShaderPass::DetachShader()
{
    for (const auto& address : bitmapAddresses_) {
        // An address that has since been bound to another shader keeps that binding.
        if (address && address->Shader() == shader_) {
            address->CreateBitmapAddress(nullptr, address->Bitmap(), address->TextureCoordinateSet());
        }
    }
    // Cleared after the loop, which compares against it.
    shader_ = nullptr;
    passIndex_ = 0;
}

void CPlugShaderPass::AddBitmapAddress(CPlugBitmapAddress* address)
{
    if (address == nullptr) {
        return;
    }
    const bool listed = std::any_of(bitmapAddresses_.begin(), bitmapAddresses_.end(),
                                    [address](const auto& entry) { return entry.Get() == address; });
    if (listed) {
        return;
    }
    // Reserve first so a failed append leaves the address unbound.
    bitmapAddresses_.reserve(bitmapAddresses_.size() + 1);
    // A pass without a shader leaves the address's own binding alone.
    if (shader_ != nullptr) {
        address->CreateBitmapAddress(shader_, address->Bitmap(), address->TextureCoordinateSet());
    }
    bitmapAddresses_.emplace_back(address);
}

void CPlugShaderPass::RemoveBitmapAddress(CPlugBitmapAddress* address)
{
    const auto found = std::find_if(bitmapAddresses_.begin(), bitmapAddresses_.end(),
                                    [address](const auto& entry) { return entry.Get() == address; });
    // An address that is not listed, null included, changes nothing.
    if (found != bitmapAddresses_.end()) {
        bitmapAddresses_.erase(found);
    }
}

const CPlugBitmapAddress* CPlugShaderPass::FirstBitmapAddress() const
{
    // The first address is the one the shader's render-before lookups use.
    return bitmapAddresses_.empty() ? nullptr : bitmapAddresses_.front().Get();
}

CPlugBitmapAddress* CPlugShaderPass::FirstMutableBitmapAddress()
{
    return bitmapAddresses_.empty() ? nullptr : bitmapAddresses_.front().Get();
}

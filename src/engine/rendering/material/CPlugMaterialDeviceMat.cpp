/*
 * Keeps the shaders of one device material: a fixed array of variants, each with a source fid and
 * a loaded shader, and beside them one active shader. The variant accessors go through VariantAt,
 * which checks the index. LoadShader fills only the active shader, from its own source, and does
 * not touch the variants.
 */
#include "engine/rendering/material/CPlugMaterial.h"

#include "engine/rendering/material/CPlugMaterialCustom.h"
#include "engine/rendering/shader/CPlugShader.h"

#include <stdexcept>

// The special members are defaulted here, where CPlugShader is a complete type.
CPlugMaterial::SDeviceMat::SDeviceMat() = default;
CPlugMaterial::SDeviceMat::SDeviceMat(const SDeviceMat&) = default;
CPlugMaterial::SDeviceMat& CPlugMaterial::SDeviceMat::operator=(const SDeviceMat&) = default;
CPlugMaterial::SDeviceMat::SDeviceMat(SDeviceMat&&) noexcept = default;
CPlugMaterial::SDeviceMat& CPlugMaterial::SDeviceMat::operator=(SDeviceMat&&) noexcept = default;
CPlugMaterial::SDeviceMat::~SDeviceMat() = default;

const CPlugMaterial::SDeviceMat::ShaderVariant& CPlugMaterial::SDeviceMat::VariantAt(u32 index) const
{
    // The index is unsigned, so one upper bound is enough: a caller's -1 wraps to a huge value and
    // throws as well.
    if (index >= VariantCount) {
        throw std::out_of_range("device material shader variant index out of range");
    }
    return shaderVariants_[index];
}

CPlugMaterial::SDeviceMat::ShaderVariant& CPlugMaterial::SDeviceMat::VariantAt(u32 index)
{
    if (index >= VariantCount) {
        throw std::out_of_range("device material shader variant index out of range");
    }
    return shaderVariants_[index];
}

CSystemFid* CPlugMaterial::SDeviceMat::ShaderSourceAt(u32 index) const
{
    return VariantAt(index).source;
}

void CPlugMaterial::SDeviceMat::SetShaderSourceAt(u32 index, CSystemFid* source)
{
    VariantAt(index).source = source;
}

CPlugShader* CPlugMaterial::SDeviceMat::LoadedShaderAt(u32 index) const
{
    return VariantAt(index).loadedShader.Get();
}

void CPlugMaterial::SDeviceMat::SetLoadedShaderAt(u32 index, CPlugShader* shader)
{
    VariantAt(index).loadedShader.MwSetNod(shader);
}

CPlugShader* CPlugMaterial::SDeviceMat::ActiveShader() const
{
    return activeShader_.Get();
}

void CPlugMaterial::SDeviceMat::SetActiveShader(CPlugShader* shader)
{
    activeShader_.MwSetNod(shader);
}

CPlugShader* CPlugMaterial::SDeviceMat::LoadShader(CPlugMaterialCustom* custom)
{
    // Without a source the call returns null but keeps whatever active shader was set before.
    if (activeShaderSource_ == nullptr) {
        return nullptr;
    }
    // A load that yields no shader stores an empty reference, so the previous active shader is
    // replaced even then.
    activeShader_ = CPlugMaterialCustom::ShaderLoadFromFidParam(activeShaderSource_, custom);
    return activeShader_.Get();
}

void CPlugMaterial::SDeviceMat::ReleaseShaders()
{
    // Only the references go; the source fids stay, so the shaders can be loaded again later.
    activeShader_.Clear();
    for (ShaderVariant& variant : shaderVariants_) {
        variant.loadedShader.Clear();
    }
}

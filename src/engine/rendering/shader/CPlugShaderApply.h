#pragma once

#include "engine/core/Types.h"
#include "engine/core/gx/GxBGRAColor.h"
#include "engine/rendering/shader/CPlugShaderGeneric.h"

// The concrete shader that trees create by default and replay materials build.
class CPlugShaderApply : public CPlugShaderGeneric {
public:
    CPlugShaderApply() = default;
    ~CPlugShaderApply() override = default;

    // A new node with no reference taken: the caller holds it.
    static CMwNod* MwNewCPlugShaderApply();

    virtual void RemoveLayers();

    float DefaultApplyValue() const { return defaultApplyValue_; }
    bool IsEnabled() const { return enabled_; }
    u8 PrimaryAlphaReference() const { return primaryAlphaReference_; }
    u8 SecondaryAlphaReference() const { return secondaryAlphaReference_; }
    GxBGRAColor TextureOperationConstant() const { return textureOperationConstant_; }

private:
    float defaultApplyValue_ = 1.0f;
    bool enabled_ = true;
    u8 primaryAlphaReference_ = 0x7F;
    u8 secondaryAlphaReference_ = 0x7F;
    GxBGRAColor textureOperationConstant_{0x01010101u};
};

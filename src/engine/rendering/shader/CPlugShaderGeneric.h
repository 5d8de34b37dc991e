/*
 * Adds a lighting material to the basic shader. It can be read directly, but is changed only as a
 * whole through SetMaterial, which also sets the dirty flags.
 */
#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"
#include "engine/rendering/shader/CPlugShader.h"

// A shader with a lighting material.
class CPlugShaderGeneric : public CPlugShader {
public:
    // Copied whole: 21 floats without gaps.
    struct SMaterial {
        GmVec3 classicLighting{1.0f, 1.0f, 1.0f};
        GmVec4 diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
        GmVec3 ambientColor{1.0f, 1.0f, 1.0f};
        float lightPower = 20.0f;
        GmVec3 emissiveColor{1.0f, 1.0f, 1.0f};
        GmVec3 extraColor{0.0f, 0.0f, 0.0f};
        GmVec4 finalColor{1.0f, 1.0f, 1.0f, 1.0f};
    };

    CPlugShaderGeneric() = default;
    ~CPlugShaderGeneric() override = default;

    void SetMaterial(const SMaterial& material);
    const SMaterial& Material() const { return material_; }

private:
    SMaterial material_;
};

// Field sizes in order: 3 + 4 + 3 + 1 + 3 + 3 + 4 = 21 floats. Padding or an added field stops the
// build here.
static_assert(sizeof(CPlugShaderGeneric::SMaterial) == 21 * sizeof(float));

/*
 * Replaces the lighting material and marks the shader dirty, even if nothing changed.
 */
#include "engine/rendering/shader/CPlugShaderGeneric.h"

void CPlugShaderGeneric::SetMaterial(const SMaterial& material)
{
    material_ = material;
    MarkDirtyAndVisionDirty();
}

/*
 * Fills in a material's render description: path setters replace a plain and selected pair
 * together, and bitmaps are appended one by one.
 */
#include "engine/resources/material/MaterialRenderDefinition.h"

#include <new>

void MaterialRenderDefinition::SetMaterialPaths(std::string_view plain, std::string_view selected)
{
    materialPlainPath_ = plain;
    materialSelectedPath_ = selected;
}

void MaterialRenderDefinition::SetMaterialModelPaths(std::string_view plain, std::string_view selected)
{
    materialModelPlainPath_ = plain;
    materialModelSelectedPath_ = selected;
}

void MaterialRenderDefinition::SetShaderPaths(std::string_view plain, std::string_view selected)
{
    shaderPlainPath_ = plain;
    shaderSelectedPath_ = selected;
}

bool MaterialRenderDefinition::AppendBitmap(MaterialRenderBitmapDefinition bitmap)
{
    try {
        // If the list cannot grow, push_back leaves it unchanged, so false means nothing was
        // added.
        bitmaps_.push_back(std::move(bitmap));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

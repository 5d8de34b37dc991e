/*
 * Holds six file paths, two words of shader settings and an ordered list of bitmaps as one value
 * that can be copied, moved and compared. Paths come in plain and selected pairs, each pair set by
 * a single call. The path and bitmap getters hand out references into the object, so these last
 * only while it lives, and a later setter call changes what they show.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/resources/material/MaterialRenderBitmapDefinition.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How a material is drawn: the files it names and the bitmaps it binds.
class MaterialRenderDefinition {
public:
    MaterialRenderDefinition() = default;
    MaterialRenderDefinition(const MaterialRenderDefinition&) = default;
    MaterialRenderDefinition& operator=(const MaterialRenderDefinition&) = default;
    MaterialRenderDefinition(MaterialRenderDefinition&&) noexcept = default;
    MaterialRenderDefinition& operator=(MaterialRenderDefinition&&) noexcept = default;

    void SetMaterialPaths(std::string_view plain, std::string_view selected);
    void SetMaterialModelPaths(std::string_view plain, std::string_view selected);
    void SetShaderPaths(std::string_view plain, std::string_view selected);
    void SetShaderFlags(u32 flags) { shaderFlags_ = flags; }
    // Device in bits 16-31, sub-device in bits 8-15, quality in bits 0-7.
    void SetShaderRenderDeviceWord(u32 word) { shaderRenderDeviceWord_ = word; }
    // False, with the list unchanged, when memory runs out.
    bool AppendBitmap(MaterialRenderBitmapDefinition bitmap);
    // The old list is dropped whole, so references and iterators obtained through Bitmaps() before
    // the call must not be used after it. A caller that moves its list in avoids copying the
    // bitmaps.
    void ReplaceBitmaps(std::vector<MaterialRenderBitmapDefinition> bitmaps) { bitmaps_ = std::move(bitmaps); }

    const std::string& MaterialPlainPath() const { return materialPlainPath_; }
    const std::string& MaterialSelectedPath() const { return materialSelectedPath_; }
    const std::string& MaterialModelPlainPath() const { return materialModelPlainPath_; }
    const std::string& MaterialModelSelectedPath() const { return materialModelSelectedPath_; }
    const std::string& ShaderPlainPath() const { return shaderPlainPath_; }
    const std::string& ShaderSelectedPath() const { return shaderSelectedPath_; }
    u32 ShaderFlags() const { return shaderFlags_; }
    u32 ShaderRenderDeviceWord() const { return shaderRenderDeviceWord_; }
    const std::vector<MaterialRenderBitmapDefinition>& Bitmaps() const { return bitmaps_; }

    // Bitmaps compare element by element, so the same bitmaps in another order make two
    // definitions unequal.
    friend bool operator==(const MaterialRenderDefinition&, const MaterialRenderDefinition&) = default;

private:
    std::string materialPlainPath_;
    std::string materialSelectedPath_;
    std::string materialModelPlainPath_;
    std::string materialModelSelectedPath_;
    std::string shaderPlainPath_;
    std::string shaderSelectedPath_;
    std::vector<MaterialRenderBitmapDefinition> bitmaps_;
    u32 shaderFlags_ = 0;
    // Packed as the setter describes: 0x00020103 stands for device 2, sub-device 1, quality 3.
    u32 shaderRenderDeviceWord_ = 0;
};

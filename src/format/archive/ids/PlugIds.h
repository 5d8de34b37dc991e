#pragma once

#include "engine/core/Types.h"

// Class and chunk ids of the render and solid classes (family 0x09).
namespace DodoFormat::PlugIds {

// The first chunks of every shader file, shared by the shader kinds.
namespace Shader {
inline constexpr u32 ClassId = 0x09002000u;
inline constexpr u32 PassesChunk = 0x0900200Eu;
inline constexpr u32 FlagsChunk = 0x09002016u;
}  // namespace Shader

// The shader kind that shader-apply files derive from.
namespace ShaderApplyBase {
inline constexpr u32 ClassId = 0x09004000u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace ShaderApplyBase

namespace Solid {
inline constexpr u32 ClassId = 0x09005000u;
inline constexpr u32 TwoReferenceChunk = 0x0900500Du;
inline constexpr u32 TwoReferenceSolidChunk = 0x09005011u;
inline constexpr u32 TreeChunk = 0x09005010u;
inline constexpr u32 LastChunk = 0x09005012u;
// A chunk of another engine that solid bodies may carry.
inline constexpr u32 ForeignChunk = 0x09007161u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace Solid

// A collision surface: its geometry node and material table.
namespace Surface {
inline constexpr u32 ClassId = 0x0900C000u;
}

namespace Bitmap {
inline constexpr u32 ClassId = 0x09011000u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace Bitmap

// A sampler name bound to a bitmap file, stored inline in shaders.
namespace BitmapBinding {
inline constexpr u32 ClassId = 0x09012000u;
inline constexpr u32 LastChunk = 0x09012004u;
}  // namespace BitmapBinding

// The vehicle's fake-contact texture.
namespace FakeContactTexture {
inline constexpr u32 ClassId = 0x09023000u;
}

namespace ShaderApply {
inline constexpr u32 ClassId = 0x09026000u;
inline constexpr u32 BindingsChunk = 0x09026002u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace ShaderApply

// The source of a bitmap, stored inline with a fixed body instead of chunks.
namespace BitmapSource {
inline constexpr u32 ClassId = 0x0902F000u;
}

namespace CustomMaterial {
inline constexpr u32 ClassId = 0x0903A000u;
inline constexpr u32 NatArrayChunk = 0x0903A004u;
inline constexpr u32 BitmapsChunk = 0x0903A006u;
inline constexpr u32 GpuFxChunk = 0x0903A00Au;
inline constexpr u32 FlaggedNamesChunk = 0x0903A00Cu;
inline constexpr u32 FlaggedBlockChunk = 0x0903A00Du;
inline constexpr u32 SkippableChunk = 0x0903A00Fu;
inline constexpr u32 SkippableWordChunk = 0x0903A011u;
}  // namespace CustomMaterial

// The base whose chunks open a bitmap binding.
namespace BitmapBindingBase {
inline constexpr u32 ClassId = 0x09047000u;
inline constexpr u32 BitmapChunk = 0x09047007u;
inline constexpr u32 WordChunk = 0x09047009u;
}  // namespace BitmapBindingBase

namespace VertexStream {
inline constexpr u32 ClassId = 0x09056000u;
}

namespace ShaderPass {
inline constexpr u32 ClassId = 0x09067000u;
inline constexpr u32 ReferencesChunk = 0x09067006u;
inline constexpr u32 WordChunk = 0x09067007u;
inline constexpr u32 ParametersChunk = 0x0906700Au;
}  // namespace ShaderPass

namespace Material {
inline constexpr u32 ClassId = 0x09079000u;
inline constexpr u32 ShaderChunk = 0x09079001u;
inline constexpr u32 FlagsChunk = 0x09079002u;
inline constexpr u32 CustomMaterialChunk = 0x09079007u;
inline constexpr u32 ParametersChunk = 0x09079008u;
inline constexpr u32 ParametersWithReferencesChunk = 0x09079009u;
inline constexpr u32 FlagsChunkV2 = 0x0907900Au;
inline constexpr u32 ShaderChunkV2 = 0x0907900Bu;
inline constexpr u32 ParametersWithArrayChunk = 0x0907900Cu;
inline constexpr u32 ModelChunk = 0x0907900Du;
inline constexpr u32 FlagsChunkV3 = 0x0907900Eu;
inline constexpr u32 WordChunk = 0x0907900Fu;
}  // namespace Material

// The base whose chunk opens a bitmap binding: the sampler name.
namespace SamplerName {
inline constexpr u32 ClassId = 0x0907E000u;
inline constexpr u32 NameChunk = 0x0907E008u;
}  // namespace SamplerName

namespace BitmapRender {
inline constexpr u32 ClassId = 0x09086000u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace BitmapRender

namespace BitmapRenderWater {
inline constexpr u32 ClassId = 0x09087000u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace BitmapRenderWater

// Trees that show or hide other files of the pack; each chunk is one entry.
namespace FileReferences {
inline constexpr u32 ClassId = 0x090A2000u;
inline constexpr u32 FirstEntryChunk = 0x090A2000u;
inline constexpr u32 LastEntryChunk = 0x090A2009u;
}  // namespace FileReferences

// Scene files a map load reads when they are there; none is required.
namespace OptionalScene {
inline constexpr u32 ClassId = 0x090A3000u;
}

}  // namespace DodoFormat::PlugIds

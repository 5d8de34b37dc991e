/*
 * Manages the classic texture-coordinate sets of a visual, generates default ones, and reads a set
 * from either vertex streams or classic storage. Sets are added up to a limit of eight, and each
 * change to the list marks the sets dirty. The add functions return the new index, or
 * InvalidEngineIndex when nothing was added. Once a visual has streams, the VStreamOrClassic
 * readers ignore the classic sets entirely.
 */
#include "engine/rendering/CPlugVisual.h"

#include "engine/rendering/PlugVisualIntegerSquareRoot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace plug_visual_tex_coords_detail {

// One set per texture-coordinate declaration.
constexpr u32 MaxTexCoordSets = 8;
// A scale of 1.000001 differs from 1 by less than this and is treated as 1.
constexpr float ScaleTolerance = 1e-5f;

}  // namespace plug_visual_tex_coords_detail

void CPlugVisual::SetTexCoordSetAt(u32 index, GxTexCoordSet&& set)
{
    if (index >= TexCoordSetCount()) {
        return;
    }
    texCoordSets[index] = std::move(set);
    MarkTexCoordSetDirty();
}

int CPlugVisual::RemoveTexCoordSetAt(u32 index)
{
    if (index == InvalidEngineIndex || index >= TexCoordSetCount()) {
        return 0;
    }
    // Later sets move down by one, so indices held by callers shift: after removing 0, the former
    // set 1 is set 0.
    texCoordSets.erase(texCoordSets.begin() + index);
    MarkTexCoordSetDirty();
    return 1;
}

int CPlugVisual::ReleaseTexCoordSetAt(u32 index)
{
    return RemoveTexCoordSetAt(index);
}

void CPlugVisual::RemoveTexCoordSetAll()
{
    texCoordSets.clear();
    MarkTexCoordSetDirty();
}

void CPlugVisual::ReleaseTexCoordSetAll()
{
    RemoveTexCoordSetAll();
}

u32 CPlugVisual::AddTexCoordSet(GxTexCoordSet&& set)
{
    // On refusal the set has not been moved from, so the caller still has its contents.
    if (set.Empty() || TexCoordSetCount() >= plug_visual_tex_coords_detail::MaxTexCoordSets) {
        return InvalidEngineIndex;
    }
    texCoordSets.push_back(std::move(set));
    MarkTexCoordSetDirty();
    return TexCoordSetCount() - 1;
}

u32 CPlugVisual::AddTexCoordSet(float uScale, float vScale, u32, float uOffset, float vOffset)
{
    if (TexCoordSetCount() >= plug_visual_tex_coords_detail::MaxTexCoordSets) {
        return InvalidEngineIndex;
    }
    GxTexCoordSet set;
    // Generated before the push, because the generator may copy the front set; pushed first into
    // an empty list, the new set would be its own source.
    GenerateDefaultTexCoord(set, 0);
    texCoordSets.push_back(std::move(set));
    GxTexCoordSet& appended = texCoordSets.back();
    // A NaN scale fails both tests, so it counts as 1.
    const bool scaled = std::fabs(uScale - 1.0f) >= plug_visual_tex_coords_detail::ScaleTolerance ||
                        std::fabs(vScale - 1.0f) >= plug_visual_tex_coords_detail::ScaleTolerance;
    // The offsets take effect only together with a scale that differs from 1.
    if (scaled && appended.Dimension() == GxTexCoordDimension::Two) {
        appended.Apply2DScaleOffset(uScale, vScale, uOffset, vOffset);
    }
    MarkTexCoordSetDirty();
    return TexCoordSetCount() - 1;
}

int CPlugVisual::AddDefaultTexCoordSet()
{
    return static_cast<int>(AddTexCoordSet(1.0f, 1.0f, 0, 0.0f, 0.0f));
}

void CPlugVisual::GenerateDefaultTexCoord(GxTexCoordSet& set, u32)
{
    const GxTexCoordDimension dimension = set.Dimension();
    const u32 vertexCount = GetTotalVertexCount();
    GxTexCoordSet generated;
    generated.Create(dimension, vertexCount);

    // An existing first set of the same dimension serves as the default, cut or left partly
    // unfilled to fit the current vertex count.
    if (!texCoordSets.empty() && texCoordSets.front().Dimension() == dimension) {
        const GxTexCoordSet& first = texCoordSets.front();
        const u32 copied = std::min(vertexCount, first.Count());
        for (u32 i = 0; i < copied; ++i) {
            generated.SetCoordinate(i, first.Coordinate4At(i));
        }
        set = std::move(generated);
        return;
    }

    if (vertexCount > 0) {
        // u is not wrapped at the row width: it keeps growing with the index.
        const u32 rowWidth = std::max<u32>(PlugVisualIntegerSquareRoot(vertexCount), 2);
        const float uDivisor = static_cast<float>(rowWidth - 1);
        const float vDivisor = static_cast<float>(vertexCount - 1);
        for (u32 i = 0; i < vertexCount; ++i) {
            const float index = static_cast<float>(i);
            const float u = index / uDivisor;
            // A single vertex makes the v divisor 0, so NaN is assigned without performing 0 / 0.
            const float v = vertexCount == 1 ? std::numeric_limits<float>::quiet_NaN() : index / vDivisor;
            generated.SetCoordinate(i, u, v, 1.0f, 1.0f);
        }
    }
    set = std::move(generated);
}

int CPlugVisual::VStreamOrClassic_GetTexCoordSet(GxTexCoordSet& out, u32 index, CPlugVertexStream** outStream) const
{
    // Cleared first so that each failing return leaves null behind.
    if (outStream != nullptr) {
        *outStream = nullptr;
    }
    if (HasVertexStreams()) {
        // Keeps the enum arithmetic below within the eight texture-coordinate declarations.
        if (index >= plug_visual_tex_coords_detail::MaxTexCoordSets) {
            return 0;
        }
        const auto declaration = static_cast<EPlugVDcl>(EPlugVDcl_TexCoord0 + index);
        CPlugVertexStream* stream = VertexStreamGetByDecl(declaration);
        if (stream == nullptr || !stream->GetTexCoordSet(declaration, out)) {
            return 0;
        }
        if (outStream != nullptr) {
            *outStream = stream;
        }
        return 1;
    }
    if (index >= TexCoordSetCount()) {
        return 0;
    }
    out = texCoordSets[index];
    return 1;
}

const GxTexCoord* CPlugVisual::VStreamOrClassic_GetTexCoord2s(u32 index, CPlugVertexStream** outStream) const
{
    if (!HasVertexStreams()) {
        if (outStream != nullptr) {
            *outStream = nullptr;
        }
        if (index >= TexCoordSetCount() || texCoordSets[index].Dimension() != GxTexCoordDimension::Two) {
            return nullptr;
        }
        return texCoordSets[index].Data2();
    }
    // Stream coordinates are extracted into this member, so the returned pointer lasts only until
    // the next call that reads from streams. The classic path above points straight into the set
    // instead.
    streamTexCoordView_.emplace();
    // When the set exists but is not two-dimensional, outStream still receives the stream although
    // the result is null.
    if (VStreamOrClassic_GetTexCoordSet(*streamTexCoordView_, index, outStream) == 0 ||
        streamTexCoordView_->Dimension() != GxTexCoordDimension::Two) {
        return nullptr;
    }
    return streamTexCoordView_->Data2();
}

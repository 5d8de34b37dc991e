/*
 * Adapts a visual to the inputs a shader requires, or swaps the shader when it cannot.
 * UpdateVisualFromShaderRequirement drives the work: it adds missing texture-coordinate sets,
 * enables missing normals and colours, then checks the shadow and light channels, which live in
 * the tangent and binormal data. The small queries above it look at both classic arrays and vertex
 * streams.
 */
#include "engine/rendering/CPlugVisual.h"

#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/CPlugVisualIndexed.h"
#include "engine/rendering/shader/CPlugShader.h"

#include <algorithm>

u32 CPlugVisual::VertexStreamTexCoordCount() const
{
    u32 count = 0;
    for (const auto& stream : vertexStreams) {
        if (stream) {
            // The largest count in one stream, not the sum: streams with 2 and 3 declarations give
            // 3.
            count = std::max(count, stream->TexCoordDeclarationCount());
        }
    }
    return count;
}

bool CPlugVisual::VertexStreamsHave(EPlugVDcl declaration) const
{
    return std::any_of(vertexStreams.begin(), vertexStreams.end(),
                       [declaration](const auto& stream) { return stream && stream->HasDeclaration(declaration); });
}

bool CPlugVisual::RequiresTexCoordInference() const
{
    // Only visuals without an index list get default sets added; indexed ones keep what they have.
    return dynamic_cast<const CPlugVisualIndexed*>(this) == nullptr;
}

u32 CPlugVisual::AvailableTexCoordCountForShader() const
{
    return std::max(TexCoordSetCount(), VertexStreamTexCoordCount());
}

int CPlugVisual::EnsureShaderTexCoordSetCount(const CPlugShader& shader)
{
    if (!RequiresTexCoordInference()) {
        return 0;
    }
    // With 1 set available and 3 required, the loop runs for 1 and 2 and tries two adds.
    int added = 0;
    // Counted even when the add fails at eight sets, so the loop ends.
    for (u32 available = AvailableTexCoordCountForShader(); available < shader.RequiredTexCoordCount(); ++available) {
        AddDefaultTexCoordSet();
        added = 1;
    }
    return added;
}

bool CPlugVisual::HasShadowTexCoords() const
{
    return VertexStreamsHave(EPlugVDcl_TangentU);
}

bool CPlugVisual::HasLightTexCoords() const
{
    return VertexStreamsHave(EPlugVDcl_TangentV);
}

bool CPlugVisual::NeedsShadowTexCoords(const CPlugShader& shader) const
{
    const auto* visual3D = dynamic_cast<const CPlugVisual3D*>(this);
    // Shadow coordinates count as present if the classic tangents are non-empty or a stream
    // declares TangentU. A visual that is not 3D never needs them.
    return shader.RequiresShadowTexCoords() && visual3D != nullptr && visual3D->TangentCount() == 0 &&
           !HasShadowTexCoords();
}

bool CPlugVisual::NeedsLightTexCoords(const CPlugShader& shader) const
{
    const auto* visual3D = dynamic_cast<const CPlugVisual3D*>(this);
    return shader.RequiresLightTexCoords() && visual3D != nullptr && visual3D->BinormalCount() == 0 &&
           !HasLightTexCoords();
}

int CPlugVisual::ComputeTangentsForRequirements(int, int)
{
    // Zero reports that no channel was filled, which makes the caller switch to the replacement
    // shader.
    return 0;
}

int CPlugVisual::UpdateRequirementChannels(int shadow, int light)
{
    return ComputeTangentsForRequirements(shadow, light);
}

int CPlugVisual::UpdateVisualFromShaderRequirement(CPlugShader*& shader, CPlugShader* replacement)
{
    if (shader == nullptr) {
        return 0;
    }
    // Bound to the shader object rather than the pointer, so it still names the original after
    // shader is reassigned.
    const CPlugShader& required = *shader;
    int changed = EnsureShaderTexCoordSetCount(required);
    if (required.RequiresVertexNormal() && !HasVertexNormal()) {
        EnableVertexNormal(1);
        changed = 1;
    }
    if (required.RequiresVertexColor() && !HasVertexColor()) {
        EnableVertexColor(1);
        changed = 1;
    }
    if (!required.RequiresGeneratedTexCoords()) {
        return changed;
    }
    if (dynamic_cast<const CPlugVisual3D*>(this) == nullptr) {
        // The shader can change here while the result is 0, so callers must look at the pointer as
        // well. The replacement is stored as given, null included.
        shader = replacement;
        return changed;
    }
    if (!NeedsShadowTexCoords(required) && !NeedsLightTexCoords(required)) {
        return changed;
    }
    // No tangent data is computed here: the caller takes the replacement.
    if (UpdateRequirementChannels(required.RequiresShadowTexCoords() ? 1 : 0,
                                  required.RequiresLightTexCoords() ? 1 : 0) == 0) {
        shader = replacement;
    }
    return 1;
}

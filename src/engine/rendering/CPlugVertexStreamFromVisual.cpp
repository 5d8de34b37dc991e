/*
 * Turns the separate vertex arrays of a 3D visual into the content of one vertex stream. The sizes
 * are checked first, then a declaration is built for each channel that is present, and the source
 * is emptied only after the stream has accepted the new content.
 */
#include "engine/rendering/CPlugVertexStream.h"
#include "engine/rendering/CPlugVisual3D.h"

#include <utility>
#include <vector>

bool CPlugVertexStream::CopyAndClearVisual(CPlugVisual* visual)
{
    auto* source = dynamic_cast<CPlugVisual3D*>(visual);
    if (source == nullptr) {
        return false;
    }
    const auto count = static_cast<u32>(source->positions.size());
    // An empty array means the channel is absent; otherwise it needs one entry per position. With
    // 100 positions, 0 or 100 normals pass and 99 fail.
    const auto fits = [&](std::size_t size) { return size == 0 || size == count; };
    if (!fits(source->normals.size()) || !fits(source->colors.size()) || !fits(source->tangents.size())
        || !fits(source->binormals.size()) || source->texCoordSets.size() > 8) {
        return false;
    }
    for (const GxTexCoordSet& set : source->texCoordSets) {
        // Unlike the arrays above, a listed set may not be empty unless there are no positions
        // either.
        if (set.Count() != count) {
            return false;
        }
    }

    std::vector<SDataDecl> declarations;
    declarations.emplace_back(EPlugVDcl_Position, EPlugVDclType_Float3, EPlugVDclSpace::Point, false,
                              VertexAttributeValues(source->positions));
    if (!source->normals.empty()) {
        declarations.emplace_back(EPlugVDcl_Normal, EPlugVDclType_Float3, EPlugVDclSpace::Direction, false,
                                  VertexAttributeValues(source->normals));
    }
    if (!source->colors.empty()) {
        declarations.emplace_back(EPlugVDcl_Color0, EPlugVDclType_Float4, EPlugVDclSpace::Invariant, false,
                                  VertexAttributeValues(source->colors));
    }
    for (u32 i = 0; i < source->texCoordSets.size(); ++i) {
        VertexAttributeValues values(source->texCoordSets[i]);
        // Read before the move: the order in which call arguments are evaluated is unspecified, so
        // values could already be emptied.
        const EPlugVDclType type = values.Type();
        declarations.emplace_back(static_cast<EPlugVDcl>(EPlugVDcl_TexCoord0 + i), type, EPlugVDclSpace::Invariant,
                                  false, std::move(values));
    }
    if (!source->tangents.empty()) {
        declarations.emplace_back(EPlugVDcl_TangentU, EPlugVDclType_Float3, EPlugVDclSpace::Direction, false,
                                  VertexAttributeValues(source->tangents));
    }
    if (!source->binormals.empty()) {
        declarations.emplace_back(EPlugVDcl_TangentV, EPlugVDclType_Float3, EPlugVDclSpace::Direction, false,
                                  VertexAttributeValues(source->binormals));
    }
    // A refusal returns before the clearing below, so the caller's visual keeps its arrays.
    if (!ReplaceContent(count, std::move(declarations))) {
        return false;
    }
    source->positions.clear();
    source->normals.clear();
    source->colors.clear();
    source->tangents.clear();
    source->binormals.clear();
    source->texCoordSets.clear();
    dirty_ = true;
    return true;
}

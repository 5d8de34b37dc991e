/*
 * Gives geometry nodes their shared behaviour: state flags, the null box, skin data, the vertex
 * stream list and the texture-coordinate sets. Vertex queries meet in the virtual
 * CanonicalVertices, which here asks the streams; a subclass with arrays of its own overrides it,
 * and the count, copy and validity queries then follow that override. Changes to the flags, the
 * stream list or the vertex count set a dirty flag, while slots such as SelfWeld do nothing here
 * and return 0.
 */
#include "engine/rendering/CPlugVisual.h"

#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/CPlugVisualIndexed.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/vertex_attribute/PlugVDclQueries.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>

CPlugVisual::State CPlugVisual::State::ForDuplicate(const State& source)
{
    // Starts from the defaults, so the fields not copied below are reset: the skin index count is
    // 0, optimizeInVision is off and both dirty flags are set.
    State state;
    state.geometryStatic = source.geometryStatic;
    state.indexationStatic = source.indexationStatic;
    state.vertexNormal = source.vertexNormal;
    state.vertexColor = source.vertexColor;
    return state;
}

void CPlugVisual::SSkinData::BoneSetCount(u32 count)
{
    // The three lists are kept at one length, so a bone index valid in one is valid in the others.
    visualToBoneTransforms.resize(count);
    boneIds.resize(count);
    boneLocalBoxes.resize(count);
}

CPlugVisual::CPlugVisual()
{
    SetBoundingNull();
}

// Box, skin, streams, sets and id are not taken over; a caller that wants them in the copy has to
// add them afterwards.
CPlugVisual::CPlugVisual(const CPlugVisual& source)
    : CPlug()
    , state_(State::ForDuplicate(source.state_))
{
    SetBoundingNull();
}

CPlugVisual::~CPlugVisual() = default;

// ---- default slots ------------------------------------------------------------

CPlugVisual* CPlugVisual::Optimize(int, u32)
{
    return this;
}

void CPlugVisual::SetDefaultShaderProperties(CPlugShader*) {}

void CPlugVisual::ResetToEmptyVisual(int)
{
    SetBoundingNull();
}

void CPlugVisual::ComputeBoundingBox(u32, const CPlugVisual*) {}

int CPlugVisual::ComputeTangents(u32, int, int, int)
{
    return 0;
}

int CPlugVisual::SelfWeld(float, float, float, float, u32)
{
    return 0;
}

void CPlugVisual::SetVertexCount(u32 count)
{
    // Streams can be shared between visuals, so the new count shows in every visual that lists the
    // same stream.
    for (const auto& stream : vertexStreams) {
        if (stream) {
            stream->SetVertexCount(count);
        }
    }
    for (GxTexCoordSet& set : texCoordSets) {
        set.Resize(count);
    }
    MarkVisualDirty();
}

u32 CPlugVisual::GetTotalVertexCount() const
{
    // Builds the whole vertex list just to count it, so avoid calling this in a loop. The call is
    // virtual and counts what the subclass's override yields.
    return static_cast<u32>(CanonicalVertices(1, 1, 1).size());
}

void CPlugVisual::GetTotalVertexs(GxVertex* out) const
{
    if (out == nullptr) {
        return;
    }
    // The same three wants as in GetTotalVertexCount, so a buffer sized by that count fits this
    // copy.
    const std::vector<GxVertex> vertices = CanonicalVertices(1, 1, 1);
    std::copy(vertices.begin(), vertices.end(), out);
}

void CPlugVisual::GetVertexIndexation(u32& outCount, const u16*& outIndices) const
{
    // Both outputs are written even without indices, so a caller never reads stale values.
    outCount = 0;
    outIndices = nullptr;
}

u32 CPlugVisual::GetVertexIndexCount() const
{
    return 0;
}

SPlugVDcls CPlugVisual::VStreamOrClassic_GetPlugVDcls() const
{
    SPlugVDcls declarations;
    // With streams, their declarations alone decide and the state flags are not consulted. Without
    // them, normal and colour come from the flags, not from the arrays; positions and tangents are
    // left to the subclass.
    if (HasVertexStreams()) {
        for (const auto& stream : vertexStreams) {
            if (!stream) {
                continue;
            }
            for (const auto& record : stream->DataDeclarations()) {
                declarations.Require(record.Declaration());
            }
        }
        return declarations;
    }
    if (HasVertexNormal()) {
        declarations.Require(EPlugVDcl_Normal);
    }
    if (HasVertexColor()) {
        declarations.Require(EPlugVDcl_Color0);
    }
    // Only eight sets have a declaration; a ninth would read as a tangent.
    const u32 sets = std::min<u32>(TexCoordSetCount(), 8);
    for (u32 i = 0; i < sets; ++i) {
        declarations.Require(static_cast<EPlugVDcl>(EPlugVDcl_TexCoord0 + i));
    }
    return declarations;
}

const CFastBuffer<GxVertex>* CPlugVisual::GetVertexsAll(int wantPositions, int wantNormals, int wantColors) const
{
    return VertexStreamGetVertexs(wantPositions, wantNormals, wantColors);
}

const CFastBuffer<GxVertex>* CPlugVisual::VertexStreamGetVertexs(int wantPositions, int wantNormals,
                                                                 int wantColors) const
{
    if (!HasVertexStreams()) {
        return nullptr;
    }
    std::vector<GxVertex> vertices = CanonicalVertices(wantPositions, wantNormals, wantColors);
    // Tells two empty results apart: a visual with no vertices gives an empty buffer, while one
    // whose vertices could not be delivered as asked gives null.
    if (vertices.empty() && GetTotalVertexCount() != 0) {
        return nullptr;
    }
    canonicalVertexView_.Values() = std::move(vertices);
    return &canonicalVertexView_;
}

std::vector<GxVertex> CPlugVisual::CanonicalVertices(int wantPositions, int wantNormals, int wantColors) const
{
    for (const auto& stream : vertexStreams) {
        if (!stream) {
            continue;
        }
        std::vector<GxVertex> vertices = stream->CanonicalVertices(wantPositions, wantNormals, wantColors);
        // The first stream that delivers wins. An empty result from a stream that does have
        // vertices means it could not serve the request, so the next stream is tried; an empty
        // result from a stream of zero vertices is a valid answer.
        if (!vertices.empty() || stream->VertexCount() == 0) {
            return vertices;
        }
    }
    return {};
}

int CPlugVisual::IsValidForRender() const
{
    return CanonicalVertices(1, 1, 1).empty() ? 0 : 1;
}

// ---- state --------------------------------------------------------------------

void CPlugVisual::SetGeometryStatic(int value)
{
    // The value is reduced to a bool before comparing, so going from 1 to 2 is no change and does
    // not mark the visual dirty. The other setters follow the same pattern.
    if (state_.geometryStatic != (value != 0)) {
        state_.geometryStatic = value != 0;
        MarkVisualDirty();
    }
}

void CPlugVisual::SetIndexationStatic(int value)
{
    if (state_.indexationStatic != (value != 0)) {
        state_.indexationStatic = value != 0;
        MarkVisualDirty();
    }
}

void CPlugVisual::SetOptimizeInVision(int value)
{
    if (state_.optimizeInVision != (value != 0)) {
        state_.optimizeInVision = value != 0;
        MarkVisualDirty();
    }
}

void CPlugVisual::EnableVertexColor(int value)
{
    if (state_.vertexColor != (value != 0)) {
        state_.vertexColor = value != 0;
        // The two vertex format switches mark the feature flag, not the visual flag that the
        // static and vision setters use.
        MarkFeatureDirty();
    }
}

void CPlugVisual::EnableVertexNormal(int value)
{
    if (state_.vertexNormal != (value != 0)) {
        state_.vertexNormal = value != 0;
        MarkFeatureDirty();
    }
}

bool CPlugVisual::HasMatchingVertexFormat(const CPlugVisual& other) const
{
    // Compares only the flags; whether the arrays or streams are really filled does not matter.
    return state_.vertexNormal == other.state_.vertexNormal && state_.vertexColor == other.state_.vertexColor;
}

// ---- bounds and skin ----------------------------------------------------------

void CPlugVisual::SetBoundingMinMax(const GmVec3& minimum, const GmVec3& maximum)
{
    boundingBox.SetMinMax(minimum, maximum);
}

void CPlugVisual::SetBoundingNull()
{
    boundingBox.center = GmVec3{0.0f, 0.0f, 0.0f};
    // Negative half extents cannot come from an ordered minimum and maximum, so they set this
    // state apart from a box around a single point, whose half extents are 0.
    boundingBox.halfExtents = GmVec3{-1.0f, -1.0f, -1.0f};
}

void CPlugVisual::SetSkinIndexCount(u32 count)
{
    // A count of 9 is kept as 1, and 8 becomes 0 and drops the skin data. A non-zero count
    // replaces existing skin data, so weights and bones must be filled in after this call.
    state_.skinIndexCount = count & 7u;
    if (state_.skinIndexCount != 0) {
        skinData = std::make_unique<SSkinData>();
    } else {
        skinData.reset();
    }
}

const u8* CPlugVisual::GetSkinIndexWeights() const
{
    if (!skinData || skinData->skinIndexWeights.empty()) {
        return nullptr;
    }
    return skinData->skinIndexWeights.data();
}

// ---- vertices -----------------------------------------------------------------

bool CPlugVisual::HasEmptyIndexBuffer() const
{
    const auto* indexed = dynamic_cast<const CPlugVisualIndexed*>(this);
    // False for a visual that is not indexed at all: having no index buffer is not the same as
    // having an empty one.
    return indexed != nullptr && indexed->indices.empty();
}

const GmVec3* CPlugVisual::TangentData() const
{
    const auto* visual = dynamic_cast<const CPlugVisual3D*>(this);
    return visual == nullptr || visual->tangents.empty() ? nullptr : visual->tangents.data();
}

GmVec3* CPlugVisual::TangentData()
{
    auto* visual = dynamic_cast<CPlugVisual3D*>(this);
    return visual == nullptr || visual->tangents.empty() ? nullptr : visual->tangents.data();
}

const GmVec3* CPlugVisual::BinormalData() const
{
    const auto* visual = dynamic_cast<const CPlugVisual3D*>(this);
    return visual == nullptr || visual->binormals.empty() ? nullptr : visual->binormals.data();
}

GmVec3* CPlugVisual::BinormalData()
{
    auto* visual = dynamic_cast<CPlugVisual3D*>(this);
    return visual == nullptr || visual->binormals.empty() ? nullptr : visual->binormals.data();
}

// ---- streams and sets ---------------------------------------------------------

bool CPlugVisual::HasVertexStreams() const
{
    // Unset entries do not count, so a list holding nothing else still sends callers down the
    // classic path.
    return std::any_of(vertexStreams.begin(), vertexStreams.end(),
                       [](const CMwNodRef<CPlugVertexStream>& stream) { return static_cast<bool>(stream); });
}

void CPlugVisual::VertexStreamAdd(CPlugVertexStream* stream)
{
    if (stream == nullptr) {
        return;
    }
    auto position = vertexStreams.end();
    // A stream without the dirty-vision flag goes in front of the first flagged one: added to a
    // list of one unflagged and one flagged stream, it lands at index 1. If none is flagged,
    // find_if returns the end and the stream is appended.
    if (!stream->DirtyVision()) {
        position = std::find_if(vertexStreams.begin(), vertexStreams.end(),
                                [](const CMwNodRef<CPlugVertexStream>& listed) {
                                    return listed && listed->DirtyVision();
                                });
    }
    vertexStreams.insert(position, CMwNodRef<CPlugVertexStream>(stream));
    MarkVisualDirty();
}

int CPlugVisual::VertexStreamSub(CPlugVertexStream* stream)
{
    const auto found = std::find_if(vertexStreams.begin(), vertexStreams.end(),
                                    [&](const CMwNodRef<CPlugVertexStream>& listed) { return listed.Get() == stream; });
    if (found == vertexStreams.end()) {
        return 0;
    }
    // Removes one entry per call; a stream that was added twice stays listed once.
    vertexStreams.erase(found);
    MarkVisualDirty();
    return 1;
}

CPlugVertexStream* CPlugVisual::VertexStreamGetByDecl(EPlugVDcl declaration) const
{
    // List order decides when several streams carry the declaration.
    for (const auto& stream : vertexStreams) {
        if (stream && stream->HasDeclaration(declaration)) {
            return stream.Get();
        }
    }
    return nullptr;
}

CPlugVertexStream* CPlugVisual::VertexStreamAt(u32 index) const
{
    return vertexStreams.at(index).Get();
}

const GxTexCoordSet& CPlugVisual::TexCoordSetAt(u32 index) const
{
    return texCoordSets.at(index);
}

GxTexCoordSet& CPlugVisual::TexCoordSetAt(u32 index)
{
    return texCoordSets.at(index);
}

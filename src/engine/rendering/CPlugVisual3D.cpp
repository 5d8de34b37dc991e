/*
 * Keeps 3D geometry in parallel arrays of positions, normals, colours, tangents and binormals,
 * where an empty optional array means the channel is absent. Queries first check for vertex
 * streams: when there are some, the base class answers from them, otherwise the arrays do. Editing
 * methods such as TransformByGmIso4 and NegNormals work on the arrays alone.
 */
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/PointBounds.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/math/GmMat3.h"

#include <algorithm>
#include <bit>
#include <cstddef>

// The base copy brings only part of the state, so the new visual has its own arrays but a null box
// and no streams or texture-coordinate sets.
CPlugVisual3D::CPlugVisual3D(const CPlugVisual3D& source)
    : CPlugVisual(source)
    , positions(source.positions)
    , normals(source.normals)
    , colors(source.colors)
    , tangents(source.tangents)
    , binormals(source.binormals)
    , shaders(source.shaders)
{
}

CPlugVisual3D::~CPlugVisual3D() = default;

void CPlugVisual3D::ResetToEmptyVisual(int value)
{
    // The arrays go first, then the base resets the box that described them.
    ReleasePtrVertexs();
    CPlugVisual::ResetToEmptyVisual(value);
}

void CPlugVisual3D::ReleasePtrVertexs()
{
    positions.clear();
    normals.clear();
    colors.clear();
    tangents.clear();
    binormals.clear();
}

void CPlugVisual3D::ComputeBoundingBox(u32, const CPlugVisual*)
{
    // Streams are not looked at: a visual whose geometry lives only in
    // streams gets the null box.
    if (positions.empty()) {
        SetBoundingNull();
        return;
    }
    // Starting from a real point rather than zero keeps the origin out of the box when the
    // geometry lies away from it.
    GmVec3 minimum = positions.front();
    GmVec3 maximum = positions.front();
    for (const GmVec3& p : positions) {
        ExtendPointBounds(minimum, maximum, p);
    }
    SetBoundingMinMax(minimum, maximum);
}

int CPlugVisual3D::ComputeTangents(u32, int, int computeTangents, int computeBinormals)
{
    // No real tangent frames: the channels are only made to exist.
    const u32 count = GetTotalVertexCount();
    if (computeTangents != 0) {
        // Any earlier tangents are overwritten with zero vectors, one for each vertex.
        tangents.assign(count, GmVec3{});
    }
    if (computeBinormals != 0) {
        binormals.assign(count, GmVec3{});
    }
    return computeTangents != 0 || computeBinormals != 0 ? 1 : 0;
}

void CPlugVisual3D::SetVertexCount(u32 count)
{
    positions.resize(count);
    // An empty array must stay empty: resizing it would make a channel appear that the visual
    // never had.
    if (!normals.empty()) {
        normals.resize(count);
    }
    if (!colors.empty()) {
        colors.resize(count);
    }
    if (!tangents.empty()) {
        tangents.resize(count);
    }
    if (!binormals.empty()) {
        binormals.resize(count);
    }
    CPlugVisual::SetVertexCount(count);
}

u32 CPlugVisual3D::GetTotalVertexCount() const
{
    // The classic count is read directly from the array, which spares the base's building of a
    // full vertex list.
    if (!HasVertexStreams()) {
        return static_cast<u32>(positions.size());
    }
    return CPlugVisual::GetTotalVertexCount();
}

void CPlugVisual3D::GetTotalVertexs(GxVertex* out) const
{
    if (out == nullptr) {
        return;
    }
    const std::vector<GxVertex> vertices = CanonicalVertices(1, 1, 1);
    std::copy(vertices.begin(), vertices.end(), out);
}

u32 CPlugVisual3D::GetBytePerVertex() const
{
    u32 bytes = CPlugVisual::GetBytePerVertex();
    if (HasVertexStreams()) {
        return bytes;
    }
    // Streams are already covered by the early return. A visual with positions, normals and
    // colours adds 12 + 12 + 16 = 40 bytes to the base value; colours take 16 because they are
    // held as four floats.
    bytes += positions.empty() ? 0 : 12;
    bytes += normals.empty() ? 0 : 12;
    bytes += tangents.empty() ? 0 : 12;
    bytes += binormals.empty() ? 0 : 12;
    bytes += colors.empty() ? 0 : 16;
    return bytes;
}

SPlugVDcls CPlugVisual3D::VStreamOrClassic_GetPlugVDcls() const
{
    SPlugVDcls declarations = CPlugVisual::VStreamOrClassic_GetPlugVDcls();
    // The base has already listed everything when streams exist; for classic arrays it leaves out
    // these three channels.
    if (!HasVertexStreams()) {
        if (!positions.empty()) {
            declarations.Require(EPlugVDcl_Position);
        }
        if (!tangents.empty()) {
            declarations.Require(EPlugVDcl_TangentU);
        }
        if (!binormals.empty()) {
            declarations.Require(EPlugVDcl_TangentV);
        }
    }
    return declarations;
}

const CFastBuffer<GxVertex>* CPlugVisual3D::GetVertexsAll(int wantPositions, int wantNormals, int wantColors) const
{
    std::vector<GxVertex> vertices = CanonicalVertices(wantPositions, wantNormals, wantColors);
    // Null is returned only if vertices exist but could not be delivered; a visual without
    // vertices gets an empty buffer. Unlike the base version, this one also serves classic arrays.
    if (vertices.empty() && GetTotalVertexCount() != 0) {
        return nullptr;
    }
    canonicalVertexView_.Values() = std::move(vertices);
    return &canonicalVertexView_;
}

std::vector<GxVertex> CPlugVisual3D::CanonicalVertices(int wantPositions, int wantNormals, int wantColors) const
{
    // The want arguments matter only to streams. The classic path below fills in whatever it has,
    // and a vertex without a normal or colour keeps the defaults of GxVertex.
    if (HasVertexStreams()) {
        return CPlugVisual::CanonicalVertices(wantPositions, wantNormals, wantColors);
    }
    std::vector<GxVertex> vertices(positions.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].position = positions[i];
        if (i < normals.size()) {
            vertices[i].normal = normals[i];
        }
        if (i < colors.size()) {
            const GmVec4& c = colors[i];
            vertices[i].color = {c.x, c.y, c.z, c.w};
        }
    }
    return vertices;
}

int CPlugVisual3D::IsValidForRender() const
{
    // Positions settle the answer without building vertices; only an empty array leads to the
    // base's slower check, which covers streams.
    return positions.empty() ? CPlugVisual::IsValidForRender() : 1;
}

void CPlugVisual3D::TransformByGmIso4(const GmIso4& iso)
{
    for (GmVec3& p : positions) {
        p.Mult(iso);
    }
    // Directions take only the matrix part, since a translation must not change them. They are not
    // normalised again afterwards.
    const GmMat3 rotation = iso.RotationMatrix();
    for (GmVec3& n : normals) {
        n.Mult(rotation);
    }
    for (GmVec3& t : tangents) {
        t.Mult(rotation);
    }
    for (GmVec3& b : binormals) {
        b.Mult(rotation);
    }
    // The box is rebuilt from the moved points because it has to stay aligned to the axes.
    ComputeBoundingBox(0, nullptr);
}

void CPlugVisual3D::SetVertices(u32 count, const GxVertex* vertices)
{
    if (count == 0 || vertices == nullptr) {
        positions.clear();
        normals.clear();
        colors.clear();
        return;
    }
    positions.resize(count);
    // All three arrays are given the full count, so normals and colours are present afterwards
    // even if the records hold only default values.
    normals.resize(count);
    colors.resize(count);
    for (u32 i = 0; i < count; ++i) {
        positions[i] = vertices[i].position;
        normals[i] = vertices[i].normal;
        const auto& c = vertices[i].color;
        colors[i] = GmVec4{c[0], c[1], c[2], c[3]};
    }
}

void CPlugVisual3D::SetOwnedVertices(const std::vector<GxVertex>& vertices)
{
    // An empty vector is passed as count 0 with null, which makes SetVertices clear the three
    // arrays.
    SetVertices(static_cast<u32>(vertices.size()), vertices.empty() ? nullptr : vertices.data());
}

void CPlugVisual3D::NegNormals()
{
    const auto negate = [](float& value) {
        // Flips only the sign bit, so the magnitude stays exact: 1.0 (0x3F800000) becomes -1.0
        // (0xBF800000), and 0.0 becomes -0.0.
        value = std::bit_cast<float>(std::bit_cast<u32>(value) ^ 0x80000000u);
    };
    for (GmVec3& n : normals) {
        negate(n.x);
        negate(n.y);
        negate(n.z);
    }
}

void CPlugVisual3D::TranslatePylonGeometry(u32 variantIndex, float squareHeight)
{
    const float variant = Binary32::FromUnsignedInteger(variantIndex);
    // Stretches the upper part and leaves the foot in place. With a square height of 8 and variant
    // 2, delta is 16 and the threshold 4: a point at y = 8 moves to 24, while points at 0 or
    // exactly 4 stay. Variant 0 moves nothing.
    const float delta = squareHeight * variant;
    const float threshold = squareHeight * 0.5f;
    for (GmVec3& p : positions) {
        if (p.y > threshold) {
            p.y = p.y + delta;
        }
    }
}

const GmVec3* CPlugVisual3D::VStreamOrClassic_GetTangents(EPlugVertexTangent which,
                                                          CPlugVertexStream** outStream) const
{
    // Cleared first, so a null stream tells the caller that the result comes from the classic
    // arrays or that nothing was found.
    if (outStream != nullptr) {
        *outStream = nullptr;
    }
    if (!HasVertexStreams()) {
        // Any value other than EPlugVertexTangent_U selects the binormals, here and in the stream
        // lookup below.
        return which == EPlugVertexTangent_U ? TangentData() : BinormalData();
    }
    const EPlugVDcl declaration = which == EPlugVertexTangent_U ? EPlugVDcl_TangentU : EPlugVDcl_TangentV;
    CPlugVertexStream* stream = VertexStreamGetByDecl(declaration);
    if (stream == nullptr) {
        return nullptr;
    }
    if (outStream != nullptr) {
        *outStream = stream;
    }
    return stream->GmVec3AttributeData(declaration);
}

/*
 * Builds vertex streams from lists of declarations and reads their values back for comparison.
 * Decl is the base of the other declaration builders, and MakeStream installs their result as the
 * whole content of a new stream.
 */
#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/CPlugVertexStream.h"
#include "engine/rendering/vertex_attribute/PlugVDclQueries.h"

#include <array>
#include <bit>
#include <utility>
#include <vector>

// Small builders for stream content in tests.
namespace vertex_stream_fixtures {

// Encodings, so that comparisons are bit for bit.
inline std::array<u32, 3> Bits(const GmVec3& v)
{
    // Bit patterns tell 0.0f from -0.0f and let equal NaNs match, which float comparison would
    // not.
    return {std::bit_cast<u32>(v.x), std::bit_cast<u32>(v.y), std::bit_cast<u32>(v.z)};
}

inline std::vector<std::array<u32, 3>> Bits(const std::vector<GmVec3>& values)
{
    std::vector<std::array<u32, 3>> bits;
    for (const GmVec3& v : values) {
        bits.push_back(Bits(v));
    }
    return bits;
}

inline CPlugVertexStream::SDataDecl Decl(EPlugVDcl declaration, VertexAttributeValues values, bool skipVision = false)
{
    // The type must be read before the values are moved away in the next statement.
    const EPlugVDclType type = values.Type();
    return CPlugVertexStream::SDataDecl(declaration, type, PlugVDclSpace(declaration), skipVision, std::move(values));
}

inline CPlugVertexStream::SDataDecl Vec3Decl(EPlugVDcl declaration, std::vector<GmVec3> values)
{
    return Decl(declaration, VertexAttributeValues(std::move(values)));
}

inline CPlugVertexStream::SDataDecl ZeroDecl(EPlugVDcl declaration, EPlugVDclType type, u32 count)
{
    return Decl(declaration, VertexAttributeValues(type, count));
}

inline CMwNodRef<CPlugVertexStream> MakeStream(u32 vertexCount, std::vector<CPlugVertexStream::SDataDecl> declarations)
{
    auto stream = MakeMwNod<CPlugVertexStream>();
    const bool installed = stream->ReplaceContent(vertexCount, std::move(declarations));
    // Refused content yields an empty reference, so a test must not use the result unchecked when
    // its declarations may be invalid.
    return installed ? stream : CMwNodRef<CPlugVertexStream>();
}

inline std::vector<GmVec3> Vec3Values(const CPlugVertexStream& stream, EPlugVDcl declaration)
{
    const VertexAttributeValues* values = stream.AttributeValues(declaration);
    // An absent attribute and one of another type both give an empty vector.
    return values != nullptr && values->Values<GmVec3>() != nullptr ? *values->Values<GmVec3>() : std::vector<GmVec3>{};
}

}  // namespace vertex_stream_fixtures

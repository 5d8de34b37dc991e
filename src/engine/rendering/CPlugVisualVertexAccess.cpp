/*
 * Gives callers writable views of vertex attributes without their knowing whether a stream or a
 * classic array holds them. The typed overloads pick the matching classic array and leave the
 * binding to BindTypedView, while the byte overload takes the element type at run time and does
 * both steps itself. A stream that has the declaration takes precedence. Views point into the
 * underlying storage, so they must not be used after that storage is resized.
 */
#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/vertex_attribute/PlugVDclQueries.h"

#include <vector>

namespace visual_access_detail {

// Binds out to the attribute's values: a stream's own values (detaching a
// modelled stream) when a stream has the declaration, else the classic array.
template <typename Value>
int BindTypedView(CPlugVisual& visual, CStridedArray<Value>& out, EPlugVDcl declaration,
                  std::vector<Value>* classicArray)
{
    std::vector<Value>* values = nullptr;
    if (CPlugVertexStream* stream = visual.VertexStreamGetByDecl(declaration)) {
        VertexAttributeValues* attribute = stream->MutableAttributeValues(declaration);
        // A stream that holds the declaration in another type makes the call fail; the classic
        // array is not tried as a fallback.
        if (attribute != nullptr && attribute->Type() == VertexAttributeRecordType<Value>) {
            values = attribute->Values<Value>();
        }
    } else {
        values = classicArray;
    }
    // Null means the attribute is unavailable, and out is left as it was. An empty array is a
    // different case: it binds null data with count 0 and returns 1.
    if (values == nullptr) {
        return 0;
    }
    out.Bind(values->empty() ? nullptr : values->data(), static_cast<u32>(values->size()));
    return 1;
}

template <typename Value>
VertexAttributeMutableView ClassicView(EPlugVDclType type, std::vector<Value>& values)
{
    return VertexAttributeMutableView(type, values.empty() ? nullptr : values.data(), static_cast<u32>(values.size()));
}

}  // namespace visual_access_detail

int CPlugVisual::GetStridedVertexElem(CStridedArray<GxBGRAColor>& out, EPlugVDcl declaration)
{
    // No classic array has this element type, so only a stream can supply it.
    return visual_access_detail::BindTypedView<GxBGRAColor>(*this, out, declaration, nullptr);
}

int CPlugVisual::GetStridedVertexElem(CStridedArray<float>& out, EPlugVDcl declaration)
{
    return visual_access_detail::BindTypedView<float>(*this, out, declaration, nullptr);
}

int CPlugVisual::GetStridedVertexElem(CStridedArray<GmVec2>& out, EPlugVDcl declaration)
{
    return visual_access_detail::BindTypedView<GmVec2>(*this, out, declaration, nullptr);
}

int CPlugVisual::GetStridedVertexElem(CStridedArray<GmVec3>& out, EPlugVDcl declaration)
{
    // Stays null for a visual that is not 3D or a declaration without a GmVec3 array; the call
    // then succeeds only through a stream.
    std::vector<GmVec3>* classic = nullptr;
    if (auto* visual = dynamic_cast<CPlugVisual3D*>(this)) {
        switch (declaration) {
        case EPlugVDcl_Position: classic = &visual->positions; break;
        case EPlugVDcl_Normal: classic = &visual->normals; break;
        case EPlugVDcl_TangentU: classic = &visual->tangents; break;
        case EPlugVDcl_TangentV: classic = &visual->binormals; break;
        default: break;
        }
    }
    return visual_access_detail::BindTypedView<GmVec3>(*this, out, declaration, classic);
}

int CPlugVisual::GetStridedVertexElem(CStridedArray<GmVec4>& out, EPlugVDcl declaration)
{
    std::vector<GmVec4>* classic = nullptr;
    // Classic colours exist for the first colour declaration only.
    if (auto* visual = dynamic_cast<CPlugVisual3D*>(this); visual != nullptr && declaration == EPlugVDcl_Color0) {
        classic = &visual->colors;
    }
    return visual_access_detail::BindTypedView<GmVec4>(*this, out, declaration, classic);
}

int CPlugVisual::GetStridedVertexElem(CStridedArray<unsigned char>& out, EPlugVDcl declaration, EPlugVDclType type)
{
    VertexAttributeMutableView view;
    if (CPlugVertexStream* stream = VertexStreamGetByDecl(declaration)) {
        VertexAttributeValues* attribute = stream->MutableAttributeValues(declaration);
        // The requested type must equal the stored one, since the bytes are exposed without
        // conversion.
        if (attribute != nullptr && attribute->Type() == type) {
            view = attribute->MutableView();
        }
    } else if (auto* visual = dynamic_cast<CPlugVisual3D*>(this)) {
        // Classic arrays are offered only in their own layout: three floats for positions,
        // normals, tangents and binormals, four for colours. Asking for positions as Float4 leaves
        // the view unbound and returns 0.
        if (type == EPlugVDclType_Float3) {
            switch (declaration) {
            case EPlugVDcl_Position: view = visual_access_detail::ClassicView(type, visual->positions); break;
            case EPlugVDcl_Normal: view = visual_access_detail::ClassicView(type, visual->normals); break;
            case EPlugVDcl_TangentU: view = visual_access_detail::ClassicView(type, visual->tangents); break;
            case EPlugVDcl_TangentV: view = visual_access_detail::ClassicView(type, visual->binormals); break;
            default: break;
            }
        } else if (type == EPlugVDclType_Float4 && declaration == EPlugVDcl_Color0) {
            view = visual_access_detail::ClassicView(type, visual->colors);
        }
    }
    // Reached unbound when no branch found a match; out is not touched then.
    if (!view.IsBound()) {
        return 0;
    }
    out = CStridedArray<unsigned char>(view);
    return 1;
}

// Adds the strides of the streams to the size of one coordinate in each classic set, at 4 bytes
// per float. A stream of stride 24 with a two- and a three-component set gives 24 + 8 + 12 = 44.
// The classic position, normal and colour arrays belong to CPlugVisual3D, which overrides this.
u32 CPlugVisual::GetBytePerVertex() const
{
    u32 bytes = 0;
    for (const auto& stream : vertexStreams) {
        if (stream) {
            bytes += stream->GetStrideTotal();
        }
    }
    for (const GxTexCoordSet& set : texCoordSets) {
        switch (set.Dimension()) {
        case GxTexCoordDimension::Two: bytes += 8; break;
        case GxTexCoordDimension::Three: bytes += 12; break;
        default: bytes += 16; break;
        }
    }
    return bytes;
}

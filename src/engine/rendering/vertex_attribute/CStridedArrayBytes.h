#pragma once

#include "engine/core/Types.h"
#include "engine/core/containers/CStridedArray.h"
#include "engine/rendering/vertex_attribute/EPlugVDclType.h"
#include "engine/rendering/vertex_attribute/VertexAttributeMutableView.h"
#include "engine/rendering/vertex_attribute/VertexAttributeValue.h"

// The byte form of the strided view: a vertex attribute view that reads and
// writes whole values of its declared type instead of raw bytes.
template <>
class CStridedArray<unsigned char> {
public:
    CStridedArray() = default;
    explicit CStridedArray(const VertexAttributeMutableView& view) : view_(view) {}

    void Bind(const VertexAttributeMutableView& view) { view_ = view; }
    void Unbind() { view_ = VertexAttributeMutableView(); }

    bool IsBound() const { return view_.IsBound(); }
    EPlugVDclType DeclaredType() const { return view_.Type(); }
    u32 Count() const { return view_.Count(); }
    const VertexAttributeMutableView& View() const { return view_; }

    bool GetAt(u32 index, VertexAttributeValue& out) const { return view_.GetAt(index, out); }
    bool SetAt(u32 index, const VertexAttributeValue& value) const { return view_.SetAt(index, value); }

private:
    VertexAttributeMutableView view_;
};

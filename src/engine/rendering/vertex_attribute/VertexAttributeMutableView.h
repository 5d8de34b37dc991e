#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/vertex_attribute/EPlugVDclType.h"
#include "engine/rendering/vertex_attribute/VertexAttributeValue.h"

#include <variant>

namespace vertex_attribute_detail {

template <typename>
struct PointersOf;
template <typename... Records>
struct PointersOf<std::variant<Records...>> {
    using type = std::variant<std::monostate, Records*...>;
};

}  // namespace vertex_attribute_detail

// A non-owning, typed window onto a contiguous array of one value record.
// It stays usable only while that array is neither resized nor destroyed.
class VertexAttributeMutableView {
public:
    // Nothing, or a pointer (possibly null) to the first element.
    using Storage = vertex_attribute_detail::PointersOf<VertexAttributeValue>::type;

    VertexAttributeMutableView() = default;

    // The view keeps the given type even when it does not name the record kind.
    template <typename T>
        requires IsVertexAttributeRecord<T>
    VertexAttributeMutableView(EPlugVDclType type, T* data, u32 count)
        : type_(type)
        , count_(count)
        , storage_(data)
        , bound_(true)
    {
    }

    bool IsBound() const { return bound_; }
    EPlugVDclType Type() const { return type_; }
    u32 Count() const { return count_; }
    const Storage& StorageValues() const { return storage_; }

    bool GetAt(u32 index, VertexAttributeValue& out) const;
    // Writes into the viewed array; the view itself does not change.
    bool SetAt(u32 index, const VertexAttributeValue& value) const;

private:
    EPlugVDclType type_ = EPlugVDclType_Unused;
    u32 count_ = 0;
    Storage storage_;
    bool bound_ = false;
};

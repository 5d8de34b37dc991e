#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/vertex_attribute/EPlugVDclType.h"
#include "engine/rendering/vertex_attribute/VertexAttributeMutableView.h"
#include "engine/rendering/vertex_attribute/VertexAttributeValue.h"

#include <variant>
#include <vector>

class GxTexCoordSet;

namespace vertex_attribute_detail {

template <typename>
struct ArraysOf;
template <typename... Records>
struct ArraysOf<std::variant<Records...>> {
    using type = std::variant<std::vector<Records>...>;
};

}  // namespace vertex_attribute_detail

// The values of one vertex attribute: one owned, typed array. Nothing here
// converts between value kinds.
class VertexAttributeValues {
public:
    // Alternative i is the array of the record of type i.
    using Storage = vertex_attribute_detail::ArraysOf<VertexAttributeValue>::type;

    // A type that is not materialized becomes Float1.
    explicit VertexAttributeValues(EPlugVDclType type = EPlugVDclType_Float1, u32 count = 0);
    explicit VertexAttributeValues(std::vector<float> values);
    explicit VertexAttributeValues(std::vector<GmVec2> values);
    explicit VertexAttributeValues(std::vector<GmVec3> values);
    explicit VertexAttributeValues(std::vector<GmVec4> values);
    explicit VertexAttributeValues(std::vector<GxBGRAColor> values);
    // Float2, Float3 or Float4 by the set's dimension, from its four-component reading.
    explicit VertexAttributeValues(const GxTexCoordSet& set);

    EPlugVDclType Type() const { return type_; }
    u32 Count() const;

    // Callers that change the array in place must keep its alternative.
    const Storage& StorageValues() const { return values_; }
    Storage& StorageValues() { return values_; }

    // The array when it holds T records, else null.
    template <typename T>
    const std::vector<T>* Values() const
    {
        return std::get_if<std::vector<T>>(&values_);
    }
    template <typename T>
    std::vector<T>* Values()
    {
        return std::get_if<std::vector<T>>(&values_);
    }

    // Raises std::out_of_range for an index not below Count.
    VertexAttributeValue ValueAt(u32 index) const;
    // False for a bad index or a value of another record kind.
    bool SetValueAt(u32 index, const VertexAttributeValue& value);

    VertexAttributeMutableView MutableView();

    // Only Float2, Float3 and Float4; missing components read as 1.
    bool ToTexCoordSet(GxTexCoordSet& out) const;

    void Resize(u32 count);
    void InsertDefault(u32 index, u32 count);
    void Erase(u32 index, u32 count);
    // Copies count records from sourceIndex over those at destinationIndex, as
    // through a temporary; the size does not change.
    void MoveRange(u32 destinationIndex, u32 sourceIndex, u32 count);
    void Clear() { Resize(0); }

private:
    EPlugVDclType type_ = EPlugVDclType_Float1;
    Storage values_;
};

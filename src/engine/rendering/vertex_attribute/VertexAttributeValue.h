#pragma once

#include "engine/core/Types.h"
#include "engine/core/gx/GxBGRAColor.h"
#include "engine/core/math/GmVec2.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"
#include "engine/rendering/vertex_attribute/EPlugVDclType.h"
#include "engine/rendering/vertex_attribute/VertexPackedRecords.h"

#include <cstddef>
#include <type_traits>
#include <variant>

// One value of a vertex attribute. Alternative i holds the record of
// declaration type i, so the alternative index is the type number.
using VertexAttributeValue = std::variant<float, GmVec2, GmVec3, GmVec4, GxBGRAColor, VertexUByte4, VertexShort2,
    VertexShort4, VertexUByte4N, VertexShort2N, VertexShort4N, VertexUShort2N, VertexUShort4N, VertexUDec3,
    VertexDec3N, VertexHalf2, VertexHalf4>;

static_assert(std::variant_size_v<VertexAttributeValue> == PlugVDclMaterializedTypeCount);

// The record kind that holds values of a materialized type.
template <EPlugVDclType Type>
using VertexAttributeRecord = std::variant_alternative_t<static_cast<std::size_t>(Type), VertexAttributeValue>;

namespace vertex_attribute_detail {

template <typename T, std::size_t Index = 0>
constexpr std::size_t RecordIndex()
{
    if constexpr (Index == std::variant_size_v<VertexAttributeValue>) {
        return Index;
    } else if constexpr (std::is_same_v<T, std::variant_alternative_t<Index, VertexAttributeValue>>) {
        return Index;
    } else {
        return RecordIndex<T, Index + 1>();
    }
}

}  // namespace vertex_attribute_detail

// True for the 17 value records.
template <typename T>
inline constexpr bool IsVertexAttributeRecord
    = vertex_attribute_detail::RecordIndex<T>() < std::variant_size_v<VertexAttributeValue>;

// The declaration type whose values a record kind holds.
template <typename T>
    requires IsVertexAttributeRecord<T>
inline constexpr EPlugVDclType VertexAttributeRecordType
    = static_cast<EPlugVDclType>(vertex_attribute_detail::RecordIndex<T>());

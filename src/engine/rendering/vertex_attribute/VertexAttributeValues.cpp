/*
 * Owns the values of one vertex attribute as a vector whose record type is chosen at run time.
 * Constructors set the type number and the vector alternative together, and the editing methods
 * visit that alternative without changing it. Range edits ignore invalid requests silently, while
 * single-value writes report them. Texture coordinate sets can be turned into such an array and
 * back. Views handed out point into the vector, so edits that reallocate it leave them dangling.
 */
#include "engine/rendering/vertex_attribute/VertexAttributeValues.h"

#include "engine/core/gx/GxTexCoordSet.h"
#include "engine/rendering/vertex_attribute/PlugVDclQueries.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace vertex_attribute_detail {

// Turns a run-time index into a compile-time alternative through a table with one maker function
// per alternative. The lookup has no bounds check, so the caller must pass an index below the
// number of alternatives.
template <std::size_t... Indices>
VertexAttributeValues::Storage MakeZeroArray(std::size_t index, u32 count, std::index_sequence<Indices...>)
{
    using Maker = VertexAttributeValues::Storage (*)(u32);
    static constexpr Maker makers[] = {[](u32 n) {
        return VertexAttributeValues::Storage(std::in_place_index<Indices>,
            static_cast<std::size_t>(n));
    }...};
    return makers[index](count);
}

}  // namespace vertex_attribute_detail

// type_ is declared before values_ and so is initialised first; values_ relies on that to read the
// corrected type. For example, Unused (17) becomes Float1 (0), which keeps the table index in
// range.
VertexAttributeValues::VertexAttributeValues(EPlugVDclType type, u32 count)
    : type_(PlugVDclTypeIsMaterialized(type) ? type : EPlugVDclType_Float1)
    , values_(vertex_attribute_detail::MakeZeroArray(static_cast<std::size_t>(type_), count,
          std::make_index_sequence<std::variant_size_v<Storage>>{}))
{
}

// The vector's element type selects the alternative of values_, so type_ must name that same
// record in each of these constructors.
VertexAttributeValues::VertexAttributeValues(std::vector<float> values)
    : type_(EPlugVDclType_Float1)
    , values_(std::move(values))
{
}

VertexAttributeValues::VertexAttributeValues(std::vector<GmVec2> values)
    : type_(EPlugVDclType_Float2)
    , values_(std::move(values))
{
}

VertexAttributeValues::VertexAttributeValues(std::vector<GmVec3> values)
    : type_(EPlugVDclType_Float3)
    , values_(std::move(values))
{
}

VertexAttributeValues::VertexAttributeValues(std::vector<GmVec4> values)
    : type_(EPlugVDclType_Float4)
    , values_(std::move(values))
{
}

VertexAttributeValues::VertexAttributeValues(std::vector<GxBGRAColor> values)
    : type_(EPlugVDclType_ColorD3D)
    , values_(std::move(values))
{
}

// The members start as an empty Float1 array, and each branch then replaces both type_ and values_
// so that they stay in step.
VertexAttributeValues::VertexAttributeValues(const GxTexCoordSet& set)
{
    const u32 count = set.Count();
    switch (set.Dimension()) {
    case GxTexCoordDimension::Two: {
        std::vector<GmVec2> values(count);
        for (u32 i = 0; i < count; ++i) {
            const GxTexCoord4 c = set.Coordinate4At(i);
            values[i] = GmVec2{c.u, c.v};
        }
        type_ = EPlugVDclType_Float2;
        values_ = std::move(values);
        break;
    }
    case GxTexCoordDimension::Three: {
        std::vector<GmVec3> values(count);
        for (u32 i = 0; i < count; ++i) {
            const GxTexCoord4 c = set.Coordinate4At(i);
            values[i] = GmVec3{c.u, c.v, c.w};
        }
        type_ = EPlugVDclType_Float3;
        values_ = std::move(values);
        break;
    }
    // Takes every dimension other than Two and Three, so all four components are kept.
    default: {
        std::vector<GmVec4> values(count);
        for (u32 i = 0; i < count; ++i) {
            const GxTexCoord4 c = set.Coordinate4At(i);
            values[i] = GmVec4{c.u, c.v, c.w, c.q};
        }
        type_ = EPlugVDclType_Float4;
        values_ = std::move(values);
        break;
    }
    }
}

u32 VertexAttributeValues::Count() const
{
    return std::visit([](const auto& array) { return static_cast<u32>(array.size()); }, values_);
}

VertexAttributeValue VertexAttributeValues::ValueAt(u32 index) const
{
    // The range check is the one made by at().
    return std::visit([&](const auto& array) { return VertexAttributeValue(array.at(index)); }, values_);
}

bool VertexAttributeValues::SetValueAt(u32 index, const VertexAttributeValue& value)
{
    return std::visit(
        [&](auto& array) {
            using Record = typename std::decay_t<decltype(array)>::value_type;
            // Null when value holds another record kind, so writing a GmVec3 into a Float2 array
            // returns false and changes nothing.
            const Record* record = std::get_if<Record>(&value);
            if (record == nullptr || index >= array.size()) {
                return false;
            }
            array[index] = *record;
            return true;
        },
        values_);
}

// The view borrows the array, so it must be taken again after a call that may reallocate, such as
// Resize or InsertDefault.
VertexAttributeMutableView VertexAttributeValues::MutableView()
{
    return std::visit(
        [&](auto& array) {
            // An empty array gives a null pointer that still has its record type, so the view is
            // bound with a count of 0.
            auto* first = array.empty() ? nullptr : array.data();
            return VertexAttributeMutableView(type_, first, static_cast<u32>(array.size()));
        },
        values_);
}

bool VertexAttributeValues::ToTexCoordSet(GxTexCoordSet& out) const
{
    // Filled locally and moved into out at the end, so out keeps its old contents when the record
    // kind is unsupported.
    GxTexCoordSet set;
    if (const auto* v2 = Values<GmVec2>()) {
        set.Create(GxTexCoordDimension::Two, static_cast<u32>(v2->size()));
        for (u32 i = 0; i < set.Count(); ++i) {
            // A Float2 value (0.25, 0.5) becomes (0.25, 0.5, 1, 1).
            set.SetCoordinate(i, GxTexCoord4{(*v2)[i].x, (*v2)[i].y, 1.0f, 1.0f});
        }
    } else if (const auto* v3 = Values<GmVec3>()) {
        set.Create(GxTexCoordDimension::Three, static_cast<u32>(v3->size()));
        for (u32 i = 0; i < set.Count(); ++i) {
            set.SetCoordinate(i, GxTexCoord4{(*v3)[i].x, (*v3)[i].y, (*v3)[i].z, 1.0f});
        }
    } else if (const auto* v4 = Values<GmVec4>()) {
        set.Create(GxTexCoordDimension::Four, static_cast<u32>(v4->size()));
        for (u32 i = 0; i < set.Count(); ++i) {
            set.SetCoordinate(i, GxTexCoord4{(*v4)[i].x, (*v4)[i].y, (*v4)[i].z, (*v4)[i].w});
        }
    } else {
        return false;
    }
    out = std::move(set);
    return true;
}

// Shrinking drops records from the end, and growing appends value-initialised ones.
void VertexAttributeValues::Resize(u32 count)
{
    std::visit([&](auto& array) { array.resize(count); }, values_);
}

void VertexAttributeValues::InsertDefault(u32 index, u32 count)
{
    // An index equal to Count is allowed and appends; anything beyond it is ignored.
    if (index > Count() || count == 0) {
        return;
    }
    std::visit(
        [&](auto& array) {
            using Record = typename std::decay_t<decltype(array)>::value_type;
            array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), count, Record{});
        },
        values_);
}

void VertexAttributeValues::Erase(u32 index, u32 count)
{
    const u32 size = Count();
    // Subtracting avoids the wrap that index + count could suffer: with size 10 and index 2, a
    // count of 4294967295 is compared with 8 and refused. The first test must stay first, since
    // size - index would wrap for an index above size.
    if (index > size || count > size - index || count == 0) {
        return;
    }
    std::visit(
        [&](auto& array) {
            const auto first = array.begin() + static_cast<std::ptrdiff_t>(index);
            array.erase(first, first + static_cast<std::ptrdiff_t>(count));
        },
        values_);
}

void VertexAttributeValues::MoveRange(u32 destinationIndex, u32 sourceIndex, u32 count)
{
    const u32 size = Count();
    // Both ranges must lie wholly inside the array, as nothing is grown to make room.
    if (destinationIndex > size || sourceIndex > size || count > size - destinationIndex
        || count > size - sourceIndex || count == 0 || destinationIndex == sourceIndex) {
        return;
    }
    std::visit(
        [&](auto& array) {
            const auto source = array.begin() + static_cast<std::ptrdiff_t>(sourceIndex);
            const auto end = source + static_cast<std::ptrdiff_t>(count);
            const auto destination = array.begin() + static_cast<std::ptrdiff_t>(destinationIndex);
            // Forward copy when moving down, backward when moving up: both act
            // like a copy through a temporary on overlapping ranges.
            if (destinationIndex < sourceIndex) {
                std::copy(source, end, destination);
            } else {
                // copy_backward takes the end of the destination. Moving 3 records from 0 to 1 in
                // a b c d e writes c, b, then a, giving a a b c e.
                std::copy_backward(source, end, destination + static_cast<std::ptrdiff_t>(count));
            }
        },
        values_);
}

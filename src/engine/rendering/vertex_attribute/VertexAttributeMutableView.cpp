/*
 * Reads and writes single records through a typed pointer chosen at run time. Both methods first
 * check the binding and the index, then visit the stored pointer to recover its record type.
 * Failure is reported as false and leaves the destination untouched.
 */
#include "engine/rendering/vertex_attribute/VertexAttributeMutableView.h"

#include <cstddef>
#include <type_traits>

bool VertexAttributeMutableView::GetAt(u32 index, VertexAttributeValue& out) const
{
    if (!bound_ || index >= count_) {
        return false;
    }
    return std::visit(
        [&](auto pointer) {
            if constexpr (std::is_same_v<decltype(pointer), std::monostate>) {
                return false;
            } else {
                if (pointer == nullptr) {
                    return false;
                }
                // The pointer's record type picks the alternative of out; the declared type_ is
                // not consulted.
                out = pointer[index];
                return true;
            }
        },
        storage_);
}

bool VertexAttributeMutableView::SetAt(u32 index, const VertexAttributeValue& value) const
{
    if (!bound_ || index >= count_) {
        return false;
    }
    return std::visit(
        [&](auto pointer) {
            if constexpr (std::is_same_v<decltype(pointer), std::monostate>) {
                return false;
            } else {
                using Record = std::remove_pointer_t<decltype(pointer)>;
                // Only the exact record kind is accepted: a VertexShort2 value is refused by a
                // VertexShort2N array despite the equal layout.
                const Record* record = std::get_if<Record>(&value);
                if (pointer == nullptr || record == nullptr) {
                    return false;
                }
                pointer[index] = *record;
                return true;
            }
        },
        storage_);
}

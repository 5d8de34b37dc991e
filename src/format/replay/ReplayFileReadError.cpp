/*
 * Turns an error value into a fixed text by using the value as an index into a constant table,
 * with a bounds check for values outside it.
 */
#include "format/replay/ReplayFileReadError.h"

#include <array>

namespace DodoFormat {

namespace replay_file_read_error_detail {

// The order is the enum's: the text at index n belongs to the value n, so a new error needs its
// text at the matching place and a larger array size.
constexpr std::array<std::string_view, 22> Names = {
    "success",
    "invalid request",
    "file read failed",
    "invalid replay container",
    "allocation failed",
    "replay body decompression failed",
    "missing ghost buffer",
    "missing input stream",
    "too many input actions",
    "invalid ghost metadata",
    "invalid input header",
    "invalid input actions",
    "invalid input event header",
    "invalid input events",
    "invalid input timeline",
    "missing ghost state",
    "ghost state decompression failed",
    "invalid ghost state",
    "ghost trajectory allocation failed",
    "missing embedded challenge",
    "invalid embedded challenge",
    "invalid replay map",
};

}  // namespace replay_file_read_error_detail

std::string_view ReplayFileReadErrorName(ReplayFileReadError error)
{
    const auto index = static_cast<u32>(error);
    const auto& names = replay_file_read_error_detail::Names;
    // Value 21 gives "invalid replay map"; 22 equals the table size and falls back.
    return index < names.size() ? names[index] : std::string_view("unknown replay error");
}

}  // namespace DodoFormat

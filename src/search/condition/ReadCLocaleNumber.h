#pragma once

#include <cstddef>

namespace quenwick {

// Reads a number at `text` as strtod does in the C locale, whatever locale
// the program runs in (a GUI may set a decimal comma). `text` must be
// NUL-terminated. Answers the characters consumed, 0 when there is no number.
std::size_t ReadCLocaleNumber(const char* text, double& value);

}  // namespace quenwick

#pragma once

#include <cstddef>

namespace DodoFormat {

// Packs may store a file under a hashed form of its name: the prefix (a
// folder), then the length of the rest of the path and the MD5 of the
// lower-cased rest, as upper-case hexadecimal digits, each byte low nibble
// first. The outputs are NUL-terminated; false when they do not fit.

// False when an input is missing, the path does not start with the prefix or
// the rest has 160 characters or more.
bool HashedPackFileName(const char* path, const char* prefix, char* buffer, std::size_t capacity);

// The hashed form of a path under "\Media\Solid\" or "\Mobil\": the path up to
// and including that folder keeps its spelling, the rest is hashed. False when
// the folder is missing or at the very start of the path.
bool HashedSolidPackFileName(const char* path, char* buffer, std::size_t capacity);
bool HashedMobilPackFileName(const char* path, char* buffer, std::size_t capacity);

bool IsMediaSolidPath(const char* path);
bool IsMobilPath(const char* path);

}  // namespace DodoFormat

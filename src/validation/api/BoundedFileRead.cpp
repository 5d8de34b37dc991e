/*
 * Offers the platform layer's size-limited whole-file read through the public BoundedFileRead
 * type. Public and Internal translate between the two enumerations, so the platform type stays out
 * of the public signatures. ReadBoundedFile returns a translated result, and BoundedFileReadReason
 * translates it back to fetch the platform's text for it.
 */
#include "vantorel/validation/BoundedFile.h"

#include "engine/resources/system/SystemFileOperations.h"

#include <filesystem>
#include <new>

namespace vantorel {

namespace {

using dodo::platform::WholeFileRead;

// The switch has no default, so a compiler can warn when an enumerator is added; a value outside
// the named ones counts as a failed read.
BoundedFileRead Public(WholeFileRead read) noexcept
{
    switch (read) {
    case WholeFileRead::Read: return BoundedFileRead::Read;
    case WholeFileRead::OpenFailed: return BoundedFileRead::OpenFailed;
    case WholeFileRead::NotRegularFile: return BoundedFileRead::NotRegularFile;
    case WholeFileRead::TooLarge: return BoundedFileRead::TooLarge;
    case WholeFileRead::ReadFailed: return BoundedFileRead::ReadFailed;
    }
    return BoundedFileRead::ReadFailed;
}

// Must stay the exact inverse of Public, or the reason text would describe another result.
WholeFileRead Internal(BoundedFileRead read) noexcept
{
    switch (read) {
    case BoundedFileRead::Read: return WholeFileRead::Read;
    case BoundedFileRead::OpenFailed: return WholeFileRead::OpenFailed;
    case BoundedFileRead::NotRegularFile: return WholeFileRead::NotRegularFile;
    case BoundedFileRead::TooLarge: return WholeFileRead::TooLarge;
    case BoundedFileRead::ReadFailed: return WholeFileRead::ReadFailed;
    }
    return WholeFileRead::ReadFailed;
}

}  // namespace

BoundedFileRead ReadBoundedFile(std::string_view path, std::uint64_t maximumBytes,
                                std::vector<std::uint8_t>& bytes) noexcept
{
    // Dropped before the path is built, so old contents cannot pass for this file's data if that
    // step throws.
    bytes.clear();
    try {
        return Public(dodo::platform::SystemFileOperations::ReadWholeFile(std::filesystem::path(path), maximumBytes,
                                                                          bytes));
    } catch (const std::bad_alloc&) {
        // The path itself could not be held.
        bytes.clear();
        return BoundedFileRead::OpenFailed;
    }
}

const char* BoundedFileReadReason(BoundedFileRead result) noexcept
{
    return dodo::platform::WholeFileReadReason(Internal(result));
}

}  // namespace vantorel

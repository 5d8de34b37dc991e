#include "vantorel/validation/ReplayFile.h"

#include "validation/api/ValidationErrors.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace vantorel {

namespace {

using Read = Result<std::vector<std::uint8_t>>;

Read Fail(ValidationFailureReason reason, const ReplayIdentity& identity, const char* diagnostic)
{
    switch (reason) {
    case ValidationFailureReason::EmptyReplayPath:
        return Read::Failure(detail::MakeError(ValidationErrorCategory::InvalidInput,
                                               ValidationErrorCode::InvalidArgument, ValidationStage::ReplayDecoding,
                                               reason, identity, diagnostic));
    case ValidationFailureReason::AllocationFailed:
        return Read::Failure(detail::AllocationError(ValidationStage::ReplayDecoding, identity, diagnostic));
    case ValidationFailureReason::UnexpectedFailure:
        return Read::Failure(detail::UnexpectedError(ValidationStage::ReplayDecoding, identity, diagnostic));
    default:
        return Read::Failure(detail::MakeError(ValidationErrorCategory::Replay,
                                               ValidationErrorCode::ReplayDecodingFailed,
                                               ValidationStage::ReplayDecoding, reason, identity, diagnostic));
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

Read ReadWholeFile(std::string_view path, const ReplayIdentity& identity)
{
    if (path.empty()) {
        return Fail(ValidationFailureReason::EmptyReplayPath, identity, "replay path is empty");
    }
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    // A directory opens for reading here, yet holds no replay.
    std::error_code ignored;
    const std::unique_ptr<std::FILE, FileCloser> stream(
        std::filesystem::is_directory(file, ignored) ? nullptr : std::fopen(file.c_str(), "rb"));
    if (!stream) {
        return Fail(ValidationFailureReason::ReplayFileOpenFailed, identity, "could not open replay file");
    }
    const long length = std::fseek(stream.get(), 0, SEEK_END) == 0 ? std::ftell(stream.get()) : -1;
    if (length <= 0 || static_cast<unsigned long>(length) > std::vector<std::uint8_t>().max_size() ||
        std::fseek(stream.get(), 0, SEEK_SET) != 0) {
        return Fail(ValidationFailureReason::ReplayFileLengthInvalid, identity, "invalid replay file length");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (std::fread(bytes.data(), 1, bytes.size(), stream.get()) != bytes.size()) {
        return Fail(ValidationFailureReason::ReplayFileReadFailed, identity, "could not read complete replay file");
    }
    return Read::Success(std::move(bytes));
}

}  // namespace

vantorel::Result<std::vector<std::uint8_t>> ReadReplayFile(std::string_view path,
                                                           const ReplayIdentity& identity) noexcept
{
    try {
        return ReadWholeFile(path, identity);
    } catch (const std::bad_alloc&) {
        return Fail(ValidationFailureReason::AllocationFailed, identity, "allocation failed while reading replay");
    } catch (...) {
        return Fail(ValidationFailureReason::UnexpectedFailure, identity, "unexpected failure while reading replay");
    }
}

}  // namespace vantorel

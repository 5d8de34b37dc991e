/*
 * Reads a complete replay file into memory and reports each failure as a public validation error
 * carrying the caller's replay identity. ReadWholeFile does the work: it refuses an empty path,
 * reads up to the replay size limit and maps the platform's result to a replay reason. Fail then
 * derives the error's category and code from that reason. ReadReplayFile is the public entry and
 * catches what the steps below it throw.
 */
#include "vantorel/validation/ReplayFile.h"

#include "engine/resources/system/SystemFileOperations.h"
#include "format/replay/ReplayReadLimits.h"
#include "validation/api/ValidationErrors.h"

#include <filesystem>
#include <new>
#include <string>

namespace vantorel {

namespace {

using Read = Result<std::vector<std::uint8_t>>;

// The reason alone selects category and code. EmptyReplayPath becomes InvalidInput with
// InvalidArgument, while ReplayFileOpenFailed takes the default branch and becomes Replay with
// ReplayDecodingFailed. A newly added reason also lands in the default branch unless it gets a
// case.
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

// The failure's reason follows the diagnostic the caller knows.
std::string WithReason(const char* diagnostic, dodo::platform::WholeFileRead read)
{
    return std::string(diagnostic) + ": " + dodo::platform::WholeFileReadReason(read);
}

Read ReadWholeFile(std::string_view path, const ReplayIdentity& identity)
{
    using dodo::platform::WholeFileRead;
    if (path.empty()) {
        return Fail(ValidationFailureReason::EmptyReplayPath, identity, "replay path is empty");
    }
    // The path text is taken as UTF-8, independent of the platform's narrow encoding.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::vector<std::uint8_t> bytes;
    const WholeFileRead read = dodo::platform::SystemFileOperations::ReadWholeFile(
        file, DodoFormat::ReplayReadLimits::MaxReplayFileBytes, bytes);
    switch (read) {
    case WholeFileRead::Read:
        break;
    case WholeFileRead::OpenFailed:
        return Fail(ValidationFailureReason::ReplayFileOpenFailed, identity, "could not open replay file");
    case WholeFileRead::NotRegularFile:
        // The temporary string lives until the end of the full return expression, so its c_str
        // pointer is valid throughout the call to Fail.
        return Fail(ValidationFailureReason::ReplayFileOpenFailed, identity,
                    WithReason("could not open replay file", read).c_str());
    case WholeFileRead::TooLarge:
        // Too large and empty share one reason; only this case appends the platform's text after
        // the colon.
        return Fail(ValidationFailureReason::ReplayFileLengthInvalid, identity,
                    WithReason("invalid replay file length", read).c_str());
    case WholeFileRead::ReadFailed:
        return Fail(ValidationFailureReason::ReplayFileReadFailed, identity, "could not read complete replay file");
    }
    // A regular file of zero bytes reads successfully, so it has to be refused separately. Callers
    // can therefore rely on a successful result holding at least one byte.
    if (bytes.empty()) {
        return Fail(ValidationFailureReason::ReplayFileLengthInvalid, identity, "invalid replay file length");
    }
    return Read::Success(std::move(bytes));
}

}  // namespace

vantorel::Result<std::vector<std::uint8_t>> ReadReplayFile(std::string_view path,
                                                           const ReplayIdentity& identity) noexcept
{
    try {
        // ReadWholeFile builds paths, strings and the byte vector, any of which can throw on
        // allocation, while this function is noexcept.
        return ReadWholeFile(path, identity);
    } catch (const std::bad_alloc&) {
        return Fail(ValidationFailureReason::AllocationFailed, identity, "allocation failed while reading replay");
    } catch (...) {
        // The reader's door: any other escape becomes the public unexpected failure.
        return Fail(ValidationFailureReason::UnexpectedFailure, identity, "unexpected failure while reading replay");
    }
}

}  // namespace vantorel

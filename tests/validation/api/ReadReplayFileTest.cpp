/*
 * Checks that a replay file is returned byte for byte, and that unusable paths fail with a
 * specific reason, text and replay name. Each test works in its own temporary directory, created
 * before the test body and removed after it. The failure cases cover an empty path, a missing
 * file, things that are not regular files, and sizes outside the accepted range.
 */
#include "vantorel/validation/ReplayFile.h"

#include "format/replay/ReplayReadLimits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace read_replay_file_test {

using vantorel::ReadReplayFile;

class ReplayFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenwick-replay-file-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so it needs the writable buffer,
        // and pattern holds the real path only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::filesystem::remove_all(root_, ignored);
    }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = root_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a reader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path root_;
};

TEST_F(ReplayFileTest, ReadsTheWholeFileAsItIs)
{
    // The explicit length of 13 keeps the bytes after the NUL. The CR, LF and 0x1A would expose
    // any text-mode translation.
    const std::string bytes("GBX\0\r\n\x1a\xff tail", 13);
    const auto read = ReadReplayFile(Write("Run.Replay.Gbx", bytes), {"run"});
    ASSERT_TRUE(read) << read.Error().diagnostic;
    EXPECT_EQ(std::string(read.Value().begin(), read.Value().end()), bytes);
}

TEST_F(ReplayFileTest, FailuresCarryTheirDiagnosticReasonAndIdentity)
{
    const std::string empty = Write("Empty.Replay.Gbx", "");
    std::filesystem::create_directory(root_ / "Folder.Replay.Gbx");
    const std::filesystem::path fifo = root_ / "Fifo.Replay.Gbx";
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that did not
    // guard against this would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Sparse, so its size costs nothing; refused before it is read.
    const std::string large = Write("Large.Replay.Gbx", "");
    // One byte over the limit is the smallest size refused as too large.
    std::filesystem::resize_file(large, DodoFormat::ReplayReadLimits::MaxReplayFileBytes + 1);
    struct Case {
        std::string path;
        vantorel::ValidationFailureReason reason;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"", vantorel::ValidationFailureReason::EmptyReplayPath, "replay path is empty"},
        {(root_ / "none.Replay.Gbx").string(), vantorel::ValidationFailureReason::ReplayFileOpenFailed,
         "could not open replay file"},
        {(root_ / "Folder.Replay.Gbx").string(), vantorel::ValidationFailureReason::ReplayFileOpenFailed,
         "could not open replay file: not a regular file"},
        {fifo.string(), vantorel::ValidationFailureReason::ReplayFileOpenFailed,
         "could not open replay file: not a regular file"},
        {"/dev/zero", vantorel::ValidationFailureReason::ReplayFileOpenFailed,
         "could not open replay file: not a regular file"},
        {empty, vantorel::ValidationFailureReason::ReplayFileLengthInvalid, "invalid replay file length"},
        {large, vantorel::ValidationFailureReason::ReplayFileLengthInvalid,
         "invalid replay file length: larger than its format allows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The name differs from the path, which shows that the error carries the caller's identity
        // and not the file name.
        const auto read = ReadReplayFile(c.path, {"the run"});
        ASSERT_FALSE(read);
        EXPECT_EQ(read.Error().reason, c.reason);
        EXPECT_EQ(read.Error().diagnostic, c.diagnostic);
        EXPECT_EQ(read.Error().replay.name, "the run");
    }
}

}  // namespace read_replay_file_test

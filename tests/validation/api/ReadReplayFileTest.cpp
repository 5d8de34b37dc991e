#include "vantorel/validation/ReplayFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using vantorel::ReadReplayFile;

class ReplayFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenwick-replay-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = root_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path root_;
};

TEST_F(ReplayFileTest, ReadsTheWholeFileAsItIs)
{
    const std::string bytes("GBX\0\r\n\x1a\xff tail", 13);
    const auto read = ReadReplayFile(Write("Run.Replay.Gbx", bytes), {"run"});
    ASSERT_TRUE(read) << read.Error().diagnostic;
    EXPECT_EQ(std::string(read.Value().begin(), read.Value().end()), bytes);
}

TEST_F(ReplayFileTest, FailuresCarryTheirDiagnosticReasonAndIdentity)
{
    const std::string empty = Write("Empty.Replay.Gbx", "");
    std::filesystem::create_directory(root_ / "Folder.Replay.Gbx");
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
         "could not open replay file"},
        {empty, vantorel::ValidationFailureReason::ReplayFileLengthInvalid, "invalid replay file length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto read = ReadReplayFile(c.path, {"the run"});
        ASSERT_FALSE(read);
        EXPECT_EQ(read.Error().reason, c.reason);
        EXPECT_EQ(read.Error().diagnostic, c.diagnostic);
        EXPECT_EQ(read.Error().replay.name, "the run");
    }
}

}  // namespace

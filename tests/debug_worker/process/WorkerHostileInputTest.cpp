#include "inputs/script/DebuggerInputScript.h"
#include "debug_worker/process/WorkerProcess.h"
#include "format/pack/PackLayout.h"
#include "format/replay/ReplayReadLimits.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Files, paths and outputs a user or a broken install may hand the worker:
// each ends the run at once with exit 1 and a line that says why, never
// with a hang, a crash or a run reported as complete.
namespace worker_hostile_input_test {

using namespace workertest;

void ExpectRefusal(const WorkerOutput& output, const std::string& message)
{
    EXPECT_FALSE(output.hung);
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_EQ(output.standardOutput, "@QUENWICK_ERROR {\"message\":\"" + message + "\"}\n");
}

// The demo's Packs folder with one of its files replaced by what `make` leaves.
std::string PacksWith(const ScratchDirectory& scratch, const std::string& fileName,
                      const std::function<void(const std::string& path)>& make)
{
    const std::string packs = scratch.CopyDirectory("Packs", DemoPacks());
    const std::string path = (std::filesystem::path(packs) / fileName).string();
    std::filesystem::remove(path);
    make(path);
    return packs;
}

TEST(WorkerHostileInput, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const ScratchDirectory scratch;
    const std::string fifo = scratch.MakeFifo("fifo");
    const auto makeFifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };

    ExpectRefusal(RunWorker({DemoPacks(), DemoReplay(), "100", fifo}),
                  "opening debugger input script failed: not a regular file");
    ExpectRefusal(RunWorker({DemoPacks(), fifo, "100", DemoScript()}),
                  "reading replay failed: could not open replay file: not a regular file");
    for (const char* file : {"packlist.dat", "Vudiriz.pak"}) {
        SCOPED_TRACE(file);
        const ScratchDirectory install;
        ExpectRefusal(RunWorker({PacksWith(install, file, makeFifo), DemoReplay(), "100", DemoScript()}),
                      std::string("loading scenario failed: sandbox assets could not be prepared: installed asset is "
                                  "not a regular file (") +
                          file + ")");
    }
}

TEST(WorkerHostileInput, DevicesAndDirectoriesAreRefused)
{
    const ScratchDirectory scratch;
    ExpectRefusal(RunWorker({DemoPacks(), DemoReplay(), "100", "/dev/zero"}),
                  "opening debugger input script failed: not a regular file");
    ExpectRefusal(RunWorker({DemoPacks(), DemoReplay(), "100", scratch.PathOf("")}),
                  "opening debugger input script failed: not a regular file");
    ExpectRefusal(RunWorker({DemoPacks(), "/dev/zero", "100", DemoScript()}),
                  "reading replay failed: could not open replay file: not a regular file");
    ExpectRefusal(RunWorker({DemoPacks(), DemoPacks(), "100", DemoScript()}),
                  "reading replay failed: could not open replay file: not a regular file");
}

TEST(WorkerHostileInput, FilesLargerThanTheirFormatAllowsAreRefusedUnread)
{
    const ScratchDirectory scratch;
    // Sparse: the sizes cost no disk and, refused before reading, no memory.
    const std::string script = scratch.MakeSparse("Large.txt", quenwick::kMaximumInputScriptBytes + 1);
    ExpectRefusal(RunWorker({DemoPacks(), DemoReplay(), "100", script}),
                  "opening debugger input script failed: larger than 16 MiB");
    const std::string replay =
        scratch.MakeSparse("Large.Replay.Gbx", DodoFormat::ReplayReadLimits::MaxReplayFileBytes + 1);
    ExpectRefusal(RunWorker({DemoPacks(), replay, "100", DemoScript()}),
                  "reading replay failed: invalid replay file length: larger than its format allows");
    const std::string packs = PacksWith(scratch, "packlist.dat", [](const std::string& path) {
        std::filesystem::copy_file(DemoPacks() + "/packlist.dat", path);
        std::filesystem::resize_file(path, DodoFormat::PackLayout::MaxCatalogFileSize + 1);
    });
    ExpectRefusal(RunWorker({packs, DemoReplay(), "100", DemoScript()}),
                  "loading scenario failed: sandbox assets could not be prepared: installed asset is larger than its "
                  "format allows (packlist.dat)");
    const ScratchDirectory install;
    const std::string largePack = PacksWith(install, "Vudiriz.pak", [](const std::string& path) {
        std::filesystem::copy_file(DemoPacks() + "/Vudiriz.pak", path);
        std::filesystem::resize_file(path, DodoFormat::PackLayout::MaxPackFileSize + 1);
    });
    ExpectRefusal(RunWorker({largePack, DemoReplay(), "100", DemoScript()}),
                  "loading scenario failed: sandbox assets could not be prepared: installed asset is larger than its "
                  "format allows (Vudiriz.pak)");
}

// The worker's data segment held below the pack's size while it runs.
class DataLimit {
public:
    explicit DataLimit(rlim_t bytes)
    {
        EXPECT_EQ(getrlimit(RLIMIT_DATA, &saved_), 0);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_DATA, &limited), 0);
    }
    ~DataLimit() { setrlimit(RLIMIT_DATA, &saved_); }
    DataLimit(const DataLimit&) = delete;
    DataLimit& operator=(const DataLimit&) = delete;

private:
    rlimit saved_{};
};

// A pack within the format's size is read by entry: one padded past what the
// worker may allocate (sparse, so it costs no disk) runs as the small one.
TEST(WorkerHostileInput, ALargePackIsReadByEntry)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUENWICK_TEST_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(QUENWICK_TEST_UNDER_SANITIZER)
    GTEST_SKIP() << "a sanitizer's shadow memory counts against the data limit";
#endif
    const ScratchDirectory install;
    const std::string packs = PacksWith(install, "Vudiriz.pak", [](const std::string& path) {
        std::filesystem::copy_file(DemoPacks() + "/Vudiriz.pak", path);
        std::filesystem::resize_file(path, std::uintmax_t{3} << 30);
    });
    WorkerOutput run;
    {
        const DataLimit limit(rlim_t{1} << 30);
        run = RunWorker({packs, DemoReplay(), "100", DemoScript()});
    }
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitCode, 0) << run.standardOutput << run.standardError;
}

TEST(WorkerHostileInput, AnOutputThatTakesNoLinesFailsTheRun)
{
    for (const WorkerStandardOutput output : {WorkerStandardOutput::Full, WorkerStandardOutput::Closed}) {
        const WorkerOutput run = RunWorker({DemoPacks(), DemoReplay(), "100", DemoScript()}, output);
        EXPECT_FALSE(run.hung);
        EXPECT_EQ(run.exitCode, 1);
    }
}

TEST(WorkerHostileInput, TheLatestScriptTimeTheMergeTakesIsOneTheSandboxTakes)
{
    const ScratchDirectory scratch;
    const WorkerOutput latest =
        RunWorker({DemoPacks(), DemoReplay(), "10", scratch.Write("Latest.txt", "2147383.63 press up\n")});
    EXPECT_EQ(latest.exitCode, 0) << latest.standardOutput;
    EXPECT_EQ(Lines(latest.standardOutput).size(), 2U);
    ExpectRefusal(RunWorker({DemoPacks(), DemoReplay(), "10", scratch.Write("Later.txt", "2147383.64 press up\n")}),
                  "Line 1: input time 2147383.64 s cannot be represented on the simulation timeline.");
}

TEST(WorkerHostileInput, ADamagedBlockInfoFailsTheRunInsteadOfDroppingItsBlocks)
{
    const std::string roadInfo = gametest::EnvironmentBlockInfoPath(gametest::RoadBlock);
    const auto game = gametest::SyntheticInstalledGame::CreateWithEnvironment([&](testpack::PackWriter& pack) {
        pack.RemoveFile(roadInfo);
        pack.AddFile(roadInfo, std::vector<u8>(100, 0), {.classId = 0x03051000u});
    });
    const std::filesystem::path replay = game->WriteReplay("Run.Replay.Gbx", gametest::SmallCircuit());
    std::string escaped;
    for (const char c : roadInfo) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    ExpectRefusal(RunWorker({game->PacksDirectoryText(), replay.string(), "10000", DemoScript()}),
                  "loading scenario failed: sandbox map could not be loaded: replay challenge preload failed: a map "
                  "block names no installed block info, and a block-info file cannot be read (" +
                      escaped + ")");
}

}  // namespace worker_hostile_input_test

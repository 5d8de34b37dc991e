#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The debug worker run as a process, as the debugger front end runs it, on
// the demo game that the suite's fixture writes with quenwick-demo-game.
namespace workertest {

struct WorkerOutput {
    // -1 when the process did not exit normally.
    int exitCode = -1;
    // The worker had not ended after a minute and was killed.
    bool hung = false;
    std::string standardOutput;
    std::string standardError;
};

// Where the worker's standard output goes.
enum class WorkerStandardOutput {
    Captured,
    // A device that refuses every write.
    Full,
    // No descriptor at all.
    Closed,
};

// Runs the built worker with exactly these arguments (no shell) and waits,
// at most a minute.
WorkerOutput RunWorker(const std::vector<std::string>& arguments,
                       WorkerStandardOutput standardOutput = WorkerStandardOutput::Captured);

// The demo game's files: the small circuit with its script, and the
// turning circuit with its steering script.
std::string DemoPacks();
std::string DemoReplay();
std::string DemoScript();
std::string DemoTurningReplay();
std::string DemoSteeringScript();
// Any file of the demo directory.
std::string DemoFile(const std::string& name);

// A fresh directory for a test's own files, removed with it.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes the file and answers its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // A FIFO that no one writes to.
    std::string MakeFifo(const std::string& name) const;
    // A file of that size that holds no data on disk.
    std::string MakeSparse(const std::string& name, std::uintmax_t size) const;
    // A copy of the directory's regular files.
    std::string CopyDirectory(const std::string& name, const std::string& source) const;
    std::string PathOf(const std::string& name) const;

private:
    std::filesystem::path root_;
};

std::string ReadFile(const std::string& path);

// The lines of a text, without their line feeds; a final line without one
// counts too.
std::vector<std::string> Lines(const std::string& text);

}  // namespace workertest

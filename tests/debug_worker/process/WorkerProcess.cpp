#include "debug_worker/process/WorkerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace workertest {

namespace worker_process_detail {

std::filesystem::path MakeTemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quenwick-worker-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    return pattern;
}

void Check(int result, const char* what)
{
    if (result != 0) {
        throw std::system_error(result, std::generic_category(), what);
    }
}

// posix_spawn's file actions, released on every path.
class FileActions {
public:
    FileActions() { Check(posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init"); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void Open(int descriptor, const std::string& path, int flags)
    {
        Check(posix_spawn_file_actions_addopen(&actions_, descriptor, path.c_str(), flags, 0600),
              "posix_spawn_file_actions_addopen");
    }
    void Close(int descriptor)
    {
        Check(posix_spawn_file_actions_addclose(&actions_, descriptor), "posix_spawn_file_actions_addclose");
    }
    const posix_spawn_file_actions_t* Get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace worker_process_detail

WorkerOutput RunWorker(const std::vector<std::string>& arguments, WorkerStandardOutput standardOutput)
{
    const ScratchDirectory capture;
    const std::string out = capture.Write("stdout", "");
    const std::string err = capture.PathOf("stderr");
    namespace d = worker_process_detail;
    d::FileActions actions;
    actions.Open(STDIN_FILENO, "/dev/null", O_RDONLY);
    switch (standardOutput) {
    case WorkerStandardOutput::Captured: actions.Open(STDOUT_FILENO, out, O_WRONLY | O_TRUNC); break;
    case WorkerStandardOutput::Full: actions.Open(STDOUT_FILENO, "/dev/full", O_WRONLY); break;
    case WorkerStandardOutput::Closed: actions.Close(STDOUT_FILENO); break;
    }
    actions.Open(STDERR_FILENO, err, O_WRONLY | O_CREAT | O_TRUNC);

    std::string program = QUENWICK_DEBUG_WORKER;
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    d::Check(posix_spawn(&pid, program.c_str(), actions.Get(), nullptr, argv.data(), environ), "posix_spawn");
    // A worker that blocks is a finding, not a test run that never ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    WorkerOutput output;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
        if (!output.hung && std::chrono::steady_clock::now() > deadline) {
            output.hung = true;
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    output.standardOutput = ReadFile(out);
    output.standardError = ReadFile(err);
    return output;
}

std::string DemoPacks()
{
    return QUENWICK_DEMO_DIRECTORY "/Packs";
}

std::string DemoReplay()
{
    return QUENWICK_DEMO_DIRECTORY "/SmallCircuit.Replay.Gbx";
}

std::string DemoScript()
{
    return QUENWICK_DEMO_DIRECTORY "/Drive.txt";
}

std::string DemoTurningReplay()
{
    return QUENWICK_DEMO_DIRECTORY "/TurningCircuit.Replay.Gbx";
}

std::string DemoSteeringScript()
{
    return QUENWICK_DEMO_DIRECTORY "/Steer.txt";
}

std::string DemoFile(const std::string& name)
{
    return QUENWICK_DEMO_DIRECTORY "/" + name;
}

ScratchDirectory::ScratchDirectory() : root_(worker_process_detail::MakeTemporaryDirectory()) {}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string ScratchDirectory::Write(const std::string& name, const std::string& bytes) const
{
    const std::string path = PathOf(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::string ScratchDirectory::MakeFifo(const std::string& name) const
{
    const std::string path = PathOf(name);
    if (mkfifo(path.c_str(), 0600) != 0) {
        throw std::system_error(errno, std::generic_category(), "mkfifo");
    }
    return path;
}

std::string ScratchDirectory::MakeSparse(const std::string& name, std::uintmax_t size) const
{
    const std::string path = Write(name, "");
    std::filesystem::resize_file(path, size);
    return path;
}

std::string ScratchDirectory::CopyDirectory(const std::string& name, const std::string& source) const
{
    const std::string path = PathOf(name);
    std::filesystem::copy(source, path);
    return path;
}

std::string ScratchDirectory::PathOf(const std::string& name) const
{
    return (root_ / name).string();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace workertest

#include "support/installed_game/SyntheticInstalledGame.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the built worker (the unoptimised program a user runs) with its
// output thrown away; answers its exit code, or -1.
int RunWorker(std::vector<std::string> arguments)
{
    std::string program = QUENWICK_DEBUG_WORKER;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The whole `make run` demo: start the process, load the small circuit,
// drive it at full throttle to the finish (at most 10 s of race time) and
// print a state line per tick.
void BM_DebugWorkerDemoRun(benchmark::State& state)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const std::string replay = game->WriteReplay("SmallCircuit.Replay.Gbx", gametest::SmallCircuit()).string();
    const std::string script = (game->PacksDirectory().parent_path() / "Drive.txt").string();
    std::ofstream(script, std::ios::binary) << "0.00 press up\n";
    for (auto _ : state) {
        const int exitCode = RunWorker({game->PacksDirectoryText(), replay, "10000", script});
        if (exitCode != 0) {
            state.SkipWithError(("the worker exited with " + std::to_string(exitCode)).c_str());
            return;
        }
    }
}
BENCHMARK(BM_DebugWorkerDemoRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

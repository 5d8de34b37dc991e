#pragma once

#include "debug_worker/worker/ProtocolLines.h"
#include "vantorel/experimental/PhysicsSandboxStateView.h"

#include <cstdint>
#include <cstdio>
#include <span>

// One run of the debug worker: a replay's map with an input script on the
// reference simulation, one state line per 10 ms tick up to the horizon or
// the finish.
namespace quenwick::debug_worker {

// The arguments after the program name: <packs> <replay> <horizonMs>
// <script>. Writes the state lines and, on failure, one error line to the
// output, flushing after each; answers the exit code: 0 after a complete
// run, 1 after a failure, 2 for a wrong argument count.
int RunDebugWorker(std::span<const char* const> arguments, std::FILE* output) noexcept;

WorkerStateLine StateLineOf(const vantorel::experimental::PhysicsSandboxStateView& view, std::uint32_t horizonMs);

}  // namespace quenwick::debug_worker

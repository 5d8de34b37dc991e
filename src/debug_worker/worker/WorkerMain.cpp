/*
 * Hands the arguments after the program name to RunDebugWorker; an argc of 0 gives an empty list.
 */
#include "debug_worker/worker/DebugWorkerRun.h"

#include <cstddef>
#include <cstdio>

int main(int argc, char** argv)
{
    const char* const* arguments = argc > 0 ? argv + 1 : argv;
    const std::size_t count = argc > 0 ? static_cast<std::size_t>(argc - 1) : 0;
    return quenwick::debug_worker::RunDebugWorker({arguments, count}, stdout);
}

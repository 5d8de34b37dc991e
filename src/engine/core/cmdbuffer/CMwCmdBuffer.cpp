/*
 * Queues callables and runs them from a detached list, so a command's own Add or Clear cannot
 * disturb the loop.
 */
#include "engine/core/cmdbuffer/CMwCmdBuffer.h"

#include <utility>

void CMwCmdBuffer::Add(Command command)
{
    if (command) {
        commands_.push_back(std::move(command));
    }
}

void CMwCmdBuffer::Run()
{
    const std::vector<Command> running = std::exchange(commands_, {});
    for (const Command& command : running) {
        command();
    }
}

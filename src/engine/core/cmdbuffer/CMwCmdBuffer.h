#pragma once

#include "engine/core/Types.h"

#include <functional>
#include <vector>

// An ordered list of pending commands.
class CMwCmdBuffer {
public:
    using Command = std::function<void()>;

    // Empty commands are not kept.
    void Add(Command command);
    u32 Count() const { return static_cast<u32>(commands_.size()); }
    bool IsEmpty() const { return commands_.empty(); }
    void Clear() { commands_.clear(); }
    // Runs the commands in the order they were added, then empties the list;
    // commands added while running wait for the next run.
    void Run();

private:
    std::vector<Command> commands_;
};

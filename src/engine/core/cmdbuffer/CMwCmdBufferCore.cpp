/*
 * Keeps one non-owning current-core pointer per thread, set by install or restore and cleared when
 * the core it names is destroyed on that thread.
 */
#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"

namespace cmdbuffer_detail {

thread_local CMwCmdBufferCore* currentCore = nullptr;

}  // namespace cmdbuffer_detail

CMwCmdBufferCore::~CMwCmdBufferCore()
{
    if (cmdbuffer_detail::currentCore == this) {
        cmdbuffer_detail::currentCore = nullptr;
    }
}

CMwCmdBufferCore* CMwCmdBufferCore::Current() noexcept
{
    return cmdbuffer_detail::currentCore;
}

void CMwCmdBufferCore::RestoreCurrent(CMwCmdBufferCore* core) noexcept
{
    cmdbuffer_detail::currentCore = core;
}

void CMwCmdBufferCore::InstallAsCurrent() noexcept
{
    cmdbuffer_detail::currentCore = this;
}

void CMwCmdBufferCore::Reset()
{
    timer_.Reset();
    cmdBuffers_.clear();
}

CMwCmdBuffer& CMwCmdBufferCore::AddCmdBuffer()
{
    // Growth at a deque's end leaves references to existing elements valid.
    return cmdBuffers_.emplace_back();
}

/*
 * Keeps a separate stack of parameter frames for each thread, which Scope objects push and pop and
 * GetCurrentParameters reads from the top. Scopes must end in the reverse order of their opening,
 * since ending one also drops the frames above it.
 */
#include "engine/resources/system/CSystemFidParameters.h"

#include <vector>

namespace system_fid_parameters_scope_detail {

// Frames are owned copies, so a scope never points at a frame its caller
// has since changed or destroyed.
std::vector<std::unique_ptr<CSystemFidParameters>>& Frames()
{
    thread_local std::vector<std::unique_ptr<CSystemFidParameters>> frames;
    return frames;
}

}  // namespace system_fid_parameters_scope_detail

CSystemFidParameters::Scope::Scope(const CSystemFidParameters& frame, bool mergeWithPrevious)
{
    auto& frames = system_fid_parameters_scope_detail::Frames();
    // With two frames open depth_ is 2, the new frame takes index 2, and the destructor cuts the
    // stack back to 2.
    depth_ = frames.size();
    std::unique_ptr<CSystemFidParameters> pushed;
    if (mergeWithPrevious && !frames.empty()) {
        pushed = std::make_unique<CSystemFidParameters>(*frames.back());
        pushed->MergeForFid(frame, nullptr);
    } else {
        pushed = std::make_unique<CSystemFidParameters>(frame);
    }
    frames.push_back(std::move(pushed));
}

CSystemFidParameters::Scope::~Scope()
{
    // StaticRelease may already have dropped this frame.
    auto& frames = system_fid_parameters_scope_detail::Frames();
    if (frames.size() > depth_) {
        frames.resize(depth_);
    }
}

const CSystemFidParameters& CSystemFidParameters::GetCurrentParameters()
{
    static const CSystemFidParameters empty;
    const auto& frames = system_fid_parameters_scope_detail::Frames();
    // The reference holds only until that frame is dropped; pushing more frames does not move it,
    // as each lives on the heap.
    return frames.empty() ? empty : *frames.back();
}

u32 CSystemFidParameters::ActiveScopeCount() noexcept
{
    return static_cast<u32>(system_fid_parameters_scope_detail::Frames().size());
}

void CSystemFidParameters::StaticRelease()
{
    system_fid_parameters_scope_detail::Frames().clear();
}

#pragma once

#include "engine/core/Types.h"
#include "simulation/backends/cuda/CudaSearchKernelVariants.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include <span>
#include <string>

struct CUmod_st;
struct CUfunc_st;

namespace vantorel::simulation {

// The search kernel specialised for one session: the session's facts are
// compiled at run time, linked with the carried search LTO-IR and loaded, so
// that every fact is a constant in the kernel. Shared by the session and its
// search executors; neither copied nor moved, since they hold its functions.
class CudaSessionModule {
public:
    explicit CudaSessionModule(std::span<const u8> searchLtoIr) noexcept;
    CudaSessionModule() noexcept;
    CudaSessionModule(const CudaSessionModule&) = delete;
    CudaSessionModule& operator=(const CudaSessionModule&) = delete;
    ~CudaSessionModule();

    // The two addresses are those of the uploaded configuration and scene.
    bool Build(const CudaPackedStaticConfigurationHeader& configuration, u64 configurationBase,
               const CudaPackedSceneHeader& scene, u64 sceneBase, std::string* diagnostic = nullptr) noexcept;
    void Reset() noexcept;

    bool Ready() const noexcept { return module_ != nullptr; }
    CUfunc_st* Kernel(u32 minimumBlocksPerMultiprocessor) const noexcept;
    CudaKernelMetrics Metrics(u32 minimumBlocksPerMultiprocessor) const noexcept;

private:
    struct Entry {
        CUfunc_st* function = nullptr;
        CudaKernelMetrics metrics;
    };

    bool BuildSteps(const CudaPackedStaticConfigurationHeader& configuration, u64 configurationBase,
                    const CudaPackedSceneHeader& scene, u64 sceneBase, std::string& diagnostic);
    bool FindKernels(std::string& diagnostic);
    const Entry& EntryFor(u32 minimumBlocksPerMultiprocessor) const noexcept;

    std::span<const u8> searchLtoIr_;
    CUmod_st* module_ = nullptr;
    Entry throughput_;
    Entry tail_;
    Entry denseTail_;
};

}  // namespace vantorel::simulation

#include "simulation/backends/cuda/CudaSessionCompilation.h"

#include <nvJitLink.h>
#include <nvrtc.h>

#include <array>

namespace vantorel::simulation {

namespace cuda_session_compilation_detail {

constexpr std::array<const char*, 8> CompileOptions{
    "--std=c++17", "--gpu-architecture=compute_75", "--device-c", "--fmad=false",
    "--prec-div=true", "--prec-sqrt=true", "--ftz=false", "-dlto"};

std::string ProgramLog(nvrtcProgram program)
{
    std::size_t size = 0;
    if (nvrtcGetProgramLogSize(program, &size) != NVRTC_SUCCESS || size <= 1) {
        return {};
    }
    std::string log(size, '\0');
    if (nvrtcGetProgramLog(program, log.data()) != NVRTC_SUCCESS) {
        return {};
    }
    log.resize(size - 1);
    return log;
}

std::string LinkLog(nvJitLinkHandle handle)
{
    std::size_t size = 0;
    if (handle == nullptr || nvJitLinkGetErrorLogSize(handle, &size) != NVJITLINK_SUCCESS || size <= 1) {
        return {};
    }
    std::string log(size, '\0');
    if (nvJitLinkGetErrorLog(handle, log.data()) != NVJITLINK_SUCCESS) {
        return {};
    }
    log.resize(size - 1);
    return log;
}

// Destroys the program on every way out.
struct ProgramOwner {
    nvrtcProgram program = nullptr;
    ~ProgramOwner()
    {
        if (program != nullptr) {
            nvrtcDestroyProgram(&program);
        }
    }
};

struct LinkOwner {
    nvJitLinkHandle handle = nullptr;
    ~LinkOwner()
    {
        if (handle != nullptr) {
            nvJitLinkDestroy(&handle);
        }
    }
};

bool Compile(const std::string& source, std::vector<u8>& ltoIr, std::string& diagnostic)
{
    ProgramOwner owner;
    nvrtcResult result = nvrtcCreateProgram(&owner.program, source.c_str(), "vantorel_session_facts.cu", 0, nullptr,
                                            nullptr);
    if (result == NVRTC_SUCCESS) {
        result = nvrtcCompileProgram(owner.program, static_cast<int>(CompileOptions.size()), CompileOptions.data());
    }
    if (result != NVRTC_SUCCESS) {
        diagnostic = std::string("compiling exact CUDA session facts: ") + nvrtcGetErrorString(result) + "\n" +
                     (owner.program != nullptr ? ProgramLog(owner.program) : std::string());
        return false;
    }
    std::size_t size = 0;
    if (nvrtcGetLTOIRSize(owner.program, &size) != NVRTC_SUCCESS) {
        diagnostic = "reading exact CUDA session-fact LTO size";
        return false;
    }
    ltoIr.assign(size, 0);
    if (nvrtcGetLTOIR(owner.program, reinterpret_cast<char*>(ltoIr.data())) != NVRTC_SUCCESS) {
        diagnostic = "reading exact CUDA session-fact LTO";
        return false;
    }
    return true;
}

std::string LinkFailure(nvJitLinkResult result, nvJitLinkHandle handle)
{
    return "linking exact CUDA session specialization: error " + std::to_string(static_cast<int>(result)) + "\n" +
           LinkLog(handle);
}

bool Link(const std::string& architectureOption, std::span<const u8> searchLtoIr, std::span<const u8> sessionLtoIr,
          std::vector<u8>& image, std::string& diagnostic)
{
    std::array<const char*, 8> options{architectureOption.c_str(),
                                             "-lto",
                                             "-kernels-used=SimulateSearchCandidatesKernel",
                                             "-split-compile=0",
                                             "-fma=0",
                                             "-prec-div=1",
                                             "-prec-sqrt=1",
                                             "-ftz=0"};
    LinkOwner owner;
    nvJitLinkResult result = nvJitLinkCreate(&owner.handle, static_cast<u32>(options.size()), options.data());
    if (result == NVJITLINK_SUCCESS) {
        result = nvJitLinkAddData(owner.handle, NVJITLINK_INPUT_LTOIR, searchLtoIr.data(), searchLtoIr.size(),
                                  "vantorel_search.ltoir");
    }
    if (result == NVJITLINK_SUCCESS) {
        result = nvJitLinkAddData(owner.handle, NVJITLINK_INPUT_LTOIR, sessionLtoIr.data(), sessionLtoIr.size(),
                                  "vantorel_session_facts.ltoir");
    }
    if (result == NVJITLINK_SUCCESS) {
        result = nvJitLinkComplete(owner.handle);
    }
    if (result != NVJITLINK_SUCCESS) {
        diagnostic = LinkFailure(result, owner.handle);
        return false;
    }
    std::size_t size = 0;
    if (nvJitLinkGetLinkedCubinSize(owner.handle, &size) != NVJITLINK_SUCCESS) {
        diagnostic = "reading specialized CUDA cubin size";
        return false;
    }
    image.assign(size, 0);
    if (nvJitLinkGetLinkedCubin(owner.handle, image.data()) != NVJITLINK_SUCCESS) {
        diagnostic = "reading specialized CUDA cubin";
        return false;
    }
    return true;
}

}  // namespace cuda_session_compilation_detail

bool CompileCudaSessionFacts(const std::string& source, std::vector<u8>& ltoIr, std::string& diagnostic) noexcept
{
    try {
        return cuda_session_compilation_detail::Compile(source, ltoIr, diagnostic);
    } catch (...) {
        ltoIr.clear();
        diagnostic.clear();
        return false;
    }
}

bool LinkCudaSessionImage(const std::string& architectureOption, std::span<const u8> searchLtoIr,
                          std::span<const u8> sessionLtoIr, std::vector<u8>& image, std::string& diagnostic) noexcept
{
    try {
        return cuda_session_compilation_detail::Link(architectureOption, searchLtoIr, sessionLtoIr, image, diagnostic);
    } catch (...) {
        image.clear();
        diagnostic.clear();
        return false;
    }
}

}  // namespace vantorel::simulation

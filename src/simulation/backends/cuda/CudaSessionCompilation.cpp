/*
 * Turns generated CUDA source into LTO-IR with NVRTC, then links that with the search LTO-IR
 * through nvJitLink into a cubin held in host memory. The two steps are separate calls: the bytes
 * the first one writes are the session input of the second. Each step keeps one result code, stops
 * at the first library call that fails and puts the reason in the diagnostic. Small owner structs
 * release the library handles on each return, and the exported functions turn a host exception
 * into a plain false.
 */
#include "simulation/backends/cuda/CudaSessionCompilation.h"

#include "engine/core/errors/AssignText.h"
#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaRuntimeCompiler.h"

#include <array>

namespace vantorel::simulation {

namespace cuda_session_compilation_detail {

// "--device-c" keeps the code relocatable, so that names can still be resolved at link time, and
// "-dlto" makes NVRTC produce the LTO-IR that Compile reads. The floating-point switches have
// counterparts in Link's options; change both lists together, because link-time optimisation
// generates the final code there.
constexpr std::array<const char*, 8> CompileOptions{
    "--std=c++17", "--gpu-architecture=compute_75", "--device-c", "--fmad=false",
    "--prec-div=true", "--prec-sqrt=true", "--ftz=false", "-dlto"};

std::string ProgramLog(const CudaRuntimeCompiler& nvrtc, nvrtcProgram program)
{
    std::size_t size = 0;
    // The reported size counts the terminating null, so a size of 1 is an empty log.
    if (nvrtc.programLogSize(program, &size) != NVRTC_SUCCESS || size <= 1) {
        return {};
    }
    std::string log(size, '\0');
    if (nvrtc.programLog(program, log.data()) != NVRTC_SUCCESS) {
        return {};
    }
    // Drops the terminating null: a log of "abc" reports size 4 and leaves a string of 3
    // characters.
    log.resize(size - 1);
    return log;
}

std::string LinkLog(const CudaRuntimeLinker& linker, nvJitLinkHandle handle)
{
    std::size_t size = 0;
    // The handle is null when creating the linker failed, and then there is no log to ask for.
    if (handle == nullptr || linker.errorLogSize(handle, &size) != NVJITLINK_SUCCESS || size <= 1) {
        return {};
    }
    std::string log(size, '\0');
    if (linker.errorLog(handle, log.data()) != NVJITLINK_SUCCESS) {
        return {};
    }
    log.resize(size - 1);
    return log;
}

// Destroys the program on every way out.
struct ProgramOwner {
    const CudaRuntimeCompiler& nvrtc;
    nvrtcProgram program = nullptr;
    ~ProgramOwner()
    {
        if (program != nullptr) {
            nvrtc.destroyProgram(&program);
        }
    }
};

// Destroys the linker handle when Link returns; a handle that was never created stays null and is
// skipped.
struct LinkOwner {
    const CudaRuntimeLinker& linker;
    nvJitLinkHandle handle = nullptr;
    ~LinkOwner()
    {
        if (handle != nullptr) {
            linker.destroy(&handle);
        }
    }
};

bool Compile(const std::string& source, std::vector<u8>& ltoIr, std::string& diagnostic)
{
    const CudaRuntimeCompiler* nvrtc = LoadCudaRuntimeCompiler(diagnostic);
    if (nvrtc == nullptr) {
        diagnostic = "compiling exact CUDA session facts: " + diagnostic;
        return false;
    }
    // The owner exists before the program does, so the failing returns below release it too.
    ProgramOwner owner{*nvrtc};
    // The source is passed with no header list, so it has to stand on its own. The file name
    // serves as a label in the compiler's messages.
    nvrtcResult result = nvrtc->createProgram(&owner.program, source.c_str(), "vantorel_session_facts.cu", 0, nullptr,
                                            nullptr);
    if (result == NVRTC_SUCCESS) {
        result = nvrtc->compileProgram(owner.program, static_cast<int>(CompileOptions.size()), CompileOptions.data());
    }
    if (result != NVRTC_SUCCESS) {
        // The error text names the kind of failure, and the log gives the compiler's messages.
        // There is a log only if the program was created.
        diagnostic = std::string("compiling exact CUDA session facts: ") + nvrtc->errorString(result) + "\n" +
                     (owner.program != nullptr ? ProgramLog(*nvrtc, owner.program) : std::string());
        return false;
    }
    std::size_t size = 0;
    if (nvrtc->ltoIrSize(owner.program, &size) != NVRTC_SUCCESS) {
        diagnostic = "reading exact CUDA session-fact LTO size";
        return false;
    }
    // The buffer must have its full size before the next call, which writes straight into it.
    ltoIr.assign(size, 0);
    if (nvrtc->ltoIr(owner.program, reinterpret_cast<char*>(ltoIr.data())) != NVRTC_SUCCESS) {
        diagnostic = "reading exact CUDA session-fact LTO";
        return false;
    }
    return true;
}

// Reports the numeric result code with the linker's log. It has to run while the handle is alive,
// so Link calls it before its owner goes out of scope.
std::string LinkFailure(const CudaRuntimeLinker& linker, nvJitLinkResult result, nvJitLinkHandle handle)
{
    return "linking exact CUDA session specialization: error " + std::to_string(static_cast<int>(result)) + "\n" +
           LinkLog(linker, handle);
}

bool Link(const std::string& architectureOption, std::span<const u8> searchLtoIr, std::span<const u8> sessionLtoIr,
          std::vector<u8>& image, std::string& diagnostic)
{
    // The first entry borrows the caller's string, which must stay unchanged until the linker is
    // created. "-kernels-used" names the one kernel to keep, so renaming that kernel means
    // changing this text as well.
    std::array<const char*, 8> options{architectureOption.c_str(),
                                             "-lto",
                                             "-kernels-used=SimulateSearchCandidatesKernel",
                                             "-split-compile=0",
                                             "-fma=0",
                                             "-prec-div=1",
                                             "-prec-sqrt=1",
                                             "-ftz=0"};
    const CudaRuntimeLinker* linker = LoadCudaRuntimeLinker(diagnostic);
    if (linker == nullptr) {
        diagnostic = "linking exact CUDA session specialization: " + diagnostic;
        return false;
    }
    LinkOwner owner{*linker};
    nvJitLinkResult result = linker->create(&owner.handle, static_cast<u32>(options.size()), options.data());
    if (result == NVJITLINK_SUCCESS) {
        // Both inputs must be added before the link is completed. Each step runs only if the one
        // before it succeeded, so the result holds the first failure.
        result = linker->addData(owner.handle, NVJITLINK_INPUT_LTOIR, searchLtoIr.data(), searchLtoIr.size(),
                                  "vantorel_search.ltoir");
    }
    if (result == NVJITLINK_SUCCESS) {
        result = linker->addData(owner.handle, NVJITLINK_INPUT_LTOIR, sessionLtoIr.data(), sessionLtoIr.size(),
                                  "vantorel_session_facts.ltoir");
    }
    if (result == NVJITLINK_SUCCESS) {
        result = linker->complete(owner.handle);
    }
    if (result != NVJITLINK_SUCCESS) {
        diagnostic = LinkFailure(*linker, result, owner.handle);
        return false;
    }
    std::size_t size = 0;
    if (linker->linkedCubinSize(owner.handle, &size) != NVJITLINK_SUCCESS) {
        diagnostic = "reading specialized CUDA cubin size";
        return false;
    }
    // The cubin is copied into the caller's vector because the linker handle is destroyed on
    // return.
    image.assign(size, 0);
    if (linker->linkedCubin(owner.handle, image.data()) != NVJITLINK_SUCCESS) {
        diagnostic = "reading specialized CUDA cubin";
        return false;
    }
    return true;
}

}  // namespace cuda_session_compilation_detail

bool CompileCudaSessionFacts(const std::string& source, std::vector<u8>& ltoIr, std::string& diagnostic) noexcept
{
    return NeverThrowing([&] { return cuda_session_compilation_detail::Compile(source, ltoIr, diagnostic); },
                         [&] {
                             // Reached when building a string or vector throws, for example for
                             // lack of memory. Clearing the output keeps a half-filled buffer from
                             // passing for LTO-IR.
                             ltoIr.clear();
                             AssignText(diagnostic, "CUDA session compilation failed on the host");
                             return false;
                         });
}

bool LinkCudaSessionImage(const std::string& architectureOption, std::span<const u8> searchLtoIr,
                          std::span<const u8> sessionLtoIr, std::vector<u8>& image, std::string& diagnostic) noexcept
{
    return NeverThrowing(
        [&] {
            return cuda_session_compilation_detail::Link(architectureOption, searchLtoIr, sessionLtoIr, image, diagnostic);
        },
        [&] {
            // As in the compile step, a throw leaves no partial image behind.
            image.clear();
            AssignText(diagnostic, "CUDA session link failed on the host");
            return false;
        });
}

}  // namespace vantorel::simulation

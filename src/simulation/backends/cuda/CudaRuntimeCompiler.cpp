/*
 * Loads NVRTC and nvJitLink at run time and hands out tables of their functions, so the program
 * can start without either library. The first request for either table loads both, and the outcome
 * is kept for the process. Each library succeeds or fails as a whole: one missing function
 * withholds its table and leaves a text naming that function. The two are independent, so a failed
 * compiler does not withhold the linker.
 */
#include "simulation/backends/cuda/CudaRuntimeCompiler.h"

#include <dlfcn.h>

#include <optional>

namespace vantorel::simulation {

namespace cuda_runtime_compiler_detail {

// By its name first, so the loader's own search path wins, then from the
// toolkit the program was built against.
void* OpenLibrary(const char* soname, std::string& failure)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call. RTLD_LOCAL keeps the
    // library's names out of the global scope, so its functions are looked up through the handle.
    if (void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        return handle;
    }
    // Read before the second dlopen, which could replace the message. If both attempts fail, the
    // reported reason is that of the first. The text also stays set when the second one succeeds,
    // so it does not by itself mean failure.
    const char* first = dlerror();
    failure = first != nullptr ? first : soname;
    const std::string inToolkit = std::string(VANTOREL_CUDA_TOOLKIT_LIBRARY_DIR "/") + soname;
    if (void* handle = dlopen(inToolkit.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        return handle;
    }
    return nullptr;
}

template <typename Function>
bool Resolve(void* library, const char* name, Function& function, std::string& failure)
{
    // The cast takes its type from the table's field, so that field must be declared with the
    // library's real signature.
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) {
        failure = std::string("missing ") + name;
    }
    return function != nullptr;
}

// A failure text counts only while the optional beside it is empty.
struct Loaded {
    std::optional<CudaRuntimeCompiler> compiler;
    std::string compilerFailure;
    std::optional<CudaRuntimeLinker> linker;
    std::string linkerFailure;
};

std::optional<CudaRuntimeCompiler> LoadCompiler(std::string& failure)
{
    void* library = OpenLibrary(VANTOREL_NVRTC_SONAME, failure);
    if (library == nullptr) {
        failure = "loading NVRTC failed: " + failure;
        return std::nullopt;
    }
    CudaRuntimeCompiler c;
    std::string missing;
    // Evaluation stops at the first function not found, so missing names exactly that one.
    const bool all = Resolve(library, "nvrtcCreateProgram", c.createProgram, missing) &&
                     Resolve(library, "nvrtcCompileProgram", c.compileProgram, missing) &&
                     Resolve(library, "nvrtcDestroyProgram", c.destroyProgram, missing) &&
                     Resolve(library, "nvrtcGetErrorString", c.errorString, missing) &&
                     Resolve(library, "nvrtcGetProgramLogSize", c.programLogSize, missing) &&
                     Resolve(library, "nvrtcGetProgramLog", c.programLog, missing) &&
                     Resolve(library, "nvrtcGetLTOIRSize", c.ltoIrSize, missing) &&
                     Resolve(library, "nvrtcGetLTOIR", c.ltoIr, missing);
    if (!all) {
        failure = "loading NVRTC failed: " + missing;
        return std::nullopt;
    }
    // The library handle is not closed, so the pointers in the table stay valid.
    return c;
}

std::optional<CudaRuntimeLinker> LoadLinker(std::string& failure)
{
    void* library = OpenLibrary(VANTOREL_NVJITLINK_SONAME, failure);
    if (library == nullptr) {
        failure = "loading nvJitLink failed: " + failure;
        return std::nullopt;
    }
    CudaRuntimeLinker l;
    std::string missing;
    // These names carry the interface version, so a library that exports only another version is
    // refused even though it opened.
    const bool all = Resolve(library, "__nvJitLinkCreate_13_0", l.create, missing) &&
                     Resolve(library, "__nvJitLinkDestroy_13_0", l.destroy, missing) &&
                     Resolve(library, "__nvJitLinkAddData_13_0", l.addData, missing) &&
                     Resolve(library, "__nvJitLinkComplete_13_0", l.complete, missing) &&
                     Resolve(library, "__nvJitLinkGetLinkedCubinSize_13_0", l.linkedCubinSize, missing) &&
                     Resolve(library, "__nvJitLinkGetLinkedCubin_13_0", l.linkedCubin, missing) &&
                     Resolve(library, "__nvJitLinkGetErrorLogSize_13_0", l.errorLogSize, missing) &&
                     Resolve(library, "__nvJitLinkGetErrorLog_13_0", l.errorLog, missing);
    if (!all) {
        failure = "loading nvJitLink failed: " + missing;
        return std::nullopt;
    }
    return l;
}

// Thread-safe once: a function-local static.
const Loaded& LoadOnce()
{
    // A failed load is kept as well: later calls return the same text and do not try again.
    static const Loaded loaded = [] {
        Loaded result;
        result.compiler = LoadCompiler(result.compilerFailure);
        result.linker = LoadLinker(result.linkerFailure);
        return result;
    }();
    return loaded;
}

}  // namespace cuda_runtime_compiler_detail

// The pointer refers to the table kept for the process, so callers must not free it. The
// diagnostic is written only when null is returned.
const CudaRuntimeCompiler* LoadCudaRuntimeCompiler(std::string& diagnostic)
{
    const auto& loaded = cuda_runtime_compiler_detail::LoadOnce();
    if (!loaded.compiler) {
        diagnostic = loaded.compilerFailure;
        return nullptr;
    }
    return &*loaded.compiler;
}

// Follows the same rules as LoadCudaRuntimeCompiler, and may trigger the loading of both libraries
// if it is called first.
const CudaRuntimeLinker* LoadCudaRuntimeLinker(std::string& diagnostic)
{
    const auto& loaded = cuda_runtime_compiler_detail::LoadOnce();
    if (!loaded.linker) {
        diagnostic = loaded.linkerFailure;
        return nullptr;
    }
    return &*loaded.linker;
}

}  // namespace vantorel::simulation

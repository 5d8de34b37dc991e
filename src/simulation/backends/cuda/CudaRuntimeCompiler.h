#pragma once

#include <nvJitLink.h>
#include <nvrtc.h>

#include <string>

namespace vantorel::simulation {

// The run-time compiler and linker of the session kernels, loaded on first
// use instead of linked: linked, their relocation and start-up would cost
// every process of the library, most of which never specialise a session.
struct CudaRuntimeCompiler {
    decltype(&nvrtcCreateProgram) createProgram = nullptr;
    decltype(&nvrtcCompileProgram) compileProgram = nullptr;
    decltype(&nvrtcDestroyProgram) destroyProgram = nullptr;
    decltype(&nvrtcGetErrorString) errorString = nullptr;
    decltype(&nvrtcGetProgramLogSize) programLogSize = nullptr;
    decltype(&nvrtcGetProgramLog) programLog = nullptr;
    decltype(&nvrtcGetLTOIRSize) ltoIrSize = nullptr;
    decltype(&nvrtcGetLTOIR) ltoIr = nullptr;
};

struct CudaRuntimeLinker {
    decltype(&__nvJitLinkCreate_13_0) create = nullptr;
    decltype(&__nvJitLinkDestroy_13_0) destroy = nullptr;
    decltype(&__nvJitLinkAddData_13_0) addData = nullptr;
    decltype(&__nvJitLinkComplete_13_0) complete = nullptr;
    decltype(&__nvJitLinkGetLinkedCubinSize_13_0) linkedCubinSize = nullptr;
    decltype(&__nvJitLinkGetLinkedCubin_13_0) linkedCubin = nullptr;
    decltype(&__nvJitLinkGetErrorLogSize_13_0) errorLogSize = nullptr;
    decltype(&__nvJitLinkGetErrorLog_13_0) errorLog = nullptr;
};

// Null with the loader's reason when the library or one of its functions
// cannot be found; loaded once per process.
const CudaRuntimeCompiler* LoadCudaRuntimeCompiler(std::string& diagnostic);
const CudaRuntimeLinker* LoadCudaRuntimeLinker(std::string& diagnostic);

}  // namespace vantorel::simulation

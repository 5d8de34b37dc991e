// The driver functions the program uses, defined here under the driver's own
// names so that nothing links the driver library: each one forwards to the
// entry point the runtime hands out, and without a driver answers
// CUDA_ERROR_NOT_INITIALIZED. The symbols stay inside the program.
#pragma GCC visibility push(hidden)
#include <cuda.h>
#pragma GCC visibility pop

#include <cuda_runtime_api.h>

namespace cuda_driver_shim_detail {

// The driver version the program is written against.
constexpr unsigned int RequestedDriverVersion = 12080;

// Gives null unless both the runtime call and its query report success, so a caller has one value
// to test for every kind of failure.
void* Resolve(const char* symbol, unsigned long long flags) noexcept
{
    void* entry = nullptr;
    // Starts as not found, so a call that leaves it unwritten counts as a miss.
    cudaDriverEntryPointQueryResult query = cudaDriverEntryPointSymbolNotFound;
    const cudaError_t result = cudaGetDriverEntryPointByVersion(symbol, &entry, RequestedDriverVersion, flags, &query);
    // Two results are tested because the call itself can succeed while the query says that the
    // symbol is absent or the driver too old for the requested version.
    if (result != cudaSuccess || query != cudaDriverEntryPointSuccess) {
        return nullptr;
    }
    return entry;
}

// Resolved on the first call and kept for the process, found or not.
template<typename Function>
Function Entry(const char* symbol, unsigned long long flags = cudaEnableDefault) noexcept
{
    // The runtime hands out an untyped pointer and nothing compares Function with the real
    // signature. The type written at each use must therefore match the driver's declaration
    // exactly, calling convention included.
    return reinterpret_cast<Function>(Resolve(symbol, flags));
}

}  // namespace cuda_driver_shim_detail

// Declares a static named entry in the function that uses it and returns from that function when
// the lookup failed. The static belongs to that one function, so each forwards to its own symbol,
// and a failed lookup is not tried again. __VA_OPT__ adds the comma only when flags are given;
// otherwise Entry's default flags apply. The commas in a function pointer type sit inside
// parentheses, so the type still counts as one macro argument.
#define QUENWICK_DRIVER_ENTRY(name, type, ...)                                                  \
    static const auto entry = cuda_driver_shim_detail::Entry<type>(name __VA_OPT__(, ) __VA_ARGS__); \
    if (entry == nullptr) {                                                                     \
        return CUDA_ERROR_NOT_INITIALIZED;                                                      \
    }

extern "C" {

// Without a driver, value stays unwritten, so the result must be checked before it is read. The
// same holds for the output pointers of the other functions that use the macro.
CUresult CUDAAPI cuFuncGetAttribute(int* value, CUfunction_attribute attribute, CUfunction function)
{
    QUENWICK_DRIVER_ENTRY("cuFuncGetAttribute", CUresult(CUDAAPI*)(int*, CUfunction_attribute, CUfunction))
    return entry(value, attribute, function);
}

CUresult CUDAAPI cuFuncGetName(const char** name, CUfunction function)
{
    QUENWICK_DRIVER_ENTRY("cuFuncGetName", CUresult(CUDAAPI*)(const char**, CUfunction))
    return entry(name, function);
}

// Callers always get a text to show, driver or not.
CUresult CUDAAPI cuGetErrorString(CUresult error, const char** text)
{
    using Function = CUresult(CUDAAPI*)(CUresult, const char**);
    // Written out instead of using the macro, because a missing driver must not end this function
    // with an error.
    static const auto entry = cuda_driver_shim_detail::Entry<Function>("cuGetErrorString");
    if (entry == nullptr) {
        // A null text is tolerated only on this path; with a driver the pointer is forwarded as it
        // came.
        if (text != nullptr) {
            *text = "CUDA driver is unavailable";
        }
        // Success lets a caller that tests the result before using the text show the fallback. The
        // error code plays no part here, so each one gets the same text.
        return CUDA_SUCCESS;
    }
    return entry(error, text);
}

CUresult CUDAAPI cuLaunchKernel(CUfunction function, unsigned int gridX, unsigned int gridY, unsigned int gridZ,
                                unsigned int blockX, unsigned int blockY, unsigned int blockZ,
                                unsigned int sharedBytes, CUstream stream, void** parameters, void** extra)
{
    // Stream 0 is the legacy default stream, as for the runtime's launches.
    QUENWICK_DRIVER_ENTRY("cuLaunchKernel",
                          CUresult(CUDAAPI*)(CUfunction, unsigned int, unsigned int, unsigned int, unsigned int,
                                             unsigned int, unsigned int, unsigned int, CUstream, void**, void**),
                          cudaEnableLegacyStream)
    return entry(function, gridX, gridY, gridZ, blockX, blockY, blockZ, sharedBytes, stream, parameters, extra);
}

CUresult CUDAAPI cuModuleEnumerateFunctions(CUfunction* functions, unsigned int count, CUmodule module)
{
    QUENWICK_DRIVER_ENTRY("cuModuleEnumerateFunctions", CUresult(CUDAAPI*)(CUfunction*, unsigned int, CUmodule))
    return entry(functions, count, module);
}

CUresult CUDAAPI cuModuleGetFunctionCount(unsigned int* count, CUmodule module)
{
    QUENWICK_DRIVER_ENTRY("cuModuleGetFunctionCount", CUresult(CUDAAPI*)(unsigned int*, CUmodule))
    return entry(count, module);
}

// The CUDA header maps this name to a versioned symbol, and that is what gets defined here. The
// quoted lookup name is not touched by the mapping; the version passed in Resolve selects the
// variant.
CUresult CUDAAPI cuModuleGetGlobal(CUdeviceptr* address, size_t* bytes, CUmodule module, const char* name)
{
    QUENWICK_DRIVER_ENTRY("cuModuleGetGlobal", CUresult(CUDAAPI*)(CUdeviceptr*, size_t*, CUmodule, const char*))
    return entry(address, bytes, module, name);
}

// Mapped by the header in the same way as cuModuleGetGlobal, so the parameter types here must be
// those of the mapped declaration.
CUresult CUDAAPI cuMemcpyHtoD(CUdeviceptr destination, const void* source, size_t bytes)
{
    QUENWICK_DRIVER_ENTRY("cuMemcpyHtoD", CUresult(CUDAAPI*)(CUdeviceptr, const void*, size_t))
    return entry(destination, source, bytes);
}

CUresult CUDAAPI cuModuleLoadData(CUmodule* module, const void* image)
{
    QUENWICK_DRIVER_ENTRY("cuModuleLoadData", CUresult(CUDAAPI*)(CUmodule*, const void*))
    return entry(module, image);
}

CUresult CUDAAPI cuModuleUnload(CUmodule module)
{
    QUENWICK_DRIVER_ENTRY("cuModuleUnload", CUresult(CUDAAPI*)(CUmodule))
    return entry(module);
}

CUresult CUDAAPI cuOccupancyMaxActiveBlocksPerMultiprocessor(int* blocks, CUfunction function, int blockSize,
                                                             size_t sharedBytes)
{
    QUENWICK_DRIVER_ENTRY("cuOccupancyMaxActiveBlocksPerMultiprocessor",
                          CUresult(CUDAAPI*)(int*, CUfunction, int, size_t))
    return entry(blocks, function, blockSize, sharedBytes);
}

}  // extern "C"

#undef QUENWICK_DRIVER_ENTRY

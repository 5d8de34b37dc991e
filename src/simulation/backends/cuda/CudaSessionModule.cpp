/*
 * Builds, loads and serves the search kernel variants specialised for one session. The build reads
 * the shapes and curve keys back from the device, generates and compiles their source, links it
 * for the current device, loads the cubin, writes the two base addresses and looks up the kernels.
 * Those steps depend on each other in that order. A failure at any of them resets the object, so
 * once Build has returned, a set module means that the whole chain succeeded, and the lookups rely
 * on this.
 */
#include "simulation/backends/cuda/CudaSessionModule.h"

#include "engine/core/errors/AssignText.h"
#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaCarriedSearchLtoIr.h"
#include "simulation/backends/cuda/CudaSessionCompilation.h"
#include "simulation/backends/cuda/CudaSessionFactsSource.h"
#include "simulation/backends/cuda/CudaSpecializationDump.h"

#include <cuda.h>
#include <cuda_runtime_api.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vantorel::simulation {

namespace cuda_session_module_detail {

// Setting this environment variable, even to an empty value, prints the collision shapes; a
// non-empty value is also passed on as the target for dumping the cubin.
constexpr const char* DumpVariable = "VANTOREL_CUDA_DUMP_SPECIALIZATION";
constexpr const char* MissingKernels = "specialized CUDA simulation kernels are missing";

std::string DriverText(CUresult result)
{
    const char* text = nullptr;
    // The null check matters because a std::string must not be made from a null pointer.
    if (cuGetErrorString(result, &text) != CUDA_SUCCESS || text == nullptr) {
        return "unknown";
    }
    return text;
}

// The runtime API has its own error type, apart from the driver API's CUresult, so each needs its
// own text lookup.
std::string RuntimeText(cudaError_t error)
{
    const char* text = cudaGetErrorString(error);
    return text != nullptr ? text : "unknown CUDA runtime error";
}

// Copies a section of the uploaded configuration back; an empty one is skipped.
bool ReadSection(u64 base, const CudaStaticConfigurationSection& section, std::vector<u8>& bytes, const char* label,
                 std::string& diagnostic)
{
    // The cast widens the count before the multiplication, so the product is formed in size_t.
    bytes.assign(static_cast<std::size_t>(section.count) * section.stride, 0);
    if (bytes.empty()) {
        return true;
    }
    // Section offsets count from the start of the uploaded configuration: base 0x1000 and offset
    // 0x200 read from 0x1200.
    const cudaError_t error = cudaMemcpy(bytes.data(), reinterpret_cast<const void*>(base + section.offset),
                                         bytes.size(), cudaMemcpyDeviceToHost);
    if (error != cudaSuccess) {
        diagnostic = std::string("reading exact CUDA ") + label + " facts: " + RuntimeText(error);
        return false;
    }
    return true;
}

// Writes a device address into one of the 64-bit variables of the loaded module. The name has to
// match the one in the generated source.
bool InstallPointer(CUmodule module, const char* name, u64 address, std::string& diagnostic)
{
    CUdeviceptr global = 0;
    std::size_t bytes = 0;
    CUresult result = cuModuleGetGlobal(&global, &bytes, module, name);
    // A variable of another size would be overrun or only partly written. It is turned into an
    // error code so that it takes the same failure path as the driver's own errors.
    if (result == CUDA_SUCCESS && bytes != sizeof address) {
        result = CUDA_ERROR_INVALID_VALUE;
    }
    if (result == CUDA_SUCCESS) {
        result = cuMemcpyHtoD(global, &address, sizeof address);
    }
    if (result != CUDA_SUCCESS) {
        diagnostic = std::string("installing specialized CUDA session pointer ") + name + ": " + DriverText(result);
        return false;
    }
    return true;
}

CUresult ReadMetrics(CUfunction function, CudaKernelMetrics& metrics)
{
    // The values are collected in locals and stored only when all three queries succeed, so a
    // failure leaves the metrics as they were.
    int registers = 0;
    int localBytes = 0;
    int blocks = 0;
    CUresult result = cuFuncGetAttribute(&registers, CU_FUNC_ATTRIBUTE_NUM_REGS, function);
    if (result == CUDA_SUCCESS) {
        result = cuFuncGetAttribute(&localBytes, CU_FUNC_ATTRIBUTE_LOCAL_SIZE_BYTES, function);
    }
    if (result == CUDA_SUCCESS) {
        // The count of resident blocks holds for this block size with no dynamic shared memory;
        // another launch shape would need its own query.
        result = cuOccupancyMaxActiveBlocksPerMultiprocessor(&blocks, function,
                                                             static_cast<int>(CudaSimulationBlockSize), 0);
    }
    if (result == CUDA_SUCCESS) {
        metrics.registersPerThread = static_cast<u32>(registers);
        metrics.localBytesPerThread = static_cast<u64>(localBytes);
        metrics.activeBlocksPerMultiprocessor = static_cast<u32>(blocks);
    }
    return result;
}

}  // namespace cuda_session_module_detail

// Keeps a view and not a copy: the bytes must outlive the object, since each Build links them
// again.
CudaSessionModule::CudaSessionModule(std::span<const u8> searchLtoIr) noexcept : searchLtoIr_(searchLtoIr) {}

CudaSessionModule::CudaSessionModule() noexcept : CudaSessionModule(CudaCarriedSearchLtoIr()) {}

CudaSessionModule::~CudaSessionModule()
{
    Reset();
}

void CudaSessionModule::Reset() noexcept
{
    // Unloading invalidates the functions found in the module, which is why the three entries are
    // cleared with it.
    if (module_ != nullptr) {
        cuModuleUnload(module_);
    }
    module_ = nullptr;
    throughput_ = {};
    tail_ = {};
    denseTail_ = {};
}

bool CudaSessionModule::Build(const CudaPackedStaticConfigurationHeader& configuration, u64 configurationBase,
                              const CudaPackedSceneHeader& scene, u64 sceneBase, std::string* diagnostic) noexcept
{
    // Collects the reason locally, because the caller may pass no diagnostic.
    std::string text;
    // Whatever the build throws leaves the module reset; an empty text has the
    // caller name the failure.
    const bool built =
        NeverThrowing([&] { return BuildSteps(configuration, configurationBase, scene, sceneBase, text); });
    if (!built) {
        // BuildSteps can fail after the module is loaded. Without this reset, Ready() would then
        // be true for a module whose pointers or kernels are incomplete.
        Reset();
        if (diagnostic != nullptr) {
            AssignText(*diagnostic, text);
        }
    }
    return built;
}

bool CudaSessionModule::BuildSteps(const CudaPackedStaticConfigurationHeader& configuration, u64 configurationBase,
                                   const CudaPackedSceneHeader& scene, u64 sceneBase, std::string& diagnostic)
{
    using namespace cuda_session_module_detail;
    // A rebuild unloads the previous module first, so kernels handed out earlier become invalid
    // even if the new build fails.
    Reset();
    const auto start = std::chrono::steady_clock::now();

    std::vector<u8> shapes;
    std::vector<u8> curveKeys;
    // The headers are already on the host, but these two arrays lie only in the uploaded
    // configuration, so they are fetched through its address.
    if (!ReadSection(configurationBase, configuration.collisionShapes, shapes, "collision-shape", diagnostic) ||
        !ReadSection(configurationBase, configuration.curveKeys, curveKeys, "curve-key", diagnostic)) {
        return false;
    }
    const char* dump = std::getenv(DumpVariable);
    if (dump != nullptr) {
        std::fputs(DescribeCudaSessionCollisionShapes(shapes, configuration.collisionShapes.stride).c_str(), stderr);
    }

    // The facts only refer to the headers and vectors; the source returned is a text of its own
    // and no longer needs them.
    const std::string source = GenerateCudaSessionFactsSource({configuration, scene, shapes, curveKeys});
    std::vector<u8> sessionLtoIr;
    if (!CompileCudaSessionFacts(source, sessionLtoIr, diagnostic)) {
        return false;
    }

    int device = 0;
    cudaDeviceProp properties{};
    // The image must suit the compute capability of the device it is loaded on, so the current
    // device is asked; capability 7.5 becomes "-arch=sm_75".
    if (cudaGetDevice(&device) != cudaSuccess || cudaGetDeviceProperties(&properties, device) != cudaSuccess) {
        diagnostic = "querying CUDA device for session specialization";
        return false;
    }
    std::vector<u8> image;
    if (!LinkCudaSessionImage(CudaLinkArchitectureOption(properties.major, properties.minor), searchLtoIr_,
                              sessionLtoIr, image, diagnostic)) {
        return false;
    }
    if (dump != nullptr && dump[0] != '\0') {
        // A file that cannot be written is no reason to give up the module.
        static_cast<void>(WriteCudaSpecializationDump(dump, image));
    }

    CUmodule module = nullptr;
    const CUresult loaded = cuModuleLoadData(&module, image.data());
    if (loaded != CUDA_SUCCESS) {
        diagnostic = "loading specialized CUDA module: " + DriverText(loaded);
        return false;
    }
    // Stored at once, so that from here on a failure unloads the module through Reset.
    module_ = module;
    // Both variables start at zero in the generated source, so they must be written before a
    // kernel is launched.
    if (!InstallPointer(module_, "VantorelSessionConfigurationBaseStorage", configurationBase, diagnostic) ||
        !InstallPointer(module_, "VantorelSessionSceneBaseStorage", sceneBase, diagnostic) || !FindKernels(diagnostic)) {
        return false;
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The time runs from the start of the build to the last kernel query, so it includes compiling
    // and linking.
    std::fprintf(stderr, "CUDA session specialization: %.1f ms, %zu-byte cubin\n", milliseconds, image.size());
    return true;
}

bool CudaSessionModule::FindKernels(std::string& diagnostic)
{
    using namespace cuda_session_module_detail;
    // Lists the functions of the module and leaves it to FindCudaSearchKernelVariants to pick the
    // variants by name.
    unsigned int count = 0;
    if (cuModuleGetFunctionCount(&count, module_) != CUDA_SUCCESS) {
        diagnostic = "enumerating specialized CUDA kernels";
        return false;
    }
    std::vector<CUfunction> functions(count, nullptr);
    if (count > 0 && cuModuleEnumerateFunctions(functions.data(), count, module_) != CUDA_SUCCESS) {
        diagnostic = "enumerating specialized CUDA kernels";
        return false;
    }
    // A name that cannot be read stays null instead of being dropped. The names thus keep the same
    // indexes as the functions, and the positions found below can index the functions directly.
    std::vector<const char*> names(count, nullptr);
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (cuFuncGetName(&name, functions[i]) == CUDA_SUCCESS) {
            names[i] = name;
        }
    }
    const auto positions = FindCudaSearchKernelVariants(names);
    if (!positions) {
        diagnostic = MissingKernels;
        return false;
    }
    throughput_.function = functions[positions->throughput];
    tail_.function = functions[positions->tail];
    denseTail_.function = functions[positions->denseTail];
    // Works on pointers to the members, so the metrics land in the entries themselves.
    for (Entry* entry : {&throughput_, &tail_, &denseTail_}) {
        const CUresult result = ReadMetrics(entry->function, entry->metrics);
        if (result != CUDA_SUCCESS) {
            diagnostic = "querying specialized CUDA kernel metrics: " + DriverText(result);
            return false;
        }
    }
    return true;
}

const CudaSessionModule::Entry& CudaSessionModule::EntryFor(u32 minimumBlocksPerMultiprocessor) const noexcept
{
    switch (CudaSearchKernelVariantFor(minimumBlocksPerMultiprocessor)) {
    case CudaSearchKernelVariant::DenseTail: return denseTail_;
    case CudaSearchKernelVariant::Tail: return tail_;
    // Leaves the switch for the return below, which also covers a value outside the listed cases.
    case CudaSearchKernelVariant::Throughput: break;
    }
    return throughput_;
}

CUfunc_st* CudaSessionModule::Kernel(u32 minimumBlocksPerMultiprocessor) const noexcept
{
    // Null before a successful build and after a reset, so the caller must check it before
    // launching.
    return Ready() ? EntryFor(minimumBlocksPerMultiprocessor).function : nullptr;
}

CudaKernelMetrics CudaSessionModule::Metrics(u32 minimumBlocksPerMultiprocessor) const noexcept
{
    return Ready() ? EntryFor(minimumBlocksPerMultiprocessor).metrics : CudaKernelMetrics{};
}

}  // namespace vantorel::simulation

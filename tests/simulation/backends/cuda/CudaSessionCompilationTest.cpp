/*
 * Compiles generated session facts to LTO-IR at run time and links them with search kernels into
 * one device image, then looks for the expected symbols in the image's bytes. Session supplies the
 * data, its Source method turns that into CUDA source, Compiled runs the compiler, and the linker
 * takes the kernels first and the facts second. A small synthetic kernel source covers most cases,
 * and one test links the kernels carried by the build. Failures are checked through the diagnostic
 * text as well as the returned flag.
 */
#include "simulation/backends/cuda/CudaSessionCompilation.h"

#include "simulation/backends/cuda/CudaCarriedSearchLtoIr.h"
#include "simulation/backends/cuda/CudaSearchKernelVariants.h"
#include "simulation/backends/cuda/CudaSessionFactsSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace cuda_session_compilation_test {

using namespace vantorel::simulation;

// A stand-in for the search kernels compiled for session linking: the three
// launch-bound variants, each reading every kind of session fact, so the
// link resolves only when the generated names and word counts are right.
constexpr const char* SyntheticSearchKernels = R"(
namespace vantorel::simulation::cuda::research {
template<unsigned int Index> __device__ unsigned int VantorelSessionTuningWord();
template<unsigned int Index> __device__ unsigned int VantorelSessionShapeWord(unsigned int shapeIndex);
}
extern "C" __device__ const unsigned char* VantorelSessionConfigurationBytes();
extern "C" __device__ const unsigned char* VantorelSessionSceneBytes();
extern "C" __device__ const unsigned char* VantorelSessionCollisionShapeBytes();
extern "C" __device__ const unsigned char* VantorelSessionCurveKeyBytes();
extern "C" __device__ unsigned long long VantorelSessionConfigurationBase();
extern "C" __device__ unsigned long long VantorelSessionSceneBase();

namespace research = vantorel::simulation::cuda::research;

template<bool Exact, unsigned int MinimumBlocks>
__global__ void __launch_bounds__(32, MinimumBlocks) SimulateSearchCandidatesKernel(unsigned int* out)
{
    const unsigned int shape = threadIdx.x & 1u;
    out[threadIdx.x] = research::VantorelSessionTuningWord<0>() + research::VantorelSessionTuningWord<260>() +
                       research::VantorelSessionShapeWord<33>(shape) + research::VantorelSessionShapeWord<36>(shape) +
                       VantorelSessionConfigurationBytes()[8] + VantorelSessionSceneBytes()[8] +
                       VantorelSessionCollisionShapeBytes()[0] + VantorelSessionCurveKeyBytes()[0] +
                       static_cast<unsigned int>(VantorelSessionConfigurationBase() + VantorelSessionSceneBase()) +
                       MinimumBlocks;
}

template __global__ void SimulateSearchCandidatesKernel<true, 16>(unsigned int*);
template __global__ void SimulateSearchCandidatesKernel<true, 17>(unsigned int*);
template __global__ void SimulateSearchCandidatesKernel<true, 24>(unsigned int*);
)";

// The smallest data the facts generator needs here: two collision shapes and three curve keys,
// filled with recognisable bytes.
struct Session {
    std::unique_ptr<CudaPackedStaticConfigurationHeader> configuration =
        std::make_unique<CudaPackedStaticConfigurationHeader>();
    CudaPackedSceneHeader scene;
    std::vector<u8> shapes = std::vector<u8>(2 * sizeof(CudaVehicleCollisionShape), 0x11);
    std::vector<u8> curveKeys = std::vector<u8>(3 * sizeof(CudaTuningCurveKey), 0x22);

    // The shape count and element size in the header have to agree with the byte vector above,
    // which holds two shapes.
    Session() { configuration->collisionShapes = {0, 2, sizeof(CudaVehicleCollisionShape)}; }
    std::string Source() const { return GenerateCudaSessionFactsSource({*configuration, scene, shapes, curveKeys}); }
};

// A plain byte search that does not parse the image. The text's terminating zero is not part of
// the search, so the beginning of a longer symbol name matches too.
bool Holds(const std::vector<u8>& image, const std::string& text)
{
    return std::search(image.begin(), image.end(), text.begin(), text.end()) != image.end();
}

// The mangled names of the search kernel among an image's strings.
std::set<std::string> SearchKernelSymbols(const std::vector<u8>& image)
{
    // A set, because one symbol name can occur more than once in an image.
    std::set<std::string> names;
    std::string text;
    // Cuts the image into runs ended by a zero byte. A run left open at the end of the image is
    // dropped.
    for (const u8 byte : image) {
        if (byte != 0) {
            text.push_back(static_cast<char>(byte));
            continue;
        }
        // The run must begin with the mangling prefix, so a longer string that merely contains the
        // symbol, such as a section name like .text._Z..., is not counted as another kernel.
        if (text.rfind("_Z", 0) == 0 && text.find("SimulateSearchCandidatesKernel") != std::string::npos) {
            names.insert(text);
        }
        // Cleared after each zero byte, matched or not, or the next string would be appended to
        // this one.
        text.clear();
    }
    return names;
}

std::vector<u8> Compiled(const std::string& source)
{
    std::vector<u8> ltoIr;
    std::string diagnostic;
    // An expectation rather than an assertion, because gtest's fatal assertions cannot be used in
    // a function that returns a value. After a failure the caller carries on with whatever bytes
    // there are.
    EXPECT_TRUE(CompileCudaSessionFacts(source, ltoIr, diagnostic)) << diagnostic;
    EXPECT_FALSE(ltoIr.empty());
    return ltoIr;
}

TEST(CudaSessionCompilation, SessionFactsLinkWithTheSearchKernelsIntoOneImageOfTheThreeVariants)
{
    const Session session;
    // Each side leaves something to the other: the kernels declare the fact functions and the
    // session source defines them, so neither module is complete before the link.
    const std::vector<u8> sessionLtoIr = Compiled(session.Source());
    const std::vector<u8> searchLtoIr = Compiled(SyntheticSearchKernels);

    std::vector<u8> image;
    std::string diagnostic;
    ASSERT_TRUE(LinkCudaSessionImage(CudaLinkArchitectureOption(7, 5), searchLtoIr, sessionLtoIr, image, diagnostic))
        << diagnostic;
    ASSERT_GE(image.size(), 4u);
    // The magic bytes of an ELF file. The literal is split because the E would otherwise be read
    // as another hexadecimal digit of the escape.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 4, std::string("\x7F" "ELF").begin()));
    // These are the bounds 16, 17 and 24 as they appear in the mangled names, and Lb1 is the
    // template argument true.
    for (const char* fragment : {"ELj16EE", "ELj17EE", "ELj24EE"}) {
        EXPECT_TRUE(Holds(image, std::string("_Z30SimulateSearchCandidatesKernelILb1") + fragment)) << fragment;
    }
    // The storage for the two base addresses must keep its name through the link.
    EXPECT_TRUE(Holds(image, "VantorelSessionConfigurationBaseStorage"));
    EXPECT_TRUE(Holds(image, "VantorelSessionSceneBaseStorage"));
}

// The real search kernels, as the build carries them: they read the session's
// facts, so they link only with them. Every device links the same LTO-IR, and
// its architecture only chooses the machine code ptxas makes, minutes of it for
// these kernels, so one architecture shows the link.
TEST(CudaSessionCompilation, TheCarriedSearchKernelsLinkWithASessionIntoTheThreeVariants)
{
    const std::span<const u8> searchLtoIr = CudaCarriedSearchLtoIr();
    // Without carried kernels the link below would fail for an unrelated reason.
    ASSERT_FALSE(searchLtoIr.empty());
    const Session session;
    const std::vector<u8> sessionLtoIr = Compiled(session.Source());
    std::vector<u8> image;
    std::string diagnostic;
    ASSERT_TRUE(LinkCudaSessionImage(CudaLinkArchitectureOption(7, 5), searchLtoIr, sessionLtoIr, image, diagnostic))
        << diagnostic;
    const std::set<std::string> kernels = SearchKernelSymbols(image);
    // Exactly three, so a leftover instance with another bound would fail here, although the
    // lookup below would pass over it.
    EXPECT_EQ(kernels.size(), 3u);
    std::vector<const char*> names;
    for (const std::string& name : kernels) {
        // The pointers refer to strings owned by the set, which must stay alive and unchanged
        // while the names are in use.
        names.push_back(name.c_str());
    }
    EXPECT_TRUE(FindCudaSearchKernelVariants(names).has_value());
    EXPECT_TRUE(Holds(image, "VantorelSessionConfigurationBaseStorage"));

    const std::vector<u8> unrelated = Compiled("extern \"C\" __device__ int Unrelated() { return 1; }\n");
    // The same kernels with a module that defines none of the facts: the link has to fail on the
    // unresolved functions, which shows that the success above depended on the session.
    EXPECT_FALSE(LinkCudaSessionImage("-arch=sm_75", searchLtoIr, unrelated, image, diagnostic));
}

TEST(CudaSessionCompilation, ASessionWithoutShapesCompilesToo)
{
    Session session;
    // Both byte vectors and the header's shape record are emptied together so that they stay
    // consistent. The synthetic kernels still refer to the shape and curve key functions, so the
    // generated source has to define those even when there is no data.
    session.shapes.clear();
    session.curveKeys.clear();
    session.configuration->collisionShapes = {};
    const std::vector<u8> sessionLtoIr = Compiled(session.Source());
    std::vector<u8> image;
    std::string diagnostic;
    EXPECT_TRUE(LinkCudaSessionImage("-arch=sm_86", Compiled(SyntheticSearchKernels), sessionLtoIr, image, diagnostic))
        << diagnostic;
}

TEST(CudaSessionCompilation, ACompileFailureCarriesTheCompilerLog)
{
    std::vector<u8> ltoIr;
    std::string diagnostic;
    EXPECT_FALSE(CompileCudaSessionFacts("__device__ int broken = ;\n", ltoIr, diagnostic));
    // Searching backwards from position 0 makes this a test for the beginning of the text. The
    // line break shows that the log follows on its own lines.
    EXPECT_EQ(diagnostic.rfind("compiling exact CUDA session facts: NVRTC_ERROR_COMPILATION\n", 0), 0u) << diagnostic;
    // The compiler names the source in its messages, so finding that name shows the log itself was
    // attached and not just the result code.
    EXPECT_NE(diagnostic.find("vantorel_session_facts.cu"), std::string::npos) << diagnostic;
}

TEST(CudaSessionCompilation, LinkFailuresNameTheResultCode)
{
    const Session session;
    const std::vector<u8> sessionLtoIr = Compiled(session.Source());
    // Bytes that are not LTO-IR, so the linker has to reject its input.
    const std::vector<u8> garbage(64, 0x5A);
    std::vector<u8> image;
    std::string diagnostic;
    EXPECT_FALSE(LinkCudaSessionImage("-arch=sm_75", garbage, sessionLtoIr, image, diagnostic));
    EXPECT_EQ(diagnostic.rfind("linking exact CUDA session specialization: error ", 0), 0u) << diagnostic;

    // Search kernels whose facts nobody defines do not link.
    const std::vector<u8> searchLtoIr = Compiled(SyntheticSearchKernels);
    const std::vector<u8> unrelated = Compiled("extern \"C\" __device__ int Unrelated() { return 1; }\n");
    // Emptied so that the message from the first failure cannot satisfy the check on the second.
    diagnostic.clear();
    EXPECT_FALSE(LinkCudaSessionImage("-arch=sm_75", searchLtoIr, unrelated, image, diagnostic));
    EXPECT_EQ(diagnostic.rfind("linking exact CUDA session specialization: error ", 0), 0u) << diagnostic;
}

}  // namespace cuda_session_compilation_test

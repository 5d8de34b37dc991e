#pragma once

#include <cstdint>

// Code that the GPU kernels share with the CPU is written once, in headers
// that both the host compiler and the CUDA compiler read. Such code includes
// no CUDA header: only the thin launch layer of the kernels does, so the CPU
// build compiles exactly the arithmetic the device runs.
#if defined(__CUDACC__)
#define VANTOREL_HOST_DEVICE __host__ __device__
#else
#define VANTOREL_HOST_DEVICE
#endif

// A body that several kernels share: the CUDA compiler makes one function of
// it instead of a copy per kernel, which keeps the kernels' build small.
#if defined(__CUDACC__)
#define VANTOREL_SHARED_DEVICE_BODY __noinline__
#else
#define VANTOREL_SHARED_DEVICE_BODY
#endif

// A small routine the host's inliner would keep out of line although the hot
// paths call it on every query. The CUDA compiler keeps its own judgement.
#if defined(__CUDACC__)
#define VANTOREL_HOT_INLINE
#else
#define VANTOREL_HOT_INLINE [[gnu::always_inline]]
#endif

// True while the device half of a CUDA compile reads the code.
#if defined(__CUDA_ARCH__)
#define VANTOREL_DEVICE_PASS 1
#else
#define VANTOREL_DEVICE_PASS 0
#endif

namespace vantorel {

// std::bit_cast, callable from device code too.
template <typename To, typename From>
VANTOREL_HOST_DEVICE constexpr To BitCast(const From& value) noexcept
{
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, value);
}

// Leading zero bits of a 64-bit word; 64 for zero.
VANTOREL_HOST_DEVICE inline int CountLeadingZeros64(std::uint64_t value) noexcept
{
    if (value == 0) {
        return 64;
    }
#if VANTOREL_DEVICE_PASS
    return __clzll(static_cast<long long>(value));
#else
    return __builtin_clzll(value);
#endif
}

}  // namespace vantorel

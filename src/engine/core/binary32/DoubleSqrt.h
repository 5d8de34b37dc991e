#pragma once

#include "engine/core/HostDevice.h"

#include <cmath>

#if defined(__SSE2__) && !VANTOREL_DEVICE_PASS
#include <immintrin.h>
#endif

namespace binary32_detail {

// The IEEE double square root, straight from the instruction so no library
// wrapper (errno handling) sits in between; the device's correctly rounded
// one in a kernel.
VANTOREL_HOST_DEVICE inline double DoubleSqrt(double value) {
#if VANTOREL_DEVICE_PASS
    return __dsqrt_rn(value);
#elif defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(value)));
#else
    return std::sqrt(value);
#endif
}

}  // namespace binary32_detail

#include <immintrin.h>

int ProbeKernel() { return _mm256_extract_epi32(_mm256_set1_epi32(2), 0); }

#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QChar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Scans of the settings text a block of bytes at a time: stored scripts run
// to many megabytes, and a byte at a time the start spends most of its
// time here. SSE2 is part of every x86-64; elsewhere the byte loop serves.
namespace quenwick::app::settings_scan {

// The index of the first byte at or after `from` that is one of `Bytes`,
// or the text's size.
template <char... Bytes>
qsizetype FindFirstOf(QByteArrayView text, qsizetype from)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    qsizetype index = from;
#if defined(__SSE2__)
    for (; index + 16 <= size; index += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        const __m128i hits = (_mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)) | ...);
        if (const int mask = _mm_movemask_epi8(hits); mask != 0) {
            return index + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    for (; index < size; ++index) {
        const char c = data[index];
        if (((c == Bytes) || ...)) {
            return index;
        }
    }
    return size;
}

// How many bytes the text starts with below 0x80.
inline qsizetype AsciiPrefixLength(QByteArrayView text)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    qsizetype index = 0;
#if defined(__SSE2__)
    for (; index + 16 <= size; index += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        if (const int mask = _mm_movemask_epi8(block); mask != 0) {
            return index + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    while (index < size && static_cast<unsigned char>(data[index]) < 0x80) {
        ++index;
    }
    return index;
}

// Each byte of `latin1` as one code unit; `out` has room for them all.
inline void WidenLatin1(QByteArrayView latin1, QChar* out)
{
    const char* data = latin1.data();
    const qsizetype size = latin1.size();
    qsizetype index = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; index + 16 <= size; index += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; index < size; ++index) {
        out[index] = QLatin1Char(data[index]);
    }
}

}  // namespace quenwick::app::settings_scan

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

inline constexpr bool kStopPastAscii = true;

// The index of the first byte at or after `from` that is one of `Bytes`
// (or, with `stopPastAscii`, is 0x80 or above), or the text's size.
template <char... Bytes>
qsizetype FindFirstOf(QByteArrayView text, qsizetype from, bool stopPastAscii = false)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    qsizetype index = from;
#if defined(__SSE2__)
    const int pastAscii = stopPastAscii ? 0xffff : 0;
    for (; index + 16 <= size; index += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        const __m128i hits = (_mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)) | ...);
        const int mask = _mm_movemask_epi8(hits) | (_mm_movemask_epi8(block) & pastAscii);
        if (mask != 0) {
            return index + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    for (; index < size; ++index) {
        const char c = data[index];
        if (((c == Bytes) || ...) || (stopPastAscii && static_cast<unsigned char>(c) >= 0x80)) {
            return index;
        }
    }
    return size;
}

// The ASCII bytes [from, end) of the text as code units. Whole blocks are
// widened, so up to 15 units past the run's may be written: `out` has room
// for them. Nothing is read past the text.
inline void WidenAscii(QByteArrayView text, qsizetype from, qsizetype end, QChar* out)
{
    const char* data = text.data();
    qsizetype index = from;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; index < end && index + 16 <= text.size(); index += 16, out += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; index < end; ++index) {
        *out++ = QLatin1Char(data[index]);
    }
}

}  // namespace quenwick::app::settings_scan

// Palette indices to ARGB, a row at a time. Where the processor can shuffle bytes
// (SSSE3), the 16-entry palette is one 16-byte table per colour channel and 16 pixels are
// looked up at once; elsewhere a plain table lookup per pixel.
#include "platform/graphics/framebuffer.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TONQUILL_SHUFFLE_ROWS 1
#endif

namespace framebuffer {

namespace {

struct ArgbTable {
    uint32_t argb[16];
};

const ArgbTable& Table() {
    static const ArgbTable table = [] {
        ArgbTable t{};
        for (uint8_t i = 0; i < 16; ++i) t.argb[i] = ArgbOf(i);
        return t;
    }();
    return table;
}

void PlainRow(const uint8_t* indices, int count, uint32_t* out) {
    const ArgbTable& table = Table();
    for (int i = 0; i < count; ++i) out[i] = table.argb[indices[i] & 15];
}

#ifdef TONQUILL_SHUFFLE_ROWS
// The channel `shift` bits up in every palette colour, as a byte table for pshufb.
__attribute__((target("ssse3"))) __m128i Channel(int shift) {
    alignas(16) uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(Table().argb[i] >> shift);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Converts the whole multiples of 16 pixels; how many it did comes back.
__attribute__((target("ssse3"))) int ShuffledRow(const uint8_t* indices, int count, uint32_t* out) {
    const __m128i blue = Channel(0), green = Channel(8), red = Channel(16);
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF)), low = _mm_set1_epi8(15);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), low);
        const __m128i b = _mm_shuffle_epi8(blue, index), g = _mm_shuffle_epi8(green, index),
                      r = _mm_shuffle_epi8(red, index);
        // Bytes B G R A, pixel by pixel: little-endian 0xAARRGGBB words.
        const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
        const __m128i raLow = _mm_unpacklo_epi8(r, alpha), raHigh = _mm_unpackhi_epi8(r, alpha);
        auto* to = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(bgLow, raLow));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(bgLow, raLow));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
    }
    return i;
}

bool CanShuffle() {
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return supported;
}
#endif

}  // namespace

void RowToArgb(const uint8_t* indices, int count, uint32_t* out) {
    int done = 0;
#ifdef TONQUILL_SHUFFLE_ROWS
    if (CanShuffle()) done = ShuffledRow(indices, count, out);
#endif
    PlainRow(indices + done, count - done, out + done);
}

void ToArgb(const Pixels& pixels, uint32_t* out) { RowToArgb(pixels.data(), static_cast<int>(pixels.size()), out); }

}  // namespace framebuffer

// Widening takes four pixels at a time with SSE2 wherever the build has it. Picking
// columns, where the processor has AVX2, loads eight neighbouring screen pixels and
// permutes them into the output pixels that show them: a shrunk row takes fewer than eight
// from each eight, and the next block's store writes over the lanes left unused.
#include "platform/sdl/scale_rows.h"

#include <algorithm>
#include <cstddef>

#include "platform/graphics/framebuffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define TONQUILL_WIDEN_VECTORS 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TONQUILL_PERMUTE_COLUMNS 1
#endif

namespace sdl {

namespace {

#ifdef TONQUILL_WIDEN_VECTORS
__m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

long Doubled(const uint32_t* from, long count, uint32_t* to) {
    long i = 0;
    for (; i + 4 <= count; i += 4, to += 8) {
        const __m128i v = Load(from + i);
        Store(to, _mm_unpacklo_epi32(v, v));
        Store(to + 4, _mm_unpackhi_epi32(v, v));
    }
    return i;
}

long Tripled(const uint32_t* from, long count, uint32_t* to) {
    long i = 0;
    for (; i + 4 <= count; i += 4, to += 12) {
        const __m128i v = Load(from + i);
        Store(to, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
        Store(to + 4, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
        Store(to + 8, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
    }
    return i;
}

// Four or more copies: whole vectors, the last one overlapping the one before where the
// factor is not a multiple of four.
long Spread(const uint32_t* from, long count, int factor, uint32_t* to) {
    for (long i = 0; i < count; ++i, to += factor) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(from[i]));
        for (int j = 0; j + 4 < factor; j += 4) Store(to + j, v);
        Store(to + factor - 4, v);
    }
    return count;
}

// How many of the pixels were widened; the rest are left to the plain loop.
long WidenedVectors(const uint32_t* from, long count, int factor, uint32_t* to) {
    if (factor == 2) return Doubled(from, count, to);
    if (factor == 3) return Tripled(from, count, to);
    return Spread(from, count, factor, to);
}
#endif

#ifdef TONQUILL_PERMUTE_COLUMNS
constexpr long W = framebuffer::Width;
constexpr long Lanes = 8;

bool CanPermute() {
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}

__attribute__((target("avx2"))) void PermutedRow(const uint32_t* screenRow, const PickBlock* blocks, std::size_t count,
                                                 uint32_t* to) {
    for (const PickBlock* b = blocks; b != blocks + count; ++b) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(screenRow + b->from));
        const __m256i lanes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b->lanes)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + b->to), _mm256_permutevar8x32_epi32(pixels, lanes));
    }
}
#endif

}  // namespace

void WidenRow(const uint32_t* from, long count, int factor, uint32_t* to) {
    if (factor == 1) {
        std::copy(from, from + count, to);
        return;
    }
    long done = 0;
#ifdef TONQUILL_WIDEN_VECTORS
    done = WidenedVectors(from, count, factor, to);
#endif
    for (long i = done; i < count; ++i) std::fill_n(to + i * factor, factor, from[i]);
}

void ColumnPicker::Prepare(const uint16_t* columns, long count, const uint32_t* frame) {
    columns_.assign(columns, columns + count);
    PrepareBlocks(frame);
}

void ColumnPicker::PrepareBlocks(const uint32_t* frame) {
    blocks_.clear();
    blockColumns_ = 0;
#ifdef TONQUILL_PERMUTE_COLUMNS
    const long count = static_cast<long>(columns_.size());
    if (!CanPermute() || count == 0) return;
    // Blocks start where the frame's rows (whole vectors long) have a vector boundary.
    const long phase = static_cast<long>(reinterpret_cast<uintptr_t>(frame) / sizeof(uint32_t) % Lanes);
    long from = std::max(0L, columns_[0] - (columns_[0] + phase) % Lanes);
    long to = 0;
    for (; from + Lanes <= W && to + Lanes <= count; from += Lanes) {
        PickBlock b{static_cast<uint16_t>(from), static_cast<uint16_t>(to), {}};
        long n = 0;
        for (; to + n < count && columns_[to + n] < from + Lanes; ++n) {
            if (n == Lanes) return;  // more than a vector's worth: these go one by one
            b.lanes[n] = static_cast<uint8_t>(columns_[to + n] - from);
        }
        blocks_.push_back(b);
        to += n;
        blockColumns_ = to;
    }
#else
    static_cast<void>(frame);
#endif
}

void ColumnPicker::PickRow(const uint32_t* screenRow, uint32_t* to) const {
#ifdef TONQUILL_PERMUTE_COLUMNS
    if (!blocks_.empty()) PermutedRow(screenRow, blocks_.data(), blocks_.size(), to);
#endif
    const long count = static_cast<long>(columns_.size());
    for (long x = blockColumns_; x < count; ++x) to[x] = screenRow[columns_[x]];
}

}  // namespace sdl

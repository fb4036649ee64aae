/*
 * Expands a seed into four state words and maps the generator's 32-bit draws to floats and
 * integers. Each mapping takes one draw, except an empty integer range, which takes none, so
 * results depend on the order of calls. Source() hands out one shared instance, built at its first
 * use.
 */
#include "engine/core/Random.h"

namespace
{
uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}
} // namespace

void RandomSource::Seed(uint64_t seed)
{
    uint64_t x = seed;
    // SplitMix moves x on at each call, so the four words differ and cannot all be zero, a state
    // the generator would never leave.
    for (auto& s : m_state)
        s = SplitMix(x);
}

uint32_t RandomSource::NextU32()
{
    // xoshiro256**
    uint64_t* s = m_state;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return uint32_t(result >> 32);
}

float RandomSource::Value()
{
    // 24 bits fit a float exactly; the largest result is 16777215/16777216, still below 1.
    return float(NextU32() >> 8) * (1.0f / 16777216.0f);
}

int RandomSource::Range(int lo, int hi)
{
    if (hi <= lo) return lo;
    // Range(3, 7) has span 4; a draw of 0x80000000 gives (2^31 * 4) >> 32 = 2, so the answer is 5.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    // Lemire's multiply-shift; the tiny bias is irrelevant for a game.
    return lo + int((uint64_t(NextU32()) * span) >> 32);
}

float RandomSource::Range(float lo, float hi)
{
    float v = lo + (hi - lo) * (float(NextU32()) * (1.0f / 4294967295.0f));
    // Rounding may step an ulp past the ends.
    return lo <= hi ? (v < lo ? lo : (v > hi ? hi : v)) : (v > lo ? lo : (v < hi ? hi : v));
}

namespace Random
{
RandomSource& Source()
{
    static RandomSource s_source;
    return s_source;
}
} // namespace Random

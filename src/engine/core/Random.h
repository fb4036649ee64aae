#pragma once
// The one seedable random source of the program. Deterministic for a seed on every platform
// (its own generator and mappings, not the standard library's distributions).
#include <cstdint>

class RandomSource
{
public:
    explicit RandomSource(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    /// Uniform in [0, 1).
    float Value();
    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    /// Uniform float in [min, max].
    float Range(float min, float max);
    bool Chance(float p) { return Value() < p; }

private:
    uint64_t m_state[4]{};
};

/// A stateless integer hash (good avalanche): the same input always gives the same bits. For
/// reproducible noise (textures, camera shake), not for gameplay choices, which use the source below.
inline uint32_t HashU32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

/// The engine's shared source (reseeded by --seed).
namespace Random
{
RandomSource& Source();
inline void Seed(uint64_t s)
{
    Source().Seed(s);
}
inline float Value()
{
    return Source().Value();
}
inline int Range(int a, int b)
{
    return Source().Range(a, b);
}
inline float Range(float a, float b)
{
    return Source().Range(a, b);
}
} // namespace Random
